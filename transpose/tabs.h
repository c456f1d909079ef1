// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace melvora {

// Turns each tab into the blanks that reach the next multiple of 8 columns, so a chord
// followed by a tab gets the blank that the chord operations recognise it by. A column is
// one character: a UTF-8 sequence counts once, and a line that is not UTF-8 counts bytes.
void expandTabs(std::string &line);

} // namespace melvora
