// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/placementcheck.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace melvora;

namespace {

// Builds a sheet that alternates a chord line on each even index with a lyric line on each odd
// one, so a fresh check finds nothing misplaced in it.
Lines fittingSheet(int lines)
{
    Lines sheet;
    for (int i = 0; i < lines; ++i)
        sheet.push_back(i % 2 == 0 ? "Do    Sol" : "Andate per le strade");
    return sheet;
}

// Edits as an editor makes them: lines typed into, split, joined, pasted and deleted; after
// each one the kept answer must be what a look at the whole sheet gives.
TEST(PlacementCheck, FollowsEditsAsAWholeLookWould)
{
    const char *const pieces[] = {"",      "Do    Sol", "Andate per le strade",
                                  "la mi", "RIT:",      "Re  La",
                                  "canta", "do re mi",  "[Re]Ah",
                                  " "};
    // A fixed seed makes every run the same, so the round and step printed on a failure point to
    // an edit sequence that can be replayed.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        Lines sheet = fittingSheet(12);
        PlacementCheck check;
        ASSERT_EQ(check.firstMisplaced(sheet), NoMisplacedLine);
        for (int step = 0; step < 30; ++step) {
            // The position runs from 0 to the size inclusive, so lines can also be added after the
            // last one.
            const std::size_t first = random() % (sheet.size() + 1);
            // Removal is clamped to the lines from first onward; with 12 lines and first at 12,
            // nothing is removed.
            const std::size_t removed = std::min<std::size_t>(random() % 3, sheet.size() - first);
            const std::size_t added = random() % 3;
            Lines replacement;
            for (std::size_t i = 0; i < added; ++i)
                replacement.push_back(pieces[random() % std::size(pieces)]);
            sheet.erase(sheet.begin() + static_cast<std::ptrdiff_t>(first),
                        sheet.begin() + static_cast<std::ptrdiff_t>(first + removed));
            sheet.insert(sheet.begin() + static_cast<std::ptrdiff_t>(first), replacement.begin(),
                         replacement.end());
            // The check hears only where the edit happened and how many lines went and came, and
            // only after the sheet already holds the edit.
            check.linesReplaced(first, removed, added);
            // Now and then two edits come before the next look.
            if (random() % 4 != 0) {
                ASSERT_EQ(check.firstMisplaced(sheet), firstMisplacedLine(sheet))
                    << "round " << round << " step " << step;
            }
        }
        // A closing look catches a mismatch left by a step whose look was skipped.
        ASSERT_EQ(check.firstMisplaced(sheet), firstMisplacedLine(sheet));
    }
}

// Chord commands rewrite lines where they stand and tell only which ones changed; typing and
// pasting go on around them.
TEST(PlacementCheck, FollowsLinesRewrittenInPlaceAsAWholeLookWould)
{
    const char *const pieces[] = {"Do    Sol", "Re  La", "la mi", "RIT:",    "canta", "do re mi",
                                  "[Re]Ah",    "",       " ",     "E la la", "Sol",   "Andate per"};
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        Lines sheet = fittingSheet(16);
        PlacementCheck check;
        ASSERT_EQ(check.firstMisplaced(sheet), NoMisplacedLine);
        for (int step = 0; step < 20; ++step) {
            // One step in three retypes a single line through linesReplaced; the line count stays
            // at 16, so the modulo never divides by zero.
            if (random() % 3 == 0) {
                const std::size_t at = random() % sheet.size();
                sheet[at] = pieces[random() % std::size(pieces)];
                check.linesReplaced(at, 1, 1);
            } else {
                std::vector<int> rows;
                // Rows start at 0 or 1, advance by 1 to 3 and skip about half, so the list is
                // ascending and may be empty.
                for (std::size_t i = random() % 2; i < sheet.size(); i += 1 + random() % 3) {
                    if (random() % 2 == 0)
                        continue;
                    sheet[i] = pieces[random() % std::size(pieces)];
                    rows.push_back(static_cast<int>(i));
                }
                check.linesRewritten(rows);
            }
            if (random() % 4 != 0) {
                ASSERT_EQ(check.firstMisplaced(sheet), firstMisplacedLine(sheet))
                    << "round " << round << " step " << step;
            }
        }
        ASSERT_EQ(check.firstMisplaced(sheet), firstMisplacedLine(sheet));
    }
}

TEST(PlacementCheck, ResetJudgesTheWholeSheetAgain)
{
    Lines sheet{"Do  Sol", "Andate"};
    PlacementCheck check;
    EXPECT_EQ(check.firstMisplaced(sheet), NoMisplacedLine);
    // The sheet is swapped without telling the check, so reset is needed; judged afresh, the text
    // on chord position 0 gives index 0.
    sheet = {"Titolo", "Do  Sol"};
    check.reset();
    EXPECT_EQ(check.firstMisplaced(sheet), 0U);
}

} // namespace
