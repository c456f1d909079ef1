// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"
#include "chords/chordshapes.h"

#include <gtest/gtest.h>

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
    for (const char *written : {"LAm", "Do/Si", "CM7", "Re2"}) {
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

TEST(ChordShapes, TellsAChordWithoutFingeringsFromNoChord)
{
    EXPECT_EQ(chordShapesFor("C13b9").found, ChordShapes::Found::NotInTable);
    EXPECT_EQ(chordShapesFor("Do7/Xyz").found, ChordShapes::Found::NoChord);
    EXPECT_EQ(chordShapesFor("ciao").found, ChordShapes::Found::NoChord);
    EXPECT_EQ(chordShapesFor("").found, ChordShapes::Found::NoChord);
}

} // namespace
