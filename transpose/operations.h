// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/chain.h"
#include "transpose/pass.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What one chord is called after the passes, one after another; names already worked out are
// remembered per operation, so a sheet that repeats its chords runs each chain once per chord.
void renameThrough(std::span<const ChordOperation> passes, std::string_view chord,
                   std::string &name);

// The name a command's passes give a chord whose chains made chainName of it: that name when it
// is the chord moved right (same kind and bass, pitch and notation as the passes move them),
// else the chord's root and bass moved by pitch with the rest as written ("Cmi7", "Cno3").
std::string checkedName(std::string_view chord, std::string chainName,
                        std::span<const ChordOperation> passes);

// The passes an English chord goes through in a command of semitone passes, which read Italian
// names only: into Italian, the steps, back into English, then any sign passes that follow the
// steps. Empty for any other command, whose passes every chord goes through alike.
std::vector<ChordOperation> englishChordPasses(std::span<const ChordOperation> passes);

// One complete chord-line pass over the sheet with the operation.
void runPass(Lines &sheet, ChordOperation op);

// One command made of passes: every chord renamed by each pass in turn and laid out once against
// the columns it started on, then each pass's pairing and trims.
void runPasses(Lines &sheet, std::span<const ChordOperation> passes);

// The passes on the chord lines of a part of a sheet, without the pass's pairing and trim.
void rewriteChordLines(Lines &lines, std::span<const ChordOperation> passes);

// A command's passes on one chord line at a time, for a caller that keeps its lines itself.
class ChordLinePass {
public:
    explicit ChordLinePass(std::span<const ChordOperation> passes);
    // The line's text after the passes, valid until the next call.
    const std::string &operator()(const std::string &line) { return m_rewrite(line); }

private:
    ChordLineRewriter m_rewrite;
};

} // namespace melvora
