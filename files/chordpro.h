// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <string_view>

namespace melvora {

// Whether a file name ends in one of ChordPro's extensions (.cho, .crd, .chopro, .chordpro), in
// any case.
bool isChordProName(std::string_view fileName);

// A ChordPro song as chord lines over lyric lines, each line of the song one pair of the sheet:
// "[Re]Andate per le [Sol]strade" becomes the chord line over the lyric line, a line without
// chords gets an empty chord line, a blank line an empty pair; {title} becomes its text, {key: Sol}
// the chord line "Tonalità: Sol", {capo: 3} the pair of the capo mark ("Capotasto al 3° tasto");
// every other directive ({subtitle}, {comment}, chorus and verse markers, unknown ones) and every
// # remark stays a line of its own as written, so an export gives it back. Lines inside a tab or
// grid section stay as they are. A song that would not come back the same from an export (a lyric
// that reads as chords once written without brackets) is read as the sheet it settles to, so
// sheetToChordPro then chordProToSheet gives back exactly what this returns.
Lines chordProToSheet(const Lines &chordPro);

// The sheet as ChordPro: each chord line's chords go into the lyric line under it, each before
// the character in its column (bars and labels as annotations, "[*|]"); the first line becomes
// {title} when it stands alone as a title, a capo mark alone in its pair {capo}.
// chordProToSheet gives the same pairs back.
Lines sheetToChordPro(const Lines &sheet);

} // namespace melvora
