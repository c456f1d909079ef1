// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace melvora {

// The one reading of a chord in the program: the line reader, the key judge, the capo table, the
// fingering lookup and the diagram all ask it, so they cannot disagree on what a chord is.

enum class NoteNaming { Italian, English };

// How a name is written: "Sol", "SOL", "sol", "sOL"; English letters are Upper or Lower.
enum class NameCase { Capitalised, Upper, Lower, Mixed };

// A note name at the start of a text: "Sol#", "SIb", "do", "F#", "Bb", "E♭".
struct NoteName {
    NoteNaming naming = NoteNaming::Italian;
    NameCase nameCase = NameCase::Capitalised;
    std::string_view letters; // "Sol", "SI", "F"
    char accidental = 0;    // '#' or 'b', however it was written ('♯', '♭', a capital B), or 0
    std::size_t length = 0; // letters and sign, in bytes

    // Semitones above Do (C), 0 to 11.
    int pitch() const;
};

// What a reading of a note name takes besides the sheets' usual spelling: English letters in
// lower case ("a", "bb", "f#m"), and a capital flat after an Italian name in capitals ("SIB").
struct NoteReading {
    bool lowerEnglish = false;
    bool capitalFlat = false;
};

// The note name text starts with, if any; what follows is not looked at.
std::optional<NoteName> parseNoteName(std::string_view text, NoteReading reading = {});

// Whether text starts as an Italian name does, by its first two letters in any case: "SOI-",
// "SolDa", "MI7LA" start so; a mistyped chord more than a word.
bool startsLikeItalianName(std::string_view text);

// The notes of a chord as pitch classes above its root: bit n is n semitones up.
using ChordTones = std::uint16_t;

constexpr ChordTones tonesOf(std::initializer_list<int> semitones)
{
    ChordTones tones = 0;
    for (int s : semitones)
        tones = static_cast<ChordTones>(tones | 1u << (s % 12));
    return tones;
}

constexpr bool hasTone(ChordTones tones, int semitones)
{
    return (tones >> (semitones % 12) & 1u) != 0;
}

// How a chord sounds for judging a key: its third minor or major, or its fifth diminished over
// a minor third; sus, power and added-note chords count as major.
enum class ChordQuality { Major, Minor, Diminished };

ChordQuality qualityOf(ChordTones tones);

// One kind of chord: its notes and every spelling of it that sheets and players write. The
// first spelling is the kind's name here.
struct ChordKind {
    std::string_view name;
    ChordTones tones;
    std::string_view spellings; // separated by '|'; an empty one is the plain major chord
};

// Every kind the reader knows by a spelling of its own; alterations and added notes written
// after one of them ("7#9", "13b9", "7.11+", "m7(11)") are read on top of it.
std::span<const ChordKind> chordKinds();

// The table's kind with exactly these notes, or nothing.
const ChordKind *kindOf(ChordTones tones);

// One chord name as sheets write it: root, suffix and an optional bass after "/".
struct ChordToken {
    NoteName root;
    std::string_view suffix; // as written: "m7", "-", "sus4", "7+", "(9)", "m7/5-"
    std::optional<NoteName> bass;
    ChordTones tones = 0;

    // Only a root: no accidental, suffix or bass.
    bool isPlain() const { return root.accidental == 0 && suffix.empty() && !bass; }
    ChordQuality quality() const { return qualityOf(tones); }
};

// The notes a suffix names, nothing when it is none; rootNaming matters because an Italian root
// never takes the English minor spellings "mi" and "minor" ("Remi" is a word).
std::optional<ChordTones> suffixTones(std::string_view suffix,
                                      NoteNaming rootNaming = NoteNaming::English);

// Whether text is a suffix that names a chord: "m", "maj7", "sus4", "add9", "(b5)", "6/9".
bool isChordSuffix(std::string_view text);

// The whole text must be one chord name, nothing before or after it.
std::optional<ChordToken> parseChordToken(std::string_view text, NoteReading reading = {});

// "Sib", "Fa#", "Bb", "F#": a note as a key of that spelling writes it.
std::string noteName(int pitch, bool flats, NoteNaming naming);
// The same in a case of its own: "SIb", "sib", "bb" (English letters are Upper or Lower only).
std::string noteName(int pitch, bool flats, NoteNaming naming, NameCase nameCase);

} // namespace melvora
