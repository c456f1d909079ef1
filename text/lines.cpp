// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/lines.h"

#include <algorithm>
#include <cstring>

namespace melvora {

namespace {

bool isSeparatorAt(std::string_view text, std::size_t i)
{
    return i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' &&
           (text[i + 2] == '\xA8' || text[i + 2] == '\xA9');
}

// Could the bytes from i on still grow into a separator once more text comes?
bool mayBeSeparatorStart(std::string_view text, std::size_t i)
{
    const std::size_t left = text.size() - i;
    return left < 3 && text[i] == '\xE2' && (left == 1 || text[i + 1] == '\x80');
}

// Splits off every complete line of text into out and returns the bytes used. Unless last, a
// trailing CR run or a cut separator waits: what follows decides what it is.
std::size_t splitInto(std::string_view text, bool last, Lines &out)
{
    std::size_t start = 0;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    // One look over the whole text spares two per line when it holds only LF breaks.
    const bool onlyLineFeeds =
        text.find('\r') == std::string_view::npos && text.find('\xE2') == std::string_view::npos;
    while (pos < n) {
        const char *lf = static_cast<const char *>(std::memchr(text.data() + pos, '\n', n - pos));
        const std::size_t segmentEnd = lf ? std::size_t(lf - text.data()) : n;
        const std::string_view segment = text.substr(pos, segmentEnd - pos);
        // Nearly every line holds neither a CR nor a separator: take it whole.
        if (onlyLineFeeds || (segment.find('\r') == std::string_view::npos &&
                              segment.find('\xE2') == std::string_view::npos)) {
            if (!lf)
                break;
            out.emplace_back(text.substr(start, segmentEnd - start));
            start = pos = segmentEnd + 1;
            continue;
        }
        std::size_t i = pos;
        while (i < segmentEnd && text[i] != '\r' && !isSeparatorAt(text, i)) {
            if (!last && mayBeSeparatorStart(text, i))
                return start;
            ++i;
        }
        if (i == segmentEnd) {
            if (!lf)
                break;
            out.emplace_back(text.substr(start, segmentEnd - start));
            start = pos = segmentEnd + 1;
            continue;
        }
        if (text[i] != '\r') {
            out.emplace_back(text.substr(start, i - start));
            start = pos = i + 3;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < n && text[runEnd] == '\r')
            ++runEnd;
        if (runEnd == n && !last)
            return start;
        out.emplace_back(text.substr(start, i - start));
        if (runEnd < n && text[runEnd] == '\n') {
            start = pos = runEnd + 1;
            continue;
        }
        for (std::size_t k = i + 1; k < runEnd; ++k)
            out.emplace_back();
        start = pos = runEnd;
    }
    if (last && start < n) {
        out.emplace_back(text.substr(start));
        return n;
    }
    return start;
}

} // namespace

Lines splitLines(std::string_view text)
{
    Lines lines;
    // Sized once (+2: an unbroken last line, a pass's extra lyric line): no two arrays at once.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2);
    splitInto(text, true, lines);
    return lines;
}

bool endsWithLineBreak(std::string_view text)
{
    return text.ends_with('\n') || text.ends_with('\r') || text.ends_with("\xE2\x80\xA8") ||
           text.ends_with("\xE2\x80\xA9");
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string joinLines(const Lines &lines)
{
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

void LineSplitter::feed(std::string_view piece, Lines &out)
{
    // A long line arriving in pieces is not searched again piece after piece.
    const bool waiting =
        !m_pending.empty() &&
        (m_pending.back() == '\r' || m_pending.back() == '\xE2' || m_pending.ends_with("\xE2\x80"));
    if (!waiting && !m_pending.empty() &&
        piece.find_first_of("\n\r\xE2") == std::string_view::npos) {
        m_pending.append(piece);
        return;
    }
    if (m_pending.empty()) {
        const std::size_t used = splitInto(piece, false, out);
        m_pending.assign(piece.substr(used));
        return;
    }
    m_pending.append(piece);
    const std::size_t used = splitInto(m_pending, false, out);
    m_pending.erase(0, used);
}

void LineSplitter::finish(Lines &out)
{
    splitInto(m_pending, true, out);
    m_pending.clear();
}

} // namespace melvora
