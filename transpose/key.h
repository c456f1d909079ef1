// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/chord.h"
#include "transpose/sheetcommands.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

struct MusicalKey {
    int tonic = 0; // semitones above Do (C), 0 to 11
    bool minor = false;
    friend bool operator==(const MusicalKey &, const MusicalKey &) = default;
};

struct SheetChord {
    int root = 0; // pitch, 0 to 11
    ChordQuality quality = ChordQuality::Major;
    std::string text; // as the sheet writes it, without bars or brackets
    std::string suffix;
    int bass = -1; // pitch after "/", -1 without one
    bool english = false;
};

// The quality of a chord written with this suffix after an English root; Major for no suffix
// at all.
ChordQuality chordQuality(std::string_view suffix);

// The chords of the sheet's chord lines, in reading order.
std::vector<SheetChord> sheetChords(const Lines &sheet);

// The notation most of the chords are written in; Italian when there are none.
NoteNaming sheetNaming(const std::vector<SheetChord> &chords);

// The key the chords are in, judged from which chords occur, how often, and the first and the
// last one; nothing when the sheet has no chord.
std::optional<MusicalKey> judgeKey(const std::vector<SheetChord> &chords);
std::optional<MusicalKey> judgeKey(const Lines &sheet);

// Flats for Fa, Sib, Mib, Lab, Reb majors and their relative minors, sharps for the others.
bool keyUsesFlats(MusicalKey key);

// "Sol maggiore", "Do# minore", "G major", "C# minor".
std::string keyName(MusicalKey key, NoteNaming naming);
// "Sol", "Mim", "G", "Em": the key as a chord name.
std::string keyChordName(MusicalKey key, NoteNaming naming);

// A key named as a chord is: "Fa", "Sib", "Bb", "Lam", "La-", "F#m". minor is set only when the
// name says it (a minor sign).
struct KeyRequest {
    int tonic = 0;
    std::optional<bool> minor;
};
std::optional<KeyRequest> parseKeyRequest(std::string_view text);

// Every chord moved from one key to the other by the nearer way (up to six semitones up, else
// down), then spelled as the new key is written.
SheetCommand keyChangeCommand(MusicalKey from, MusicalKey to);

// The twelve keys of a mode, from Do (C) upward.
std::vector<MusicalKey> keysOfMode(bool minor);

// The capo mark the sheet starts with: "Capotasto al 3° tasto", also "Capo 3", "Capo: 3",
// "Capotasto 3"; 0 when there is none.
struct CapoMark {
    int fret = 0;
    std::size_t line = 0; // where it stands
};
std::optional<CapoMark> findCapoMark(const Lines &sheet);
int capoFret(const Lines &sheet);

inline constexpr int MaxCapoFret = 9;

// "Capotasto al 3° tasto", the degree sign in UTF-8, or in cp1252 when utf8 is false.
std::string capoLineText(int fret, bool utf8 = true);
// The fret a line of its own names as a capo mark, or 0.
int capoFretOfLine(std::string_view line);

// The sheet rewritten for a capo on fret (0 removes it): chords moved by the difference from
// the capo it had, spelled as the key of the shapes is written, and the capo mark above the
// song as a pair of its own (an empty chord line over the mark), so every chord line keeps its
// place. utf8 says how the mark's degree sign is written.
void setCapo(Lines &sheet, int fret, bool utf8 = true);

} // namespace melvora
