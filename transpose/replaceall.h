// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every occurrence of pattern, left to right, without searching the replacement again.
// An empty pattern or source gives the source back.
std::string ReplaceAll(std::string_view source, std::string_view pattern,
                       std::string_view replacement);

namespace melvora {

// The same rewrite done on text itself; scratch is reused between calls so a chain of steps
// allocates nothing once warm. Returns whether anything was replaced.
bool replaceAllInPlace(std::string &text, std::string_view pattern, std::string_view replacement,
                       std::string &scratch);

// The same, also telling where in the new text each written replacement starts.
bool replaceAllInPlace(std::string &text, std::string_view pattern, std::string_view replacement,
                       std::string &scratch, std::vector<std::size_t> &written);

} // namespace melvora
