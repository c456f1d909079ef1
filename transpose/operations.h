// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chain.h"
#include "transpose/pass.h"
#include "text/lines.h"

#include <string>

namespace melvora {

enum class ChordOperation {
    SemitoneUp,       // Button1Click
    SemitoneDown,     // Button6Click
    EnglishToItalian, // Button4Click
    ItalianToEnglish, // Button5Click
    MinorToDash,      // "m --> -"
    DashToMinor,      // "- --> m"
    FlatToSharp,      // "b --> #"
    SharpToFlat,      // "# --> b"
};

Chain semitoneUpChain();
Chain semitoneDownChain();
Chain englishToItalianChain();
Chain italianToEnglishChain();
Chain minorToDashChain();
Chain dashToMinorChain();
Chain flatToSharpChain();
Chain sharpToFlatChain();

Chain chainFor(ChordOperation op);

// Rewrites one work line (chord line plus end marker) with the operation's chain.
void applyOperation(ChordOperation op, std::string &line);

// One complete chord-line pass over the sheet with the operation.
void runPass(Lines &sheet, ChordOperation op);

// op on the chord lines of a part of a sheet, without the pass's pairing and trim.
void rewriteChordLines(Lines &lines, ChordOperation op);

// One pass's work on one chord line at a time, for a caller that keeps its lines itself.
class ChordLinePass {
public:
    explicit ChordLinePass(ChordOperation op);
    // The line's text after the pass; it lives in WorkLine until the next call.
    const std::string &operator()(const std::string &line);

private:
    ChordOperationFn m_op;
    PassScratch m_scratch;
};

} // namespace melvora
