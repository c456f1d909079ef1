// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/sheetstream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace melvora;

namespace {

Lines realSheets()
{
    Lines all;
    for (const auto &entry : std::filesystem::directory_iterator(MELVORA_REALSHEETS_DIR)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (std::string &line : splitLines(text.str()))
            all.push_back(std::move(line));
    }
    return all;
}

// Sheets whose ends hold what the pairing and the trims act on: empty lines, single blanks,
// blanks and the end marker's letters, at both parities, after sheets long enough to be passed
// on in parts.
std::vector<Lines> sheets()
{
    const Lines corpus = realSheets();
    std::vector<Lines> out = {{}, {"Do"}, {" "}, {"", ""}, {"Re", "Andate", "", " ", ""}};
    std::mt19937 random(7);
    const std::vector<std::string> tails = {"", " ", "  ", "YY", "Y Y", "Sol", "\t", "la la"};
    auto sheetOf = [&](std::size_t length) {
        Lines sheet(corpus.begin(),
                    corpus.begin() + std::ptrdiff_t(std::min(length, corpus.size())));
        while (sheet.size() < length)
            sheet.push_back(corpus[sheet.size() % corpus.size()]);
        return sheet;
    };
    for (const std::size_t length : {5u, 1500u, 3001u}) {
        for (int variant = 0; variant < 6; ++variant) {
            Lines sheet = sheetOf(length);
            const int extra = variant * 5 + int(random() % 4);
            for (int i = 0; i < extra; ++i)
                sheet.push_back(tails[random() % tails.size()]);
            out.push_back(std::move(sheet));
        }
    }
    // Every way the last part passed on can fall against a tail the trims eat up entirely.
    for (std::size_t length = 1000; length < 1100; ++length) {
        Lines sheet = sheetOf(length);
        for (int i = 0; i < 40; ++i)
            sheet.push_back(i % 2 ? " " : "");
        out.push_back(std::move(sheet));
    }
    return out;
}

TEST(SheetStream, LinesComeOutAsTheWholeSheetGivesThem)
{
    using Kind = SheetCommand::Kind;
    const std::vector<std::vector<SheetCommand>> runs = {
        {sheetCommand(CommandId::Up)},
        {sheetCommand(CommandId::ToneDownEnglish)},
        {{Kind::Semitones, {}, Direction::Up, 10}},
        {sheetCommand(CommandId::MinorToDash), sheetCommand(CommandId::FlatToSharp),
         sheetCommand(CommandId::Down)},
    };
    for (const Lines &sheet : sheets()) {
        for (const auto &commands : runs) {
            ASSERT_TRUE(SheetStream::canStream(commands));
            Lines whole = sheet;
            for (const SheetCommand &command : commands)
                runSheetCommand(whole, command);
            SheetStream stream(commands);
            Lines streamed;
            for (const std::string &line : sheet)
                stream.push(line, streamed);
            stream.finish(streamed);
            ASSERT_EQ(streamed, whole)
                << sheet.size() << " lines, " << commands.size() << " commands";
            EXPECT_EQ(stream.firstMisplaced(), firstMisplacedLine(sheet)) << sheet.size();
        }
    }
}

TEST(SheetStream, HoldsOnlyTheEnd)
{
    const std::vector<SheetCommand> commands = {sheetCommand(CommandId::Up)};
    SheetStream stream(commands);
    Lines out;
    for (int i = 0; i < 10000; ++i)
        stream.push(i % 2 ? "Andate per le strade" : "Re      La", out);
    EXPECT_GT(out.size(), 8000u);
    EXPECT_FALSE(SheetStream::canStream(
        std::vector{sheetCommand(CommandId::Align), sheetCommand(CommandId::Up)}));
}

} // namespace
