// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>

namespace melvora::testsupport {

// Chords as sheets and players write them, with what a musician reads in each: the root and the
// bass as pitches above C (-1: no bass) and the notes above the root. Written out by hand, so
// that every reader of the program is held to the same answers.
struct ChordSpelling {
    const char *text;
    int root;
    std::initializer_list<int> notes;
    int bass = -1;
};

inline constexpr ChordSpelling chordSpellings[] = {
    // Plain major and minor, in both notations and every case a sheet uses.
    {"C", 0, {0, 4, 7}},
    {"Do", 0, {0, 4, 7}},
    {"DO", 0, {0, 4, 7}},
    {"do", 0, {0, 4, 7}},
    {"CM", 0, {0, 4, 7}},
    {"Cmaj", 0, {0, 4, 7}},
    {"Am", 9, {0, 3, 7}},
    {"A-", 9, {0, 3, 7}},
    {"Ami", 9, {0, 3, 7}},
    {"Amin", 9, {0, 3, 7}},
    {"Aminor", 9, {0, 3, 7}},
    {"Lam", 9, {0, 3, 7}},
    {"La-", 9, {0, 3, 7}},
    {"LAm", 9, {0, 3, 7}},
    {"Lamin", 9, {0, 3, 7}},
    // Sharps and flats, with their signs in ASCII and in Unicode.
    {"F#m", 6, {0, 3, 7}},
    {"Fa#-", 6, {0, 3, 7}},
    {"Bb", 10, {0, 4, 7}},
    {"Sib", 10, {0, 4, 7}},
    {"SIb", 10, {0, 4, 7}},
    {"B\xE2\x99\xAD", 10, {0, 4, 7}},
    {"C\xE2\x99\xAFm", 1, {0, 3, 7}},
    {"Solb7+", 6, {0, 4, 7, 11}},
    {"Dob", 11, {0, 4, 7}},
    {"Mi#", 5, {0, 4, 7}},
    // Sevenths.
    {"G7", 7, {0, 4, 7, 10}},
    {"Sol7", 7, {0, 4, 7, 10}},
    {"Cdom7", 0, {0, 4, 7, 10}},
    {"Cmaj7", 0, {0, 4, 7, 11}},
    {"CM7", 0, {0, 4, 7, 11}},
    {"C7M", 0, {0, 4, 7, 11}},
    {"C\xCE\x94", 0, {0, 4, 7, 11}},
    {"Do7+", 0, {0, 4, 7, 11}},
    {"Dm7", 2, {0, 3, 7, 10}},
    {"D-7", 2, {0, 3, 7, 10}},
    {"Dmi7", 2, {0, 3, 7, 10}},
    {"Re-7", 2, {0, 3, 7, 10}},
    {"Cm(maj7)", 0, {0, 3, 7, 11}},
    {"Cmi(maj7)", 0, {0, 3, 7, 11}},
    {"Dom7+", 0, {0, 3, 7, 11}},
    // Diminished and half-diminished.
    // A diminished chord is played as its seventh, as the fingering table plays it.
    {"Bdim", 11, {0, 3, 6, 9}},
    {"B\xC2\xB0", 11, {0, 3, 6, 9}},
    {"Bo7", 11, {0, 3, 6, 9}},
    {"Bdim7", 11, {0, 3, 6, 9}},
    {"F#o7", 6, {0, 3, 6, 9}},
    {"Bm7b5", 11, {0, 3, 6, 10}},
    {"B\xC3\xB8", 11, {0, 3, 6, 10}},
    {"Sim7/5-", 11, {0, 3, 6, 10}},
    {"F#m7(b5)", 6, {0, 3, 6, 10}},
    // Augmented, suspended, added notes, power chords.
    {"Caug", 0, {0, 4, 8}},
    {"C+", 0, {0, 4, 8}},
    {"Do5+", 0, {0, 4, 8}},
    {"Dsus4", 2, {0, 5, 7}},
    {"Dsus", 2, {0, 5, 7}},
    {"Re4", 2, {0, 5, 7}},
    {"Dsus2", 2, {0, 2, 7}},
    {"Cadd9", 0, {0, 2, 4, 7}},
    {"C2", 0, {0, 2, 4, 7}},
    {"Re(9)", 2, {0, 2, 4, 7}},
    {"E5", 4, {0, 7}},
    {"Cno3", 0, {0, 7}},
    {"Cunis", 0, {0}},
    {"G7sus4", 7, {0, 5, 7, 10}},
    {"Sol7/4", 7, {0, 5, 7, 10}},
    // Sixths and extensions, alterations in every way they are written.
    {"C6", 0, {0, 4, 7, 9}},
    {"Am6", 9, {0, 3, 7, 9}},
    {"C6/9", 0, {0, 2, 4, 7, 9}},
    {"C69", 0, {0, 2, 4, 7, 9}},
    {"G9", 7, {0, 2, 4, 7, 10}},
    {"Cdom9", 0, {0, 2, 4, 7, 10}},
    {"Cmaj9", 0, {0, 2, 4, 7, 11}},
    {"Am9", 9, {0, 2, 3, 7, 10}},
    {"G11", 7, {0, 2, 5, 7, 10}},
    {"G13", 7, {0, 2, 4, 7, 9, 10}},
    {"E7#9", 4, {0, 3, 4, 7, 10}},
    {"Mi9+", 4, {0, 3, 4, 7, 10}},
    {"E7b9", 4, {0, 1, 4, 7, 10}},
    {"C7.11+", 0, {0, 4, 6, 7, 10}},
    {"C7(#11)", 0, {0, 4, 6, 7, 10}},
    {"G13b9", 7, {0, 1, 4, 7, 9, 10}},
    {"G7(#9,b13)", 7, {0, 3, 4, 7, 8, 10}},
    {"C7b5", 0, {0, 4, 6, 10}},
    {"Do7/5+", 0, {0, 4, 8, 10}},
    {"G7alt", 7, {0, 1, 3, 4, 6, 8, 10}},
    // Slash chords: the bass after the last slash that a note name follows.
    {"D/F#", 2, {0, 4, 7}, 6},
    {"Re/Fa#", 2, {0, 4, 7}, 6},
    {"Do7/Mi", 0, {0, 4, 7, 10}, 4},
    {"Am7/G", 9, {0, 3, 7, 10}, 7},
    {"La-/Sol", 9, {0, 3, 7}, 7},
    {"Faug/G", 5, {0, 4, 8}, 7},
    {"Fadd9/A", 5, {0, 2, 4, 7}, 9},
};

// Words and typing that no reader may take for a chord.
inline constexpr const char *notChords[] = {
    "Dolce", "Sole",    "Solo", "Mia",  "Remi", "Amen", "Add", "Dim", "Ebb",   "Go",     "Dance",
    "Coda",  "Refrain", "Sol,", "Re(9", "Do/",  "Do/x", "H7",  "Hm",  "Abbey", "La-aj7", "",
};

} // namespace melvora::testsupport
