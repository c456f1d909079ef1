// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

namespace melvora {

bool decodeUtf8(std::string_view text, std::size_t &at, char32_t &codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return false;
    }
    if (text.size() - at < std::size_t(length))
        return false;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    at += length;
    return true;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isValidUtf8(std::string_view text)
{
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        // ASCII runs are most of every sheet: skip them without decoding.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        if (!decodeUtf8(text, at, c))
            return false;
    }
    return true;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80)
            n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

std::size_t columnCount(std::string_view line)
{
    // ASCII without tabs, nearly every line of a sheet, is a cell a byte.
    bool plain = true;
    for (const char c : line)
        plain &= static_cast<unsigned char>(c) < 0x80 && c != '\t';
    if (plain)
        return line.size();
    ColumnCounter counter(isValidUtf8(line));
    counter.add(line);
    return counter.column();
}

std::string withPeriod(std::string message)
{
    if (!message.ends_with('.'))
        message += '.';
    return message;
}

} // namespace melvora
