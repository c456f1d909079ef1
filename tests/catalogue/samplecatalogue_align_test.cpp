// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"
#include "tests/support/resultof.h"
#include "transpose/align.h"
#include "transpose/chordline.h"
#include "transpose/sheetcommands.h"

#include <gtest/gtest.h>

using namespace melvora;
using namespace melvora::testsupport;

namespace {

// MELVORA_SAMPLE_DATA_DIR ends in a slash, so the catalogue name is appended directly.
const std::string cataloguePath = std::string(MELVORA_SAMPLE_DATA_DIR) + "crd.txt";

// Every song of the sample catalogue, as "COPIA IL TESTO" puts it on the sheet, already fits:
// aligning it, or the result of any chord command on it, changes nothing.
TEST(SampleCatalogue, SongsAndTheirTranspositionsAreAlreadyAligned)
{
    using Kind = SheetCommand::Kind;
    // A mix of semitone shifts, a notation change, minor-sign changes and accidental changes. Each
    // one is run on its own fresh copy of the sheet.
    const SheetCommand commands[] = {
        {Kind::Pass, ChordOperation::SemitoneUp},       {Kind::Pass, ChordOperation::SemitoneDown},
        {Kind::Semitones, {}, Direction::Up, 2},        {Kind::Semitones, {}, Direction::Down, 7},
        {Kind::Pass, ChordOperation::ItalianToEnglish}, {Kind::EnglishRoute, {}, Direction::Up, 2},
        {Kind::Pass, ChordOperation::MinorToDash},      {Kind::Pass, ChordOperation::DashToMinor},
        {Kind::Pass, ChordOperation::FlatToSharp},      {Kind::Pass, ChordOperation::SharpToFlat},
    };
    // The assertion keeps the loop from passing on an empty list.
    const ListScanResult all = valueOf(listScan(cataloguePath));
    ASSERT_FALSE(all.titleEntries.empty());
    for (const std::string &entry : all.titleEntries) {
        SCOPED_TRACE(entry);
        // titleKey turns the listed entry into the key the title lookup expects, and the view's
        // author and text then build the sheet.
        const SongView view = valueOf(titleLookup(cataloguePath, titleKey(entry)));
        const Lines sheet = songSheet(entry, view.author, view.text);
        // NoMisplacedLine means no line of the sheet is out of place.
        EXPECT_EQ(firstMisplacedLine(sheet), NoMisplacedLine);
        EXPECT_EQ(alignSheet(sheet), sheet);
        EXPECT_EQ(alignSheet(view.text), view.text);
        for (const SheetCommand &command : commands) {
            Lines result = sheet;
            // runSheetCommand changes result in place. Realigning the outcome must still change
            // nothing.
            runSheetCommand(result, command);
            EXPECT_EQ(alignSheet(result), result);
        }
    }
}

} // namespace
