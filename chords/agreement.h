// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The table's own spelling of a chord name as sheets and players write it: letter case aside,
// "-" for the minor sign ("Re-", "Sol-7"), English letters ("Dm", "Bb7"), a sharp bass for its
// flat ("DO/FA#"), and the suffixes the table spells another way ("maj7" for "7+", "sus4" for
// "4"). Empty when the table has no such chord.
std::string_view agreementNameFor(std::string_view text);

// The word of a chord line that the column stands on or right after, without brackets and bar
// marks around it; empty on blanks.
std::string_view chordWordAt(std::string_view line, std::size_t column);

} // namespace melvora
