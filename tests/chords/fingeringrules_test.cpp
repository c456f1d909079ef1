// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/fingeringrules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace melvora;

namespace {

// One hand-checked fingering: a label for the trace, the table name it is read as, its frets from
// the low E string (-1 muted, 0 open), and the rules it must break.
struct RuleCase {
    const char *what;
    const char *name;
    Frets frets;
    // Listed in the order brokenRules reports them; left empty for a fingering that must pass.
    std::vector<Rule> broken;
};

// The rules guard hand-tuned lines of the table, so each must catch the fault it names.
const RuleCase ruleCases[] = {
    {"open A major", "LA", {-1, 0, 2, 2, 2, 0}, {}},
    {"fifth in the bass is still the chord", "LA", {0, 0, 2, 2, 2, 0}, {}},
    {"barre across the neck", "FA", {1, 3, 3, 2, 1, 1}, {}},
    {"plain fifth left out", "DO7", {-1, 3, 2, 3, 1, -1}, {}},
    {"root left out of a ninth", "DO9", {-1, -1, 2, 3, 3, 3}, {}},
    {"every string open", "MIm7/11", {0, 0, 0, 0, 0, 0}, {}},
    {"three strings for a power chord", "DO5", {-1, 3, 5, 5, -1, -1}, {}},
    {"added note sounds", "DO/SI", {-1, 2, 2, 0, 1, 0}, {}},
    {"F on the high E string of A major", "LA", {-1, 0, 2, 2, 2, 1}, {Rule::ForeignNote}},
    {"no third", "LA", {-1, 0, 2, 2, -1, 0}, {Rule::MissingNote}},
    {"fifth left out of a power chord",
     "LA5",
     {5, -1, 7, -1, -1, -1},
     {Rule::MissingNote, Rule::TooFewStrings}},
    {"altered fifth left out", "DO5+", {-1, 3, 2, -1, 1, -1}, {Rule::MissingNote}},
    {"root left out of a triad", "LA", {0, 4, 2, -1, 2, 0}, {Rule::MissingNote}},
    {"added note left out", "DO/SI", {-1, 3, 2, 0, 1, 0}, {Rule::MissingNote}},
    {"three strings for a triad", "LA", {-1, 0, 2, -1, 2, -1}, {Rule::TooFewStrings}},
    {"five frets apart", "LAm", {5, 7, 7, 5, 10, -1}, {Rule::Stretch}},
    {"four frets apart", "LA", {-1, 0, 2, 6, 2, 0}, {Rule::Stretch}},
    {"two muted strings inside", "FA5", {-1, 8, 10, -1, -1, 1}, {Rule::Stretch, Rule::MutedInside}},
    {"five separate fingers", "SOL", {3, 2, 5, 4, 3, 3}, {Rule::Fingers}},
    {"fret 16", "MI", {0, 2, 2, 1, 0, 16}, {Rule::FretRange}},
};

TEST(FingeringRules, CatchTheFaultTheyName)
{
    for (const RuleCase &c : ruleCases) {
        SCOPED_TRACE(c.what);
        const auto chord = parseChord(c.name);
        ASSERT_TRUE(chord);
        // The whole vector is compared, so a missing rule, an extra rule or a different order all
        // fail.
        EXPECT_EQ(brokenRules(*chord, c.frets), c.broken) << c.name << " " << toString(c.frets);
    }
}

// fingerRuns counts a finger for each run of strings pressed at one fret. The cases show that a
// muted string or a higher fret continues a run, while an open string or a lower pressed fret ends
// it.
TEST(FingeringRules, CountFingersByRunsOfStringsAtOneFret)
{
    struct {
        Frets frets;
        int runs;
    } const cases[] = {
        {{1, 3, 3, 2, 1, 1}, 3},  // a barre runs under higher frets
        {{-1, 3, 2, 0, 1, 0}, 3}, // open C
        {{3, 2, 0, 0, 0, 3}, 3},  // a lower fret between breaks the run
        {{-1, 1, 3, 1, 4, 1}, 3}, // barre at 1 held through the higher frets
        {{5, -1, 5, 5, 5, 5}, 1}, // a muted string does not break it
        {{1, 0, 1, 0, 1, 0}, 3},  // open strings do
        {{3, 2, 4, 1, 2, 1}, 5},  // five fingers
        {{0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fingerRuns(c.frets), c.runs) << toString(c.frets);
}

TEST(FingeringRules, ReadChordNames)
{
    // Pitches count from DO as 0, so DO# is 1. The tones hold the five pitch classes 1, 4, 5, 8
    // and 11, and "9+" stays together as the suffix.
    const auto sharpNinth = parseChord("DO#9+");
    ASSERT_TRUE(sharpNinth);
    EXPECT_EQ(sharpNinth->suffix, "9+");
    EXPECT_EQ(sharpNinth->tones, (std::set<int>{1, 4, 5, 8, 11}));
    // LAb after the slash becomes the added bass 8 and is not part of the suffix. The required set
    // holds SIb (10), the fourth MIb (3) and that bass, but not the fifth FA (5).
    const auto slash = parseChord("SIbsus4/LAb");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash->suffix, "sus4");
    EXPECT_EQ(slash->added, 8);
    EXPECT_EQ(slash->required, (std::set<int>{3, 8, 10}));
    // "SI9" after the slash is not a plain note, so the slash stays in the suffix and no bass is
    // added (-1).
    const auto slashInSuffix = parseChord("SOLbm7/SI9");
    ASSERT_TRUE(slashInSuffix);
    EXPECT_EQ(slashInSuffix->suffix, "m7/SI9");
    EXPECT_EQ(slashInSuffix->added, -1);
    // An unknown suffix and the German H are both refused.
    EXPECT_FALSE(parseChord("LAx"));
    EXPECT_FALSE(parseChord("H7"));
}

TEST(FingeringRules, SearchFindsTheKnownShapes)
{
    const auto chord = parseChord("LAm");
    ASSERT_TRUE(chord);
    const auto found = allFingerings(*chord, 3);
    // Four shapes that players use must be among the results, and every result must break no rule.
    for (const Frets &known : {Frets{0, 0, 2, 2, 1, 0}, Frets{5, 7, 7, 5, 5, 5},
                               Frets{-1, -1, 7, 9, 10, 8}, Frets{12, 12, 14, 14, 13, 12}})
        EXPECT_NE(std::find(found.begin(), found.end(), known), found.end()) << toString(known);
    for (const Frets &f : found)
        EXPECT_TRUE(brokenRules(*chord, f).empty()) << toString(f);
}

} // namespace
