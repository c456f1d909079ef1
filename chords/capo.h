// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/key.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// Whether the table's first fingering of a chord is an open-position one: every pressed string
// within the first three frets and at least one string sounding open. False for a chord the
// table lacks.
bool startsOpen(std::string_view chordName);

// One way to play the sheet: a capo on fret, the chords played as shapes of another key.
struct CapoChoice {
    int fret = 0;
    MusicalKey sounding; // what the song sounds in
    MusicalKey shapes;   // the key of the chords the hands play
    int openChords = 0;  // the sheet's different chords whose shape starts open
    int chords = 0;      // the sheet's different chords
};

// Capo on frets 0 to MaxCapoFret for the sheet's key, best first: most open shapes (a fret above
// the fifth costs half a chord each), then the shapes guitarists learn first (Do, Sol, Re, La,
// Mi; Lam, Mim, Rem), then the lower fret.
// Empty when the sheet has no chord. A capo the sheet already has counts: the chords written are
// its shapes.
std::vector<CapoChoice> capoChoices(const Lines &sheet);

// A chord's name moved down by semitones and spelled as the key of shapes is written:
// ("Mib7", 3, Do maggiore) is "Do7".
std::string shapeName(const SheetChord &chord, int semitonesDown, MusicalKey shapes,
                      NoteNaming naming);

} // namespace melvora
