// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/fdio.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

// write may take fewer bytes than asked, so the loop goes on from the first byte not yet written;
// EINTR means nothing was written and the call is repeated.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t newFileMode()
{
    // umask can only be read by setting it, so it is set to 0 and put back at once; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace melvora
