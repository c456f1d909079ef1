#pragma once

#include "sheet.h"

#include <string>

// Each returns an error message naming what failed, empty on success.

// The lines of path, counted as splitLines counts them; an empty path reads standard input.
std::string readSheet(const std::string &path, Lines &lines);

// Every line followed by "\n".
std::string writeSheetToStdout(const Lines &lines);

// The sheet goes to a temporary file beside path that replaces path only once it is complete,
// so a failure leaves an existing file as it was.
std::string writeSheetFile(const std::string &path, const Lines &lines);
