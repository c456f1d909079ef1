// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/chordline.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

inline constexpr std::string_view EndMarker = " YY";

// Rewrites its argument, which is always WorkLine while a pass runs.
using ChordOperationFn = std::function<void(std::string &)>;

// What one chord (or any piece of a line between blanks) is called after a chord command: the
// name, kept in scratch or somewhere else valid until the next call.
using ChordRename = std::function<std::string_view(std::string_view chord, std::string &scratch)>;

// Drops a last empty line, then a last line of one blank (Button2Click's trim).
void trimTrailingLines(Lines &lines);

// A lower-case minor chord's name after the chains renamed its capital: in small letters again,
// "A#" as "a#", and with its minor written out once it is Italian, "Re" as "rem".
void lowerMinorName(std::string &name);

// A chord's name with its root in small letters: "F#m" as "f#m".
void lowerRootName(std::string &name);

// The chord with the end marker in WorkLine, op on it, the marker taken off again as the pass
// takes it off a chord line, and no blank left at its end: "Do" becomes "Do#", "Mi" "Fa".
void renameChord(std::string_view chord, const ChordOperationFn &op, std::string &name);

// A chord command's work on one chord line: each chord renamed, then set on the column where it
// started; what follows is pushed right only as far as one blank before it needs. Bars, dashes,
// repeat marks and labels stay as written, a legend's fingering becomes the new chord's, and no
// blank is added at the end of the line. A line at a chord position that is no chord line stays
// as written.
class ChordLineRewriter {
public:
    // English chords go through renameEnglish when there is one.
    explicit ChordLineRewriter(ChordRename rename, ChordRename renameEnglish = {});

    // The line's new text, valid until the next call.
    const std::string &operator()(std::string_view line);
    void rewriteInPlace(std::string &line);

private:
    ChordRename m_rename;
    ChordRename m_renameEnglish;
    std::string m_line;
    std::string m_name;
    std::string m_piece;
    std::string m_fingering;
    std::string m_out;
    std::vector<LineToken> m_tokens;
};

// Runs op on every chord (lines 0, 2, 4, ...) through WorkLine, keeps lyric lines as they are,
// pairs an odd last chord line with an empty lyric line and trims the result twice.
Lines chordLinePass(const Lines &sheet, const ChordOperationFn &op);

// The same pass on sheet itself, so a large sheet is never held twice.
void chordLinePassInPlace(Lines &sheet, const ChordOperationFn &op);

// A command of `passes` passes after its chord lines were rewritten: each pass pairs an odd last
// chord line and trims twice.
void pairAndTrim(Lines &sheet, std::size_t passes);

// Whether a pass over sheet only rewrites its chord lines: no line paired on, none trimmed off.
bool passKeepsLines(std::span<const std::string> sheet);

// The chord lines (0, 2, 4, ...) of lines alone rewritten: no pairing, no trim. A part of a sheet
// that starts on a chord line and is far from its end comes out as the whole pass gives it.
void rewriteChordLines(Lines &lines, ChordLineRewriter &rewrite);

} // namespace melvora
