// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chords/fingeringrules.h"

#include <string>
#include <string_view>
#include <vector>

namespace melvora {

struct ChordFingering {
    Frets frets{};
    int tableIndex = -1; // into AgreementTable, -1 when worked out by the table's rules
};

// What the diagram can show for a chord name.
struct ChordShapes {
    enum class Found { NoChord, NotInTable, Shapes };
    Found found = Found::NoChord;
    // The table's spelling: "REm", or for a chord worked out from the rules "SOL/SI", "DOadd9".
    std::string name;
    // The first is the usual shape, the others climb the neck.
    std::vector<ChordFingering> fingerings;
    // Whether the first fingering, or the one at place, was worked out beyond the table.
    bool derived() const { return derivedAt(0); }
    bool derivedAt(std::size_t place) const
    {
        return place < fingerings.size() && fingerings[place].tableIndex < 0;
    }
};

// The table's fingerings of a chord name written as players and sheets write it (see
// tableSpellingFor), or, when the table lacks it, fingerings worked out by the rules the table
// keeps: a slash chord from its chord's fingerings with the bass on the lowest string that can
// take it, other chords by a search of the neck.
ChordShapes chordShapesFor(std::string_view text);

// The same for a chord read from a sheet or typed, which means what sheets mean by it: where the
// table's first fingering does not sound it that way (a slash chord with another note lowest, a
// 13 chord without its third), one worked out by the table's rules comes first, then the
// table's own.
ChordShapes soundingShapesFor(std::string_view text);

// The fingerings a chord legend gets after a chord command: the diagram's, first one first.
std::vector<Frets> legendFingerings(std::string_view chordName);

// Chord commands then write a legend's new fingering ("C x32010" up: "C# x46664") from the
// table; the programs call it once at start.
void useTableFingeringsInLegends();

} // namespace melvora
