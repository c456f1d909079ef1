// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/sheetcommands.h"

#include "tests/support/dotblanks.h"
#include "tests/support/wholeline.h"

#include <gtest/gtest.h>

#include <string>

using namespace melvora;

namespace {

using testsupport::blanks;

// English and Italian names in every case, which no pass of the route may touch.
const std::string lyric = "A la Do re MI Sol B C# Eb m - YY";

std::string route(std::string_view chordLine, Direction direction, int steps)
{
    Lines sheet{blanks(chordLine), lyric};
    englishRoute(sheet, direction, steps);
    EXPECT_EQ(sheet.size(), 2u) << chordLine;
    EXPECT_EQ(sheet.back(), lyric) << chordLine;
    return sheet.front();
}

// The names as the route's chains make them of the whole line; where the columns change that, the
// lines the command leaves with every chord back on its column.
struct RouteCase {
    const char *name;
    const char *chordLine;
    const char *toneUp;   // "+ 1 TONO (ING)"
    const char *toneDown; // "- 1 TONO (ING)"
    const char *sheetUp = nullptr;
    const char *sheetDown = nullptr;
};

std::string wholeLineRoute(std::string_view chordLine, Direction direction, int steps)
{
    std::string line = blanks(chordLine);
    for (ChordOperation op : chordPasses(
             {SheetCommand::Kind::EnglishRoute, ChordOperation::SemitoneUp, direction, steps}))
        line = testsupport::wholeLineChain(op, line);
    return line;
}

const RouteCase toneCases[] = {
    {"minor_seventh", "Am7", "Bm7", "Gm7"},
    {"sharp_minor", "F#m", "G#m", "Em"},
    {"sharp_minor_seventh", "C#m7", "D#m7", "Bm7"},
    {"seventh", "E7", "F#7", "D7"},
    {"diminished", "Bdim", "C#dim", "Adim"},
    {"major_seventh", "Cmaj7", "Dmaj7", "A#maj7"},
    {"slash_chord_columns", "G·······D/F#····Em", "A·······E/G#····F#m", "F·······C/E·····Dm"},
    {"four_chords", "C·······G·······Am······F", "D······A·······Bm·······G··",
     "A#·····F········Gm······D#", "D·······A·······Bm······G", "A#······F·······Gm······D#"},
    {"flat_comes_back_sharp", "Bb", "C·", "G#", "C", "G#"},
    {"d_flat", "Db", "D#", "B·", "D#", "B"},
    {"single_blank_widens", "A·B", "B···C#·", "G···A··", "B·C#", "G·A"},
    {"sus_suffix", "Dsus4", "Esus4", "Csus4"},
    {"german_h", "H7", "H7", "H7"},
    {"small_letters", "am", "am", "am"},
    {"c_flat_is_b", "Cb", "C#", "A·", "C#", "A"},
    {"min_suffix", "Amin", "Bmin", "Gmin"},
    {"g_before_small_a", "Gaug", "Aaug", "Faug"},
    {"english_word", "Dance", "Dance", "Dance"},
    {"italian_syllable_in_word", "Refrain", "Dfrain", "Dfrain", "Refrain", "Refrain"},
};

TEST(EnglishRoute, OneTone)
{
    for (const auto &c : toneCases) {
        EXPECT_EQ(wholeLineRoute(c.chordLine, Direction::Up, 2), blanks(c.toneUp)) << c.name;
        EXPECT_EQ(wholeLineRoute(c.chordLine, Direction::Down, 2), blanks(c.toneDown)) << c.name;
        EXPECT_EQ(route(c.chordLine, Direction::Up, 2), blanks(c.sheetUp ? c.sheetUp : c.toneUp))
            << c.name << " up";
        EXPECT_EQ(route(c.chordLine, Direction::Down, 2),
                  blanks(c.sheetDown ? c.sheetDown : c.toneDown))
            << c.name << " down";
    }
}

struct StepsCase {
    const char *name;
    const char *chordLine;
    const char *expected;
};

// Three tones up and three down give the paste back, the first sharp spelling aside.
TEST(EnglishRoute, ToneUpThenToneDown)
{
    const StepsCase cases[] = {
        {"minor_seventh_back", "Am7", "Am7"},
        {"slash_chord_line_back", "G·······D/F#····Em", "G·······D/F#····Em"},
        {"flat_back_as_sharp", "Bb", "A#"},
        {"no_blanks_added", "C·······G·······Am······F", "C·······G·······Am······F"},
        {"hymn_line", "D·····A/C#····Bm7···G·······Em7/A", "D·····A/C#····Bm7···G·······Em7/A"},
    };
    for (const auto &c : cases) {
        Lines sheet{blanks(c.chordLine), lyric};
        for (int i = 0; i < 3; ++i)
            englishRoute(sheet, Direction::Up, 2);
        for (int i = 0; i < 3; ++i)
            englishRoute(sheet, Direction::Down, 2);
        EXPECT_EQ(sheet, (Lines{blanks(c.expected), lyric})) << c.name;
    }
}

TEST(EnglishRoute, ItalianLineComesOutInEnglish)
{
    EXPECT_EQ(route("Lam7····Re", Direction::Up, 2), blanks("Bm7·····E"));
}

struct SelectorCase {
    const char *item;
    int count; // 0: not an item, nothing happens
};

TEST(StepSelector, ExactItemsOnly)
{
    const SelectorCase cases[] = {
        {"2 toni", 4},       {"3 toni", 6},     {"4 toni", 8},     {"5 toni", 10},
        {"2 semitoni", 2},   {"3 semitoni", 3}, {"4 semitoni", 4}, {"5 semitoni", 5},
        {"6 semitoni", 6},   {"7 semitoni", 7}, {"8 semitoni", 8}, {"9 semitoni", 9},
        {"10 semitoni", 10}, {"", 0},           {"2 Toni", 0},     {"2 toni ", 0},
        {" 2 toni", 0},      {"4 ton", 0},      {"1 semitono", 0}, {"11 semitoni", 0},
        {"6 toni", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stepSelectorCount(c.item).value_or(0), c.count) << '"' << c.item << '"';
}

TEST(StepSelector, EnglishNotationUp)
{
    const struct {
        const char *item;
        const char *chordLine;
        const char *expected;
    } cases[] = {
        {"2 semitoni", "C·······Am", "D·······Bm"},
        {"3 toni", "C", "F#"},
    };
    for (const auto &c : cases) {
        const int steps = stepSelectorCount(c.item).value_or(0);
        EXPECT_EQ(route(c.chordLine, Direction::Up, steps), blanks(c.expected)) << c.item;
    }
}

} // namespace
