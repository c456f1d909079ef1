// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace melvora {

// Turns each tab into the blanks it takes as ColumnCounter counts cells, so a chord followed
// by a tab gets the blank that the chord operations recognise it by.
void expandTabs(std::string &line);

} // namespace melvora
