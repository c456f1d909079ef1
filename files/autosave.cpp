// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/autosave.h"

namespace melvora {

namespace {

// decodeAutosave refuses any bytes whose first line is not exactly this header, so a file from
// another program or another header version is never read as a record.
constexpr std::string_view Header = "melvora-autosave 1";

// A path may hold any byte but NUL; the header keeps one field a line.
std::string escaped(std::string_view text)
{
    // Escaping '%' as well keeps the escape reversible: a path holding the text "%0A" is written
    // "%250A", which unescaped reads back as "%0A" and not as a line break.
    std::string out;
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // substr clamps at the end of the text, so a '%' in the last two places is compared with a
        // shorter string and kept as written; any '%' not followed by 25, 0A or 0D is kept too.
        if (text[i] == '%' && text.substr(i + 1, 2) == "25") {
            out += '%';
            i += 2;
        } else if (text[i] == '%' && text.substr(i + 1, 2) == "0A") {
            out += '\n';
            i += 2;
        } else if (text[i] == '%' && text.substr(i + 1, 2) == "0D") {
            out += '\r';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Lf, and any value outside the three, is named "lf"; decodeAutosave likewise reads every unknown
// name as LineEnd::Lf.
std::string_view lineEndName(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return "crlf";
    case LineEnd::Cr:
        return "cr";
    case LineEnd::Lf:
        break;
    }
    return "lf";
}

} // namespace

// The header is five key=value lines in a fixed order, then an empty line, then every sheet line
// followed by LF. Only the path is escaped; decodeAutosave splits the body at every LF, so a sheet
// line comes back as written only when it holds none.
std::string encodeAutosave(const AutosaveRecord &record)
{
    std::string out(Header);
    out += "\nfile=";
    out += escaped(record.filePath);
    out += "\nencoding=";
    out += record.format.encoding == TextEncoding::Cp1252 ? "cp1252" : "utf-8";
    out += "\nlineend=";
    out += lineEndName(record.format.lineEnd);
    out += "\nbom=";
    out += record.format.byteOrderMark ? '1' : '0';
    out += "\nfinalbreak=";
    out += record.format.finalBreak ? '1' : '0';
    // One LF ends the finalbreak field, and the second makes the empty line that ends the header.
    out += "\n\n";
    for (const std::string &line : record.lines) {
        out += line;
        out += '\n';
    }
    return out;
}

std::optional<AutosaveRecord> decodeAutosave(std::string_view bytes)
{
    AutosaveRecord record;
    std::size_t at = 0;
    // Each call gives the text up to the next LF and moves at past it; with no LF left it fails,
    // so a header cut short anywhere makes the whole decode fail.
    const auto nextLine = [&](std::string_view &line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            return false;
        line = bytes.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != Header)
        return std::nullopt;
    // Fields are read up to the empty line: a line without '=' fails, an unknown key is skipped, a
    // repeated key keeps its last value, and a missing one keeps the record's default.
    for (;;) {
        if (!nextLine(line))
            return std::nullopt;
        if (line.empty())
            break;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        // Only "1" turns bom on, while any finalbreak value but "0" turns finalbreak on.
        if (key == "file")
            record.filePath = unescaped(value);
        else if (key == "encoding")
            record.format.encoding = value == "cp1252" ? TextEncoding::Cp1252 : TextEncoding::Utf8;
        else if (key == "lineend")
            record.format.lineEnd = value == "crlf" ? LineEnd::CrLf
                                    : value == "cr" ? LineEnd::Cr
                                                    : LineEnd::Lf;
        else if (key == "bom")
            record.format.byteOrderMark = value == "1";
        else if (key == "finalbreak")
            record.format.finalBreak = value != "0";
    }
    // An empty body gives a record with no lines; "a\nb", whose last line lacks its LF, gives
    // nothing.
    const std::string_view body = bytes.substr(at);
    std::size_t from = 0;
    while (from < body.size()) {
        const std::size_t end = body.find('\n', from);
        if (end == std::string_view::npos)
            return std::nullopt; // cut short: every line ends with LF
        record.lines.emplace_back(body.substr(from, end - from));
        from = end + 1;
    }
    return record;
}

} // namespace melvora
