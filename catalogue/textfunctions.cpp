// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/textfunctions.h"

#include <charconv>
#include <limits>

namespace {

// The cap TextAfter applies to what follows the marker; substr stops at the text's end, so a
// shorter tail comes back whole.
constexpr std::size_t textAfterLimit = 255;

std::size_t findMarker(std::string_view text, std::string_view marker)
{
    // find would match an empty marker at position 0, so it is turned into npos here. TextAfter
    // then gives empty text and TextBefore the whole text.
    return marker.empty() ? std::string_view::npos : text.find(marker);
}

melvora::Error invalidInteger(std::string_view text)
{
    return {melvora::ErrorKind::Malformed,
            "'" + std::string(text) + "' is not a valid integer value",
            {},
            0};
}

} // namespace

std::string TextAfter(std::string_view text, std::string_view marker)
{
    const std::size_t at = findMarker(text, marker);
    if (at == std::string_view::npos)
        return {};
    // For "Midi: 3." and the marker "Midi:", at is 0 and the text from position 5 is returned: "
    // 3.".
    return std::string(text.substr(at + marker.size(), textAfterLimit));
}

std::string TextBefore(std::string_view text, std::string_view marker)
{
    // An npos count makes substr take everything up to the end, so a missing marker yields the
    // whole text.
    return std::string(text.substr(0, findMarker(text, marker)));
}

namespace melvora {

Result<std::int32_t> toInteger(std::string_view text)
{
    std::string_view rest = text;
    // Only spaces are skipped, not tabs. Trailing spaces are not skipped and leave the text
    // invalid, because from_chars must reach its end.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    }
    // from_chars on an unsigned type refuses a second sign, so "--1" stays invalid.
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    // This refuses empty digits (as in "-" or "$"), a value too large for 64 bits
    // (result_out_of_range), and any character left over (as in "3.").
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
        return invalidInteger(text);
    // The negative side allows one more: "-2147483648" passes with magnitude 2147483648, while
    // "2147483648" fails.
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return invalidInteger(text);
    // The value is negated in 64 bits, so the most negative value cannot overflow before it is
    // narrowed.
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

Result<std::int32_t> countValue(std::string_view line, std::string_view label)
{
    // "Midi: 3." with label "Midi:" gives " 3." then " 3", and then 3. A missing label gives an
    // empty text, which is ErrorKind::Malformed.
    return toInteger(TextBefore(TextAfter(line, label), "."));
}

} // namespace melvora
