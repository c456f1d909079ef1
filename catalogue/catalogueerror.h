// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace melvora {

// A catalogue operation that stopped: message() is the message for the user, as the platform
// gave it.
class CatalogueError : public std::runtime_error {
public:
    explicit CatalogueError(const std::string &message)
        : std::runtime_error(message), m_message(message)
    {
    }

    // The whole message; what() ends at the first NUL byte that a quoted catalogue line may hold.
    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

} // namespace melvora
