// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include <sys/types.h>

namespace melvora {

// All of bytes into fd, a write cut short or interrupted by a signal taken up again; false with
// errno set when the system refuses.
bool writeAll(int fd, std::string_view bytes);

// The mode a new file gets from the process's umask, as the shell would create it.
mode_t newFileMode();

} // namespace melvora
