#pragma once

#include <stdexcept>
#include <string>

// A catalogue operation that stopped: what() is the message for the user, as the platform gave it.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error box shows the message with a period added when it lacks one.
inline std::string errorBoxText(const std::string &message)
{
    return !message.empty() && message.back() == '.' ? message : message + '.';
}
