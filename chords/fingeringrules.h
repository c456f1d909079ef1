// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

using Frets = std::array<std::int8_t, 6>;

// What a chord name lets a fingering sound, as pitch classes (DO = 0).
struct Chord {
    int root = 0;
    std::string suffix;
    int added = -1;
    std::set<int> tones;
    std::set<int> required;
    int minStrings = 4;
};

std::optional<Chord> parseChord(std::string_view name);

// A chord beyond the table's names, from the notes the chord reader read: all of them allowed,
// all required but a plain fifth, and the root of a chord of five notes or more.
Chord chordOfTones(int root, ChordTones tones, std::string suffix);

// The chord as a sheet means it, where a table name means less: the note after "/" is the bass,
// and a 13 chord has its third (the table's "13" is 1 2 4 6 b7, which a guitarist hears as a
// 13sus4). The rules then ask for the third, the seventh and the thirteenth, no eleventh.
Chord soundingChord(const Chord &tableChord);

// The note a fingering of the chord must have lowest: the bass after "/", else the root.
int soundingBass(const Chord &chord);

// Whether a fingering sounds the chord as a sheet means it: its notes, and for a slash chord
// its lowest note.
bool soundsAsWritten(const Chord &tableChord, const Frets &frets);

// The root's text ("DO#", "SIb"...), empty when the name starts with none.
std::string_view rootOf(std::string_view name);

enum class Rule {
    FretRange,
    ForeignNote,
    MissingNote,
    TooFewStrings,
    Stretch,
    Fingers,
    MutedInside,
};

std::string ruleName(Rule rule);

// The rules a fingering breaks; maxStretch is the widest distance allowed between pressed frets.
std::vector<Rule> brokenRules(const Chord &chord, const Frets &frets, int maxStretch = 3);

// Distance between the lowest and highest pressed fret, 0 when nothing is pressed.
int stretch(const Frets &frets);

// Lowest and highest pressed fret, both 0 when nothing is pressed: a name's fingerings ascend by
// it.
std::pair<int, int> placeKey(const Frets &frets);

// Fingers needed: per pressed fret, the runs of strings that one finger or a barre holds.
int fingerRuns(const Frets &frets);

// Every fingering of the chord, frets 0 to 15, that breaks no rule with the given stretch.
std::vector<Frets> allFingerings(const Chord &chord, int maxStretch);

std::string toString(const Frets &frets);

// Pitch class a string sounds at a fret; strings count from the low E, 0.
int stringPitch(int string, int fret);

// Pitch classes of the sounding strings, the lowest string first.
std::vector<int> soundingNotes(const Frets &frets);

} // namespace melvora
