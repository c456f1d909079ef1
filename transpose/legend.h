// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// A guitar fingering from the low E string to the high E: -1 the string is silent, 0 it sounds
// open, 1 and up it is pressed at that fret.
using Frets = std::array<std::int8_t, 6>;

// Where the fingerings of a chord come from when a command writes a legend's new one; the
// fingering table lives above the engine, so the programs install it (setFingeringSource with
// nothing makes legends keep their fingering).
using FingeringSource = std::vector<Frets> (*)(std::string_view chordName);
void setFingeringSource(FingeringSource source);

// The frets a legend writes after its chord: "x32010", "xx1212", "(0-2-2-1-0-0)",
// "x-10-12-12-11-10"; nothing when the text is no six-string fingering.
std::optional<Frets> readFingering(std::string_view text);

// The first fingering of chordName that the form of `written` can hold, written in that form
// (brackets, separators, the mute sign); nothing when there is none.
std::optional<std::string> legendFingering(std::string_view chordName, std::string_view written);

// Whether every string the fingering sounds (standard tuning) plays a note of the chord.
bool soundsChord(const Frets &frets, const ChordToken &chord);

// A chord line's first legend whose fingering does not sound its chord ("C# x32010": a
// fingering of C under the name C#), chord and fingering as written; empty when there is none.
std::string_view staleLegend(std::string_view line);

} // namespace melvora
