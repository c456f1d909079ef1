// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <functional>
#include <string>

namespace melvora {

// Each returns an error message naming what failed, empty on success.

// The lines of path, counted as splitLines counts them; an empty path reads standard input.
std::string readSheet(const std::string &path, Lines &lines);

// Every line followed by "\n".
std::string writeSheetToStdout(const Lines &lines);

// Written beside path, then renamed over it, so a failure leaves an existing file as it was.
std::string writeSheetFile(const std::string &path, const Lines &lines);

// A sheet that is never held whole: read in blocks, each block's complete lines handed to take
// (which may take them over; false stops the reading), and written as a producer hands its lines
// over. A producer returns its own error (a failed read), empty when it handed over everything;
// the write then fails as a whole, and a file being replaced stays as it was.
using LineBatchReader = std::function<bool(Lines &batch)>;
using LineBatchWriter = std::function<bool(const Lines &batch)>;
using SheetProducer = std::function<std::string(const LineBatchWriter &write)>;

std::string readSheetInBatches(const std::string &path, const LineBatchReader &take);
std::string writeSheetToStdout(const SheetProducer &produce);
std::string writeSheetFile(const std::string &path, const SheetProducer &produce);

} // namespace melvora
