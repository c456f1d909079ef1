// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/replaceall.h"

namespace melvora {

namespace {

// Matches are found left to right, each search starting after the previous match, so replaced text
// is never searched again. onWritten gets each replacement's start in the resulting text.
template <typename OnWritten>
bool replaceAll(std::string &text, std::string_view pattern, std::string_view replacement,
                std::string &scratch, OnWritten onWritten)
{
    if (pattern.empty() || text.empty())
        return false;
    // A view over text; the many-match path reads it until the final swap, and text is not changed
    // before then.
    const std::string_view source(text);
    std::size_t pos = source.find(pattern);
    if (pos == std::string_view::npos)
        return false;

    // Same length: overwrite in place, matches cannot shift.
    if (pattern.size() == replacement.size()) {
        while (pos != std::string_view::npos) {
            text.replace(pos, replacement.size(), replacement);
            onWritten(pos);
            // Searches the updated text, but only past the replacement just written.
            pos = std::string_view(text).find(pattern, pos + pattern.size());
        }
        return true;
    }

    // A single occurrence, the usual case on a chord line: shift the rest of the line once.
    const std::size_t second = source.find(pattern, pos + pattern.size());
    if (second == std::string_view::npos) {
        text.replace(pos, pattern.size(), replacement);
        onWritten(pos);
        return true;
    }

    // Several matches: the result is built in scratch. With "a-b-c", "-" and "--", it becomes
    // "a--b--c" and the starts written are 1 and 4.
    scratch.clear();
    std::size_t start = 0;
    // next stays one match ahead, so the second search's result is reused and each match is found
    // only once.
    std::size_t next = second;
    while (pos != std::string_view::npos) {
        scratch.append(source.data() + start, pos - start);
        onWritten(scratch.size());
        scratch.append(replacement);
        start = pos + pattern.size();
        pos = next;
        if (next != std::string_view::npos)
            next = source.find(pattern, next + pattern.size());
    }
    scratch.append(source.data() + start, source.size() - start);
    // text's old buffer stays in scratch for the next call.
    text.swap(scratch);
    return true;
}

} // namespace

bool replaceAllInPlace(std::string &text, std::string_view pattern, std::string_view replacement,
                       std::string &scratch)
{
    return replaceAll(text, pattern, replacement, scratch, [](std::size_t) {});
}

bool replaceAllInPlace(std::string &text, std::string_view pattern, std::string_view replacement,
                       std::string &scratch, std::vector<std::size_t> &written)
{
    // Emptied first, so after a call that replaces nothing it stays empty.
    written.clear();
    return replaceAll(text, pattern, replacement, scratch,
                      [&written](std::size_t at) { written.push_back(at); });
}

} // namespace melvora

// Each call makes its own scratch, so nothing is reused between calls.
std::string ReplaceAll(std::string_view source, std::string_view pattern,
                       std::string_view replacement)
{
    std::string text(source);
    std::string scratch;
    melvora::replaceAllInPlace(text, pattern, replacement, scratch);
    return text;
}
