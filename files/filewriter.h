// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/filereader.h"
#include "text/result.h"

#include <functional>
#include <string>
#include <string_view>

namespace melvora {

// The file's bytes handed over piece by piece; false once writing failed, so the producer stops.
using ByteSink = std::function<bool(std::string_view bytes)>;
// Returns its own failure (a failed read), which fails the write as a whole.
using ByteProducer = std::function<Result<void>(const ByteSink &write)>;

// Hands over all of bytes, which must outlive it.
ByteProducer allOf(std::string_view bytes);

// A target that is no regular file: the window refuses it, melvora-cli writes into the device
// or pipe as a shell redirection would.
enum class SpecialTargets { Refuse, WriteInto };

// Written beside path, then renamed over it, so a failure or a signal leaves an existing file as
// it was and no temporary file behind. The file keeps its mode, owner, group, extended attributes
// and ACLs and stays the file its other hard links name: when a new file could not have them, or
// the folder takes no new file, it is written in place, with the whole text gathered first (in a
// file with no name where one can be made, so memory stays small). A new file gets the umask's
// mode; symbolic links are followed to the file they name, which is made when missing. source,
// when it is the input that was read under its rewrite lock and path names the same file, tells
// the writer that the lock is already held.
Result<void> writeFileSafely(const std::string &path, const ByteProducer &produce,
                             SpecialTargets specials = SpecialTargets::Refuse,
                             const InputFile *source = nullptr);
Result<void> writeFileSafely(const std::string &path, std::string_view bytes,
                             SpecialTargets specials = SpecialTargets::Refuse);

// The producer's bytes into an open descriptor (standard output, a device), through a small
// buffer; a failed write wins over the producer's own failure. place names fd in errors.
Result<void> writeInto(int fd, const std::string &place, const ByteProducer &produce);

} // namespace melvora
