// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace melvora {

namespace {

// 0x80 to 0x9F; the five bytes cp1252 leaves undefined map to the C1 controls, as browsers do.
constexpr std::array<char32_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80 to 0x9F need the table; every other byte is the code point of the same number, so 0x41
// gives U+0041 and 0xE9 gives U+00E9.
char32_t fromCp1252(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? cp1252High[byte - 0x80] : char32_t(byte);
}

// One invalid byte anywhere turns the whole text to cp1252, one code point per byte; only a text
// that is valid throughout is decoded as UTF-8.
std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> codePoints;
    if (isValidUtf8(text)) {
        char32_t c = 0;
        // The loop has no step of its own: decodeUtf8 moves at past the character it reads.
        for (std::size_t at = 0; at < text.size() && decodeUtf8(text, at, c);)
            codePoints.push_back(c);
    } else {
        for (const char byte : text)
            codePoints.push_back(fromCp1252(static_cast<unsigned char>(byte)));
    }
    return codePoints;
}

char32_t foldCase(char32_t c)
{
    // Latin-1 capitals sit 0x20 below their small letters, so 0xC9 becomes 0xE9; 0xD7 lies in that
    // range but is no letter, so it is skipped.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    switch (c) {
    case 0x0152: // Œ
    case 0x0160: // Š
    case 0x017D: // Ž
        return c + 1;
    case 0x0178: // Ÿ
        return 0xFF;
    default:
        return c;
    }
}

} // namespace

std::string toUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    return cp1252ToUtf8(text);
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Twice the size is only a guess: ASCII takes one byte, bytes from 0xA0 take two and some
    // table entries take three, so out may still grow.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        appendUtf8(out, fromCp1252(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> toCp1252(std::string_view utf8)
{
    std::string out;
    char32_t c = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        if (!decodeUtf8(utf8, at, c))
            return std::nullopt;
        // These code points are the byte itself in cp1252; the C1 controls fall through to the
        // table, so U+0081 goes back to byte 0x81, as fromCp1252 read it.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        const auto found = std::find(cp1252High.begin(), cp1252High.end(), c);
        if (found == cp1252High.end())
            return std::nullopt;
        // The entry's index is the byte's distance from 0x80: index 0 gives 0x80.
        out += char(0x80 + (found - cp1252High.begin()));
    }
    return out;
}

std::u32string caseFoldKey(std::string_view text)
{
    const std::vector<char32_t> chars = decode(text);
    std::u32string key;
    key.reserve(chars.size());
    for (const char32_t c : chars)
        key += foldCase(c);
    return key;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Chord names and most titles are ASCII: compared in place, without decoding.
    const auto ascii = [](std::string_view text) {
        return std::ranges::all_of(text,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Both are ASCII here, so foldCase changes only A to Z, and the lengths must match before the
    // bytes are compared pairwise.
    if (ascii(a) && ascii(b)) {
        return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
                   return foldCase(static_cast<unsigned char>(x)) ==
                          foldCase(static_cast<unsigned char>(y));
               });
    }
    // Each side is decoded on its own, so é written in UTF-8 equals the single byte 0xE9 in a
    // cp1252 text.
    return caseFoldKey(a) == caseFoldKey(b);
}

} // namespace melvora
