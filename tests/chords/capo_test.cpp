// SPDX-License-Identifier: GPL-3.0-or-later
// The capo table: which frets put a song in open shapes; also the README's capo figure over the
// real sheets.
#include "chords/capo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

using namespace melvora;

// Each name in the first list must count as starting open and each in the second must not; a name
// the reader cannot read, such as "Xyz" or the empty string, counts as not open.
TEST(Capo, OpenShapesAreTheTablesFirstFingeringsLowOnTheNeck)
{
    for (std::string_view open : {"Do", "LAm", "Sol7", "Mi", "Re", "Em", "B7", "La7"})
        EXPECT_TRUE(startsOpen(open)) << open;
    for (std::string_view barre : {"Fa", "SIm", "Do#m", "Bb", "Fam", "Xyz", ""})
        EXPECT_FALSE(startsOpen(barre)) << barre;
}

TEST(Capo, SongInMibComesFirstInDoShapesOnTheThirdFret)
{
    const Lines song = {"Mib      Lab   Sib7  Mib", "Tu scendi dalle stelle",
                        "Dom      Fam   Sib7  Mib", "o re del cielo"};
    // One choice per fret from 0 to MaxCapoFret, with front() taken as the best. Mib, Lab, Sib7,
    // Dom and Fam are five distinct chords; three semitones down they read Do, Fa, Sol7, Lam and
    // Rem, so the best is fret 3, playing Do shapes that sound in Mib.
    const std::vector<CapoChoice> choices = capoChoices(song);
    ASSERT_EQ(choices.size(), std::size_t(MaxCapoFret + 1));
    EXPECT_EQ(choices.front().fret, 3);
    EXPECT_EQ(keyName(choices.front().shapes, NoteNaming::Italian), "Do maggiore");
    EXPECT_EQ(keyName(choices.front().sounding, NoteNaming::Italian), "Mib maggiore");
    EXPECT_EQ(choices.front().chords, 5);
    // Do, Sol7, Lam and Rem start open; Fa is a barre.
    EXPECT_EQ(choices.front().openChords, 4);
    // Fret 0 is the sheet as written and has no fixed place in the list, so it is looked up by
    // fret; none of the five flat chords starts open.
    const auto none = std::find_if(choices.begin(), choices.end(),
                                   [](const CapoChoice &c) { return c.fret == 0; });
    EXPECT_EQ(none->openChords, 0);
    // A capo already on the sheet: its chords are shapes, the song still sounds in Mib.
    Lines withCapo = song;
    // With a capo of 3 put on the copy, the best fret and the sounding key must come out as they
    // do for the bare sheet.
    setCapo(withCapo, 3);
    EXPECT_EQ(capoChoices(withCapo).front().fret, 3);
    EXPECT_EQ(keyName(capoChoices(withCapo).front().sounding, NoteNaming::Italian), "Mib maggiore");
    // Lines that hold no chord give no choices at all, rather than a list of empty ones.
    EXPECT_TRUE(capoChoices({"nessun accordo", "qui"}).empty());
}

TEST(Capo, ShapeNamesFollowTheShapesKey)
{
    SheetChord chord;
    chord.root = 3;
    chord.suffix = "7";
    chord.bass = 10;
    // Root 3 with bass 10: at fret 3 both move down three, to 0 and 7, named Do and Sol; at fret 1
    // they move to 2 and 9, named D and A; at fret 0 with key pitch 3 the English names come out
    // flat, Eb and Bb.
    EXPECT_EQ(shapeName(chord, 3, {0, false}, NoteNaming::Italian), "Do7/Sol");
    EXPECT_EQ(shapeName(chord, 1, {2, false}, NoteNaming::English), "D7/A");
    EXPECT_EQ(shapeName(chord, 0, {3, false}, NoteNaming::English), "Eb7/Bb");
}

TEST(Capo, RealSheetsOpenShapesBeforeAndAfterTheBestCapo)
{
    namespace fs = std::filesystem;
    int chords = 0, openBefore = 0, openAfter = 0;
    // Only .txt files are read, whole and in binary, so line endings reach splitLines as stored;
    // sheets with no chord are skipped and add nothing to the totals.
    for (const auto &entry : fs::directory_iterator(MELVORA_REALSHEETS_DIR)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::vector<CapoChoice> choices = capoChoices(splitLines(text.str()));
        if (choices.empty())
            continue;
        const auto asWritten = std::find_if(choices.begin(), choices.end(),
                                            [](const CapoChoice &c) { return c.fret == 0; });
        chords += choices.front().chords;
        openBefore += asWritten->openChords;
        openAfter += choices.front().openChords;
        // On each sheet the best capo may tie with the sheet as written but never have fewer open
        // shapes; across all sheets it must gain some.
        EXPECT_GE(choices.front().openChords, asWritten->openChords) << entry.path();
    }
    std::cout << "Open first shapes: " << openBefore << " of " << chords << " chords as written, "
              << openAfter << " with the best capo\n";
    EXPECT_GT(openAfter, openBefore);
}
