// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// Sheets and catalogues may be written in cp1252 or in UTF-8; the engine and the scans compare
// raw bytes and these helpers serve display, input and saving.

// Valid UTF-8 stays as it is; anything else is read as cp1252.
std::string toUtf8(std::string_view text);

// Every byte read as cp1252, valid UTF-8 or not: toCp1252 gives the same bytes back.
std::string cp1252ToUtf8(std::string_view bytes);

// The cp1252 bytes of a UTF-8 text, or nothing when it is not valid UTF-8 or has a character
// cp1252 lacks.
std::optional<std::string> toCp1252(std::string_view utf8);

// Equality ignoring the case of ASCII and of the accented Latin letters, each text decoded as
// toUtf8 would read it.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The text with its case folded as equalIgnoringCase folds it: equal keys, equal names.
std::u32string caseFoldKey(std::string_view text);

} // namespace melvora
