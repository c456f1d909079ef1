// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace melvora {

enum class NoteNaming { Italian, English };

// How an Italian name is written; English letters are always capitals.
enum class NameCase { Capitalised, Upper, Lower, Mixed };

// A note name at the start of a text: "Sol#", "SIb", "do", "F#", "Bb".
struct NoteName {
    NoteNaming naming = NoteNaming::Italian;
    NameCase nameCase = NameCase::Capitalised;
    std::string_view letters; // "Sol", "SI", "F"
    char accidental = 0;      // '#', 'b' (or 'B' read by a loose reading) or 0
    std::size_t length = 0;   // letters and accidental

    // Semitones above Do (C), 0 to 11.
    int pitch() const;
};

// One chord name as sheets write it: root, suffix and an optional bass after "/".
struct ChordToken {
    NoteName root;
    std::string_view suffix; // "m7", "-", "sus4", "7+", "(9)", "m7/5-"
    std::optional<NoteName> bass;

    // Only a root: no accidental, suffix or bass.
    bool isPlain() const { return root.accidental == 0 && suffix.empty() && !bass; }
};

// What a reading of a note name takes besides the sheets' spelling: players typing a chord name
// by hand also write English letters in lower case ("a", "bb") and a capital flat after an
// Italian name in capitals ("SIB").
struct NoteReading {
    bool lowerEnglish = false;
    bool capitalFlat = false;
};

// The note name text starts with, if any; what follows is not looked at.
std::optional<NoteName> parseNoteName(std::string_view text, NoteReading reading = {});

// The whole text must be one chord name, nothing before or after it.
std::optional<ChordToken> parseChordToken(std::string_view text);

// Whether text is a run of known chord suffix parts: "m", "maj7", "sus4", "add9", "(b5)", "6/9".
bool isChordSuffix(std::string_view text);

} // namespace melvora
