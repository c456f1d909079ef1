// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <string>

namespace melvora {

// Lays a pasted sheet out as the chord commands read it: every chord line on a chord position
// (1st, 3rd, 5th... line), every other non-empty line on a lyric position. Only empty lines
// are inserted or removed; every other line keeps its bytes and its order, except that lyrics
// with chords in brackets become a chord line over the lyric line. A chord line keeps the line
// right under it as its lyrics; a lyric or title line without chords gets an empty chord line
// above it; chord lines in a row get an empty lyric line each; a run of empty lines between
// verses stays at least one line; a copy with an empty line after every line comes back as
// plain pairs. Brackets that hold no chord but annotations ("[*Rit.]") give a label line of its
// own. A sheet that already fits comes back as it was, so aligning twice is aligning once.
Lines alignSheet(Lines sheet);

// "[Re]Andate per le [Sol]strade" as a chord line over the lyric line, each chord over the
// character it stood before (or further right, where the chord before it needs the room).
// A bracket that holds no chord stays in the lyrics, except an annotation ("[*Rit.]"), whose
// text goes onto the chord line.
struct InlineSplit {
    std::string chords;
    std::string lyrics;
};
InlineSplit splitInlineChords(const std::string &line);

} // namespace melvora
