// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "text/result.h"

#include <functional>
#include <string>
#include <string_view>

namespace melvora {

// The lines of path, counted as splitLines counts them; an empty path reads standard input.
Result<Lines> readSheet(const std::string &path);

// Every line followed by "\n".
Result<void> writeSheetToStdout(const Lines &lines);

// Through the one safe file writer, into a device or pipe as a shell redirection would; a path
// that names our own standard output is written through it.
Result<void> writeSheetFile(const std::string &path, const Lines &lines);
Result<void> writeOutputFile(const std::string &path, std::string_view bytes);

// A sheet that is never held whole: read in blocks, each block's complete lines handed to take
// (which may take them over; false stops the reading), and written as a producer hands its lines
// over. A producer returns its own failure (a failed read); the write then fails as a whole, and
// a file being replaced stays as it was.
using LineBatchReader = std::function<bool(Lines &batch)>;
using LineBatchWriter = std::function<bool(const Lines &batch)>;
using SheetProducer = std::function<Result<void>(const LineBatchWriter &write)>;

Result<void> readSheetInBatches(const std::string &path, const LineBatchReader &take);
Result<void> writeSheetToStdout(const SheetProducer &produce);
Result<void> writeSheetFile(const std::string &path, const SheetProducer &produce);

// In melvora-cli's words after what failed: "cannot read 'canto.txt': No such file or directory".
std::string describe(std::string_view failed, const Error &error);

// A reader of standard output that went away (`| head`) ends the program as it ends cat: with
// no message, by SIGPIPE. Returns when errorNumber is any other failure.
void endIfReaderGone(int errorNumber);

} // namespace melvora
