// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/textfile.h"

#include "text/encoding.h"
#include "text/utf8.h"

namespace melvora {

// A CR at the end of a piece stays pending, so a CRLF split across pieces counts once: "a\r" then
// "\nb" gives one CRLF and no CR.
void LineEndCounter::add(std::string_view text)
{
    for (const char c : text) {
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n') {
                ++m_crlf;
                continue;
            }
            ++m_cr;
        }
        if (c == '\r')
            m_pendingCr = true;
        else if (c == '\n')
            ++m_lf;
    }
}

LineEnd LineEndCounter::mostUsed() const
{
    // A CR still pending at the end of the text is a lone CR.
    const std::size_t cr = m_cr + (m_pendingCr ? 1 : 0);
    // CRLF must outnumber LF but wins a tie with CR; CR must beat both; anything else is LF. With
    // 2 CRLF, 2 CR and 1 LF, the result is CrLf.
    if (m_crlf > m_lf && m_crlf >= cr)
        return LineEnd::CrLf;
    if (cr > m_lf && cr > m_crlf)
        return LineEnd::Cr;
    return LineEnd::Lf;
}

LineEnd mostUsedLineEnd(std::string_view text)
{
    LineEndCounter counter;
    counter.add(text);
    return counter.mostUsed();
}

std::string_view lineBreak(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        break;
    }
    return "\n";
}

DecodedText decodeText(std::string_view bytes)
{
    DecodedText decoded;
    // The mark is stripped before the UTF-8 check and recorded, so encodeText can put it back
    // once.
    if (bytes.starts_with(ByteOrderMark)) {
        decoded.format.byteOrderMark = true;
        bytes.remove_prefix(ByteOrderMark.size());
    }
    decoded.format.encoding = isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    decoded.format.lineEnd = mostUsedLineEnd(bytes);
    // An empty text counts as ending with a break, so it is saved back empty with no added
    // separator.
    decoded.format.finalBreak = bytes.empty() || endsWithLineBreak(bytes);
    decoded.lines = splitLines(bytes);
    // Line by line, a line that happens to be valid UTF-8 would be saved back as cp1252.
    if (decoded.format.encoding == TextEncoding::Cp1252) {
        for (std::string &line : decoded.lines)
            line = cp1252ToUtf8(line);
    }
    return decoded;
}

std::optional<std::string> encodeText(const Lines &lines, const TextFormat &format)
{
    const std::string_view separator = lineBreak(format.lineEnd);
    std::string out;
    if (format.byteOrderMark)
        out += ByteOrderMark;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One line the encoding cannot hold makes the whole result nothing, never a partial text.
        if (format.encoding == TextEncoding::Cp1252) {
            const std::optional<std::string> bytes = toCp1252(lines[i]);
            if (!bytes)
                return std::nullopt;
            out += *bytes;
        } else {
            if (!isValidUtf8(lines[i]))
                return std::nullopt;
            out += lines[i];
        }
        // The separator goes between lines, and after the last only with finalBreak: {"a","b"}
        // without it gives "a\nb".
        if (i + 1 < lines.size() || format.finalBreak)
            out += separator;
    }
    return out;
}

namespace {

Result<std::string> readWhole(InputFile &file)
{
    std::string bytes;
    // The size is reserved when known; a source with no size (a pipe) starts from nothing.
    bytes.reserve(file.size().value_or(0));
    const Result<void> read = file.readBlocks([&bytes](std::string_view block) {
        bytes.append(block);
        return true;
    });
    if (!read)
        return read.error();
    return bytes;
}

} // namespace

Result<std::string> readTextFile(const std::string &path, std::size_t limit,
                                 std::optional<FileStamp> *stamp)
{
    Result<InputFile> file = InputFile::open(path, {limit, true, true});
    if (!file)
        return file.error();
    // The stamp is taken from the opened file before its bytes are read.
    if (stamp)
        *stamp = file->stamp();
    return readWhole(*file);
}

Result<std::string> readStandardInput(std::size_t limit)
{
    InputFile in = InputFile::standardInput({limit, false, true});
    return readWhole(in);
}

} // namespace melvora
