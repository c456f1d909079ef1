// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <cstdint>
#include <string>
#include <string_view>

// The text after the first occurrence of marker, at most 255 characters; empty when the marker
// is missing (an empty marker is never found).
std::string TextAfter(std::string_view text, std::string_view marker);

// The text before the first occurrence of marker; the whole text when the marker is missing.
std::string TextBefore(std::string_view text, std::string_view marker);

namespace melvora {

// The conversion of a text to a 32-bit integer: leading spaces, an optional sign, decimal digits,
// or hexadecimal ones after "$", "x" or "0x". Anything else is ErrorKind::Malformed with the
// message "'<text>' is not a valid integer value", the whole text quoted, NUL bytes included.
Result<std::int32_t> toInteger(std::string_view text);

// N of a count line such as "Midi: 3.": the text between label and the next "." (or the line end).
Result<std::int32_t> countValue(std::string_view line, std::string_view label);

} // namespace melvora
