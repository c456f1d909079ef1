// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace melvora {

inline constexpr std::string_view EndMarker = " YY";

// Rewrites its argument, which is always WorkLine while a pass runs.
using ChordOperationFn = std::function<void(std::string &)>;

// Drops a last empty line, then a last line of one blank (Button2Click's trim).
void trimTrailingLines(Lines &lines);

// Runs op on every chord line (0, 2, 4, ...) through WorkLine, keeps lyric lines as they are,
// pairs an odd last chord line with an empty lyric line and trims the result twice.
Lines chordLinePass(const Lines &sheet, const ChordOperationFn &op);

// The same pass on sheet itself, so a large sheet is never held twice.
void chordLinePassInPlace(Lines &sheet, const ChordOperationFn &op);

// Whether a pass over sheet only rewrites its chord lines: no line paired on, none trimmed off.
bool passKeepsLines(std::span<const std::string> sheet);

// What one pass reuses from line to line.
struct PassScratch {
    std::string marker;
    std::string label;
};

// The pass's work on one chord line: the new text is left in WorkLine and line is not touched,
// so a caller keeping the lines where they stand copies only those that change.
void passChordLine(std::string_view line, const ChordOperationFn &op, PassScratch &scratch);

// The pass's work on the chord lines (0, 2, 4, ...) of lines alone: no pairing, no trim. A part of
// a sheet that starts on a chord line and is far from its end comes out as the whole pass gives it.
void rewriteChordLines(Lines &lines, const ChordOperationFn &op);

} // namespace melvora
