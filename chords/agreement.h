// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One guitar fingering of one chord. Frets run from the low E string to the high E string:
// -1 the string is not played, 0 it sounds open, 1 to 15 it is pressed at that fret.
struct TAgreement {
    std::string_view Name;
    std::array<std::int8_t, 6> Frets;
};

namespace melvora {
inline constexpr int AgreementCount = 2440;
}

// Every fingering, a name's fingerings from the lowest position on the neck upward.
extern const std::array<TAgreement, melvora::AgreementCount> AgreementTable;

namespace melvora {

// The names in order of first appearance.
std::vector<std::string_view> agreementNames();

// Index of the first record whose name is exactly name, or -1.
int findAgreement(std::string_view name);

// Index of the first record after index with exactly the same name, or -1.
int nextAgreement(int index);

// Index of the last record before index with exactly the same name, or -1.
int previousAgreement(int index);

// A chord name read in the table's terms: its root and bass as the table spells them and the
// suffixes that name the same chord, as written first.
struct TableSpelling {
    std::string root;                  // "SOL", "SIb"
    std::vector<std::string> suffixes; // the table's suffixes for the chord's notes: "7+", "maj7"
    std::string bass;                  // "/SI", or empty
    std::optional<ChordTones> tones;   // the notes the chord reader read, when it read one
    int rootPitch = 0;
    std::string suffix; // as written
};

// The chord as the chord reader reads it (any notation and case, every spelling of its kind),
// spelled as the table spells it: its root, the table's suffixes with the same notes, its bass.
// Nothing when the text is no chord and no name of the table.
std::optional<TableSpelling> tableSpellingFor(std::string_view text);

// The table's own spelling of a chord name as sheets and players write it (see
// tableSpellingFor). Empty when the table has no such chord.
std::string_view agreementNameFor(std::string_view text);
std::string_view agreementNameFor(const TableSpelling &spelling);

// The word of a chord line that the column stands on or right after, without brackets and bar
// marks around it; empty on blanks.
std::string_view chordWordAt(std::string_view line, std::size_t column);

} // namespace melvora
