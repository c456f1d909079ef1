// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace melvora {

// What a line of a pasted sheet holds, told from its content.
enum class LineKind {
    Empty,  // no characters
    Blank,  // only blanks or tabs
    Chord,  // chord names, with bars, repeat marks, "N.C." or a label such as "Rit."
    Text,   // lyrics, a title, a label alone
    Inline, // lyrics with chords in them: "[Re]Andate per le [Sol]strade", "... (do la-)"
};

// What one line shows by itself. Notes written in lower case and spaced like words
// ("do re mi", "la mi") could be either chords or lyrics; Ambiguous leaves that to the
// neighbouring lines.
enum class LineShape { Empty, Blank, Chord, Text, Inline, Ambiguous };

LineShape lineShape(std::string_view line);

// What brackets in lyrics hold that goes onto the chord line: a chord, "N.C.", or an annotation
// ("*Rit.").
bool isChordInBrackets(std::string_view inside);

// Two chords or more with nothing but marks beside them: "D G", "(do la-)" inside its brackets.
bool isChordRun(std::string_view text);

// The same, and on a Chord line the first token written like a chord that is none ("SOI-",
// "MI7LA"), which stays as written while the chords around it move; empty when there is none.
LineShape lineShape(std::string_view line, std::string_view &unreadable);

// A piece of a line between blanks ("(2 volte)" is one), and what a chord command does with it.
struct LineToken {
    enum class Role : unsigned char {
        Chord, // renamed: the chord in it, without the bars, brackets or colon stuck to it
        Mark,  // kept as written: dashes, bars, repeat marks, "N.C.", labels, fingerings
        Word,  // kept as written on a chord line
    };
    std::size_t begin = 0; // bytes of the line
    std::size_t end = 0;
    std::size_t chordBegin = 0; // for Chord
    std::size_t chordEnd = 0;
    Role role = Role::Word;
    // Written against the piece before it, as the parts of "DO/LAm/FA" are: it stays against it.
    bool joined = false;
    // A chord in English letters ("G7", "a"), which the semitone chains do not read.
    bool english = false;
    // A lower-case English letter standing for a minor chord ("a" beside "C" and "G"): renamed
    // as its capital, then written in lower case again.
    bool lowerMinor = false;
    // A chord written in lower-case English letters ("em", "f#m" on a sheet that writes them so):
    // renamed as its capital, its root written in lower case again.
    bool lowerCase = false;
    // A Mark that is the fingering of the chord before it, as a chord legend writes it
    // ("C x32010", "D#dim: xx1212"): a chord command writes the new chord's fingering there.
    bool fingering = false;
};

// lineShape, and for a Chord or Ambiguous line its tokens in order (tokens is emptied first).
LineShape scanLine(std::string_view line, std::vector<LineToken> &tokens);

// Chords a lyric line ends with: "... in piazza (do la-)", "... del mio canto.   MI-7 LA7 RE".
// `at` is where they start in the line (the bracket or the first chord), `chords` the chords
// alone, and `size` 0 when the line ends with none. A single chord-like word stays a word.
struct TrailingChords {
    std::size_t at = 0;
    std::string_view chords;
    std::size_t size = 0; // bytes from `at` to the end of the line
};
TrailingChords trailingChords(std::string_view line);

// unreadable of lineShape, for a line alone.
std::string_view unreadableChord(std::string_view line);

// The kind of a line whose shape was Ambiguous, from the shapes of the lines right above and
// below it (Empty where there is none): lyrics under a chord line, chords over lyrics.
LineKind resolveAmbiguous(LineShape above, LineShape below);

// The kind of a line of that shape between lines of those shapes (Empty where there is none).
LineKind kindOf(LineShape shape, LineShape above, LineShape below);

// Every line's kind, each judged with its neighbours.
std::vector<LineKind> classifyLines(const Lines &sheet);

inline constexpr std::size_t NoMisplacedLine = static_cast<std::size_t>(-1);

// Where a kind of line may stand: chord lines on chord positions (index 0, 2, 4...), text on
// lyric positions; empty and blank lines anywhere; inline chords nowhere.
bool fitsPosition(LineKind kind, std::size_t index);

// The index of the first line that does not fit its position, from `from` on, or
// NoMisplacedLine. Judges each line with its neighbours.
std::size_t firstMisplacedLine(const Lines &sheet, std::size_t from = 0);

// The same on part of a sheet: lines [from, to) are judged, each with its neighbours.
std::size_t firstMisplacedLineIn(const Lines &sheet, std::size_t from, std::size_t to);

// The kind of one line, judged with its neighbours.
LineKind lineKindAt(const Lines &sheet, std::size_t index);

} // namespace melvora
