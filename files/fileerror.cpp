// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/fileerror.h"

#include <cerrno>
#include <cstring>

namespace melvora {

namespace {

// NotRegular, NotText and TooLarge get their own message; System, Malformed and Other take the
// message of systemError. InputFile::open passes EISDIR for a directory and 0 for anything else
// that is not a regular file.
std::string reason(ErrorKind kind, int systemError)
{
    switch (kind) {
    case ErrorKind::NotRegular:
        return systemError == EISDIR ? "è una cartella" : "non è un file";
    case ErrorKind::NotText:
        return "non è un file di testo";
    case ErrorKind::TooLarge:
        return "è troppo grande per un canto";
    case ErrorKind::System:
    case ErrorKind::Malformed:
    case ErrorKind::Other:
        break;
    }
    switch (systemError) {
    case ENOENT:
        return "il file o la cartella non esiste";
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOSPC:
        return "il disco è pieno";
    case EFBIG:
        return "il file supera la grandezza consentita";
    case EROFS:
        return "il disco è di sola lettura";
    // Any code without a message of its own, 0 included, gets the system's text from strerror.
    default:
        return std::strerror(systemError);
    }
}

} // namespace

Error fileError(ErrorKind kind, const std::string &place, int systemError)
{
    // The Error is built in its member order: kind, message, place, then the system error code.
    return {kind, reason(kind, systemError), place, systemError};
}

} // namespace melvora
