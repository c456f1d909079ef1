// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/sheetcommands.h"

#include <gtest/gtest.h>

#include <set>

using namespace melvora;

namespace {

using enum ChordOperation;

TEST(SheetCommands, CompositeCommandsAreTheirPassesInOrder)
{
    struct Case {
        std::string_view name;
        std::vector<ChordOperation> passes;
    };
    const Case cases[] = {
        {"up", {SemitoneUp}},
        {"sharp-flat", {SharpToFlat}},
        {"tone-up", {SemitoneUp, SemitoneUp}},
        {"tone-down", {SemitoneDown, SemitoneDown}},
        {"tone-up-eng", {EnglishToItalian, SemitoneUp, SemitoneUp, ItalianToEnglish}},
        {"tone-down-eng", {EnglishToItalian, SemitoneDown, SemitoneDown, ItalianToEnglish}},
        {"align", {}},
        {"lyrics", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chordPasses(findSheetCommand(c.name)->command), c.passes) << c.name;
    EXPECT_EQ(chordPasses(stepSelectorCommand(Direction::Down, 3, true)),
              (std::vector{EnglishToItalian, SemitoneDown, SemitoneDown, SemitoneDown,
                           ItalianToEnglish}));
}

TEST(SheetCommands, NamesAndCaptionsAreUnique)
{
    std::set<std::string_view> names, captions;
    for (const auto &named : sheetCommands()) {
        EXPECT_TRUE(names.insert(named.name).second) << named.name;
        EXPECT_TRUE(captions.insert(named.caption).second) << named.caption;
    }
}

// A mistyped word must find nothing rather than fall through to another command.
TEST(SheetCommands, WordsFindTheirOwnRowOnly)
{
    for (const auto &named : sheetCommands()) {
        EXPECT_EQ(findSheetCommand(named.name), &named) << named.name;
        EXPECT_EQ(&namedSheetCommand(named.id), &named) << named.name;
    }
    for (std::string_view word : {"tone-upp", "", "UP", "up ", "Allinea accordi e testo"})
        EXPECT_EQ(findSheetCommand(word), nullptr) << word;
    EXPECT_EQ(commandCaption(CommandId::ToneDownEnglish), "- 1 TONO (ING)");
}

TEST(SheetCommands, LineCommands)
{
    struct Case {
        std::string_view name;
        Lines sheet;
        Lines expected;
    };
    const Case cases[] = {
        {"swap", {"Re", "Andate", "La", "per le"}, {"Andate", "Re", "per le", "La"}},
        {"swap", {"Re", "Andate", "La"}, {"Andate", "Re", "", "La"}},
        {"swap", {}, {}},
        {"drop-empty", {"Re", "", "Andate", "", ""}, {"Re", "Andate"}},
        {"drop-empty", {" ", ""}, {" "}},
        {"lyrics", {"Re", "Andate", "La", "per le", "Sol"}, {"Andate", "per le"}},
        {"lyrics", {"Re"}, {}},
    };
    for (const auto &c : cases) {
        Lines sheet = c.sheet;
        const SheetCommand &command = findSheetCommand(c.name)->command;
        runSheetCommand(sheet, command);
        EXPECT_EQ(sheet, c.expected) << c.name;
        EXPECT_FALSE(isChordCommand(command)) << c.name;
    }
}

} // namespace
