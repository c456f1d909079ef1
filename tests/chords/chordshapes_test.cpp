// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"
#include "chords/chordshapes.h"
#include "text/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace melvora;

namespace {

TEST(ChordShapes, ChordsBeyondTheTableFollowItsRules)
{
    struct Case {
        const char *written;
        const char *name;
        Frets first;
        int bass; // lowest sounding pitch of every fingering
    };
    const Case cases[] = {
        {"Sol/Si", "SOL/SI", {-1, 2, 0, 0, 0, 3}, 11},
        {"Fa/Do", "FA/DO", {-1, 3, 3, 2, 1, 1}, 0},
        {"Do/Mi", "DO/MI", {0, 3, 2, 0, 1, 0}, 4},
        {"Mi7/Sol#", "MI7/LAb", {4, 2, 0, 1, 0, 0}, 8},
        {"Em/G", "MIm/SOL", {3, 2, 2, 0, 0, 0}, 7},
        {"Cadd9", "DOadd9", {-1, 3, 0, 0, 1, 0}, 0},
        {"Sol(9)", "SOLadd9", {3, 0, 0, 2, 0, 3}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        const ChordShapes shapes = chordShapesFor(c.written);
        ASSERT_EQ(shapes.found, ChordShapes::Found::Shapes);
        EXPECT_EQ(shapes.name, c.name);
        EXPECT_TRUE(shapes.derived());
        EXPECT_EQ(toString(shapes.fingerings.front().frets), toString(c.first));
        const auto chord = parseChord(shapes.name);
        ASSERT_TRUE(chord);
        for (const ChordFingering &f : shapes.fingerings) {
            EXPECT_EQ(f.tableIndex, -1);
            EXPECT_TRUE(brokenRules(*chord, f.frets, 4).empty()) << toString(f.frets);
            EXPECT_EQ(soundingNotes(f.frets).front(), c.bass) << toString(f.frets);
        }
    }
}

TEST(ChordShapes, TableChordsKeepTheTablesFingerings)
{
    for (const char *written : {"LAm", "Do/Si", "CM7", "Resus2"}) {
        const ChordShapes shapes = chordShapesFor(written);
        const std::string_view name = agreementNameFor(written);
        ASSERT_FALSE(name.empty()) << written;
        EXPECT_EQ(shapes.name, name);
        EXPECT_FALSE(shapes.derived());
        int index = findAgreement(name);
        for (const ChordFingering &f : shapes.fingerings) {
            EXPECT_EQ(f.tableIndex, index) << written;
            index = nextAgreement(index);
        }
        EXPECT_EQ(index, -1) << written;
    }
}

// A sheet's A/D is A over a D bass, but the table's "/" only adds a note, and the table's 13 has
// no third: read from a sheet, such a chord starts with a fingering that sounds it, then the
// table's own follow in their order.
TEST(SoundingShapes, SlashAndThirteenChordsStartAsTheSheetMeansThem)
{
    int slashFixed = 0;
    int thirteenFixed = 0;
    for (std::string_view name : agreementNames()) {
        const auto chord = parseChord(name);
        ASSERT_TRUE(chord) << name;
        const bool slash = chord->added >= 0;
        const bool thirteen = chord->suffix == "13";
        const ChordShapes table = chordShapesFor(name);
        const ChordShapes sounding = soundingShapesFor(name);
        ASSERT_FALSE(sounding.fingerings.empty()) << name;
        const Frets &first = sounding.fingerings.front().frets;
        if (!slash && !thirteen) {
            EXPECT_EQ(toString(first), toString(table.fingerings.front().frets)) << name;
            continue;
        }
        EXPECT_TRUE(soundsAsWritten(*chord, first)) << name << " " << toString(first);
        EXPECT_LE(stretch(first), 4) << name;
        if (slash) {
            EXPECT_EQ(soundingNotes(first).front(), chord->added) << name;
        }
        if (thirteen) {
            EXPECT_TRUE(std::ranges::count(soundingNotes(first), (chord->root + 4) % 12)) << name;
        }
        if (first != table.fingerings.front().frets)
            ++(slash ? slashFixed : thirteenFixed);
        // Then the table's own, in order, without the one that came first.
        std::vector<int> rest;
        for (std::size_t i = 1; i < sounding.fingerings.size(); ++i)
            rest.push_back(sounding.fingerings[i].tableIndex);
        std::vector<int> own;
        for (const ChordFingering &f : table.fingerings) {
            if (f.tableIndex != sounding.fingerings.front().tableIndex)
                own.push_back(f.tableIndex);
        }
        EXPECT_EQ(rest, own) << name;
        EXPECT_EQ(sounding.derived(), sounding.fingerings.front().tableIndex < 0) << name;
    }
    std::cout << slashFixed << " slash chords and " << thirteenFixed
              << " 13 chords start with a fingering of their own\n";
    EXPECT_EQ(slashFixed, 57);
    EXPECT_EQ(thirteenFixed, 17);
}

TEST(SoundingShapes, AsPlayersWriteThem)
{
    struct Case {
        const char *written;
        Frets first;
        bool derived;
    };
    const Case cases[] = {
        {"A/D", {-1, -1, 0, 2, 2, 0}, true},   // D lowest, A major above it
        {"Em/A", {-1, 0, 2, 0, 0, 0}, true},   // the open A string, not the low E at 5
        {"Sol13", {3, 0, 3, 0, 0, 0}, true},   // G, B for the third, E and F above
        {"La13", {-1, 0, 2, 0, 2, 2}, true},   // A, E, G, C#, F#
        {"Do/Si", {-1, 2, 2, 0, 1, 0}, false}, // the table's first has its B lowest
        {"Do", {0, 3, 2, 0, 1, 0}, false},     // a plain chord keeps the table's first
        {"Sol/Si", {-1, 2, 0, 0, 0, 3}, true}, // beyond the table, as before
    };
    for (const Case &c : cases) {
        const ChordShapes shapes = soundingShapesFor(c.written);
        ASSERT_FALSE(shapes.fingerings.empty()) << c.written;
        EXPECT_EQ(toString(shapes.fingerings.front().frets), toString(c.first)) << c.written;
        EXPECT_EQ(shapes.derived(), c.derived) << c.written;
    }
}

TEST(ChordShapes, TellsAChordWithoutFingeringsFromNoChord)
{
    // Every note of an altered dominant cannot sound on six strings within the hand's reach.
    EXPECT_EQ(chordShapesFor("C7alt").found, ChordShapes::Found::NotInTable);
    // A kind beyond the table's names is worked out from the notes the reader read.
    EXPECT_EQ(chordShapesFor("C13b9").found, ChordShapes::Found::Shapes);
    EXPECT_EQ(chordShapesFor("Do7/Xyz").found, ChordShapes::Found::NoChord);
    EXPECT_EQ(chordShapesFor("ciao").found, ChordShapes::Found::NoChord);
    EXPECT_EQ(chordShapesFor("").found, ChordShapes::Found::NoChord);
}

} // namespace

#include "tests/support/chordspellings.h"
#include "transpose/legend.h"
#include "transpose/sheetcommands.h"

namespace {

// The diagram reads the chords the transposer moves: each spelling finds a name the chord
// reader reads as the same chord, and a first fingering that plays only its notes.
TEST(ChordShapes, TheDiagramReadsEverySpellingAsTheTransposerDoes)
{
    for (const auto &c : testsupport::chordSpellings) {
        SCOPED_TRACE(c.text);
        const ChordShapes shapes = soundingShapesFor(c.text);
        const std::optional<ChordToken> written = parseChordToken(c.text);
        ASSERT_TRUE(written.has_value());
        if (shapes.found != ChordShapes::Found::Shapes) {
            // A chord no hand can play within the rules: the diagram says so by name.
            EXPECT_EQ(shapes.found, ChordShapes::Found::NotInTable);
            continue;
        }
        const std::optional<ChordToken> shown = parseChordToken(shapes.name);
        if (shown) {
            EXPECT_EQ(shown->root.pitch(), c.root) << shapes.name;
        }
        EXPECT_TRUE(soundsChord(shapes.fingerings.front().frets, *written))
            << shapes.name << " " << toString(shapes.fingerings.front().frets);
    }
}

TEST(ChordShapes, LegendsTakeTheTablesFingeringOfTheNewChord)
{
    useTableFingeringsInLegends();
    Lines sheet{"C x32010   G 320003   D#dim: xx1212", "testo"};
    runSheetCommand(sheet, sheetCommand(CommandId::ToneUp));
    EXPECT_EQ(sheet.front(), "D x00232   A x02220   Fdim:  120101");
    EXPECT_EQ(staleLegend(sheet.front()), "");
    setFingeringSource(nullptr);
}

} // namespace
