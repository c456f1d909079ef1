// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace melvora;

namespace {

struct TokenCase {
    const char *text;
    int pitch;          // -1: not a chord name
    const char *suffix; // when a chord
    int bass;           // -1: none
};

const TokenCase tokenCases[] = {
    {"Do", 0, "", -1},
    {"DO", 0, "", -1},
    {"do", 0, "", -1},
    {"Sol", 7, "", -1},
    {"SOL#", 8, "", -1},
    {"sib", 10, "", -1},
    {"Solb7+", 6, "7+", -1},
    {"Fa#-", 6, "-", -1},
    {"LA-7", 9, "-7", -1},
    {"Lam7/5-", 9, "m7/5-", -1},
    {"Re(9)", 2, "(9)", -1},
    {"Mi4/9", 4, "4/9", -1},
    {"Dob", 11, "", -1},
    {"Mi#", 5, "", -1},
    {"Si#", 0, "", -1},
    {"Fab", 4, "", -1},
    {"Do7/Mi", 0, "7", 4},
    {"Re/Fa#", 2, "", 6},
    {"D/F#", 2, "", 6},
    {"Bb", 10, "", -1},
    {"F#m7(b5)", 6, "m7(b5)", -1},
    {"Cmaj7", 0, "maj7", -1},
    {"CMaj7", 0, "Maj7", -1},
    {"CM7", 0, "M7", -1},
    {"C6/9", 0, "6/9", -1},
    {"Asus4", 9, "sus4", -1},
    {"Gsus2", 7, "sus2", -1},
    {"Eadd9", 4, "add9", -1},
    {"Bdim", 11, "dim", -1},
    {"B\xC2\xB0", 11, "\xC2\xB0", -1},
    {"B\xC3\xB8", 11, "\xC3\xB8", -1},
    {"Caug", 0, "aug", -1},
    {"E5", 4, "5", -1},
    {"G13", 7, "13", -1},
    {"Ab7#9", 8, "7#9", -1},
    // Words that start like a note name.
    {"Dolce", -1, "", -1},
    {"Sole", -1, "", -1},
    {"Solo", -1, "", -1},
    {"Mia", -1, "", -1},
    {"Remi", -1, "", -1},
    {"Amen", -1, "", -1},
    {"Add", -1, "", -1},
    {"Dim", -1, "", -1},
    {"Ebb", -1, "", -1},
    {"a", -1, "", -1},
    {"Sol,", -1, "", -1},
    {"Re(9", -1, "", -1},
    {"Do/", -1, "", -1},
    {"Do/x", -1, "", -1},
    {"", -1, "", -1},
};

TEST(ChordToken, NamesRootSuffixAndBass)
{
    for (const TokenCase &c : tokenCases) {
        SCOPED_TRACE(c.text);
        const std::optional<ChordToken> chord = parseChordToken(c.text);
        if (c.pitch < 0) {
            EXPECT_FALSE(chord.has_value());
            continue;
        }
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->root.pitch(), c.pitch);
        EXPECT_EQ(std::string(chord->suffix), c.suffix);
        EXPECT_EQ(chord->bass ? chord->bass->pitch() : -1, c.bass);
    }
}

TEST(ChordToken, TellsNamingAndCase)
{
    const struct {
        const char *text;
        NoteNaming naming;
        NameCase nameCase;
    } cases[] = {
        {"Do", NoteNaming::Italian, NameCase::Capitalised},
        {"SOL", NoteNaming::Italian, NameCase::Upper},
        {"la", NoteNaming::Italian, NameCase::Lower},
        {"sOL", NoteNaming::Italian, NameCase::Mixed},
        {"D", NoteNaming::English, NameCase::Upper},
        {"Fm", NoteNaming::English, NameCase::Upper},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ChordToken> chord = parseChordToken(c.text);
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->root.naming, c.naming);
        EXPECT_EQ(chord->root.nameCase, c.nameCase);
    }
}

TEST(ChordToken, NoteNameAtStartIgnoresTheRest)
{
    const std::optional<NoteName> note = parseNoteName("La#mx");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->length, 3U);
    EXPECT_EQ(note->pitch(), 10);
    EXPECT_FALSE(parseNoteName("Hm").has_value());
}

// A name typed by hand: lower-case English letters and "SIB" only when asked for, and a capital
// B after one letter is still the note B.
TEST(ChordToken, LooseReadingOfTypedNames)
{
    struct Case {
        const char *text;
        NoteReading reading;
        int pitch; // -1: no note
        std::size_t length;
    };
    constexpr NoteReading loose{.lowerEnglish = true, .capitalFlat = true};
    const Case cases[] = {
        {"a", {}, -1, 0},    {"a", loose, 9, 1},    {"bb7", loose, 10, 2}, {"f#m", loose, 6, 2},
        {"SIB", {}, 11, 2},  {"SIB", loose, 10, 3}, {"ReB", loose, 1, 3},  {"AB", loose, 9, 1},
        {"do", loose, 0, 2}, {"h", loose, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<NoteName> note = parseNoteName(c.text, c.reading);
        ASSERT_EQ(note.has_value(), c.pitch >= 0);
        if (!note)
            continue;
        EXPECT_EQ(note->pitch(), c.pitch);
        EXPECT_EQ(note->length, c.length);
    }
}

} // namespace
