// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/bookproblem.h"

#include <cstring>

namespace melvora {

// "Riga 4: " only when line is above 0, and the entry with ": " only when it is not empty;
// otherwise just the Italian text.
std::string problemItalian(const BookProblem &problem)
{
    std::string text;
    if (problem.line > 0)
        text = "Riga " + std::to_string(problem.line) + ": ";
    if (!problem.entry.empty())
        text += problem.entry + ": ";
    return text + problem.italian;
}

// The list's name and line come first ("canzoniere.txt:4: "), so a song named otherwise shows only
// its entry and reason.
std::string problemEnglish(const BookProblem &problem, const std::string &listName)
{
    std::string text;
    if (problem.line > 0)
        text = listName + ':' + std::to_string(problem.line) + ": ";
    if (!problem.entry.empty())
        text += problem.entry + ": ";
    return text + problem.english;
}

// Malformed keeps its own message. System and Other fall through to strerror when an errno was
// saved, else to the message.
std::string englishReason(const Error &error)
{
    switch (error.kind) {
    case ErrorKind::NotRegular:
        return "not a regular file";
    case ErrorKind::NotText:
        return "not a text file";
    case ErrorKind::TooLarge:
        return "too large for a song sheet";
    case ErrorKind::Malformed:
        return error.message;
    case ErrorKind::System:
    case ErrorKind::Other:
        break;
    }
    return error.systemError != 0 ? std::strerror(error.systemError) : error.message;
}

} // namespace melvora
