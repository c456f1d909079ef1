// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/textfile.h"

#include "text/encoding.h"
#include "text/utf8.h"

namespace melvora {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

LineEnd mostUsedLineEnd(std::string_view text)
{
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    if (crlf > lf && crlf >= cr)
        return LineEnd::CrLf;
    if (cr > lf && cr > crlf)
        return LineEnd::Cr;
    return LineEnd::Lf;
}

std::string_view breakOf(LineEnd end)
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

} // namespace

DecodedText decodeText(std::string_view bytes)
{
    DecodedText decoded;
    if (bytes.starts_with(Bom)) {
        decoded.format.byteOrderMark = true;
        bytes.remove_prefix(Bom.size());
    }
    decoded.format.encoding = isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    decoded.format.lineEnd = mostUsedLineEnd(bytes);
    decoded.format.finalBreak = bytes.empty() || endsWithLineBreak(bytes);
    decoded.lines = splitLines(bytes);
    if (decoded.format.encoding == TextEncoding::Cp1252) {
        for (std::string &line : decoded.lines)
            line = toUtf8(line);
    }
    return decoded;
}

std::optional<std::string> encodeText(const Lines &lines, const TextFormat &format)
{
    const std::string_view lineBreak = breakOf(format.lineEnd);
    std::string out;
    if (format.byteOrderMark)
        out += Bom;
    for (std::size_t i = 0; i < lines.size(); ++i) {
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
        if (i + 1 < lines.size() || format.finalBreak)
            out += lineBreak;
    }
    return out;
}

Result<std::string> readTextFile(const std::string &path, std::size_t limit)
{
    Result<InputFile> file = InputFile::open(path, {limit, true, true});
    if (!file)
        return file.error();
    std::string bytes;
    bytes.reserve(file->size().value_or(0));
    const Result<void> read = file->readBlocks([&bytes](std::string_view block) {
        bytes.append(block);
        return true;
    });
    if (!read)
        return read.error();
    return bytes;
}

} // namespace melvora
