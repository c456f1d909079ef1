// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace melvora {

// "to-chordpro" or "from-chordpro" and its arguments ([-i FILE] [-o FILE]); the exit status.
int chordProMain(const std::string &command, const std::vector<std::string> &args, std::istream &in,
                 std::ostream &out, std::ostream &err);

} // namespace melvora
