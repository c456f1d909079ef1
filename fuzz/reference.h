// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// Straightforward models the fuzz targets hold the engine against: slow, short, obviously right.

// A property that does not hold is a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property broken: %s (%s)\n", what, #condition);                  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace melvora {

// Word for word: find in the remainder, append what comes before and the replacement, go on
// after the match.
inline std::string referenceReplaceAll(std::string_view source, std::string_view pattern,
                                       std::string_view replacement)
{
    if (pattern.empty() || source.empty())
        return std::string(source);
    std::string result;
    std::string_view remainder = source;
    for (;;) {
        const std::size_t at = remainder.find(pattern);
        if (at == std::string_view::npos) {
            result += remainder;
            return result;
        }
        result += remainder.substr(0, at);
        result += replacement;
        remainder.remove_prefix(at + pattern.size());
    }
}

inline std::string referenceTextAfter(std::string_view text, std::string_view marker)
{
    if (marker.empty())
        return {};
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return {};
    std::string rest(text.substr(at + marker.size()));
    if (rest.size() > 255)
        rest.resize(255);
    return rest;
}

inline std::string referenceTextBefore(std::string_view text, std::string_view marker)
{
    const std::size_t at = marker.empty() ? std::string_view::npos : text.find(marker);
    return at == std::string_view::npos ? std::string(text) : std::string(text.substr(0, at));
}

inline bool isDigitIn(char c, int base)
{
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Leading spaces, a sign, then decimal digits, or hexadecimal ones after "$", "x" or "0x";
// nothing else, within 32 bits. strtoll does the arithmetic once the shape is checked.
inline std::optional<std::int32_t> referenceToInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    const std::string_view digits = text.substr(i);
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (!isDigitIn(c, base))
            return std::nullopt;
    }
    const std::string owned(digits);
    errno = 0;
    char *end = nullptr;
    const long long magnitude = std::strtoll(owned.c_str(), &end, base);
    if (errno == ERANGE || end != owned.c_str() + owned.size())
        return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

inline std::string invalidIntegerMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace melvora
