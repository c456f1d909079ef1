// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <string>

namespace melvora {

// A failed file operation on place, its message in the words the window shows.
Error fileError(ErrorKind kind, const std::string &place, int systemError = 0);

} // namespace melvora
