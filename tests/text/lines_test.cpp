// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheetio.h"
#include "tests/support/linebreakcases.h"
#include "text/lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace melvora;

namespace {

Lines expected(const LineBreakCase &c)
{
    return Lines(c.lines.begin(), c.lines.end());
}

TEST(LineBreaks, WholeTextSplits)
{
    for (const auto &c : lineBreakCases())
        EXPECT_EQ(splitLines(c.text), expected(c)) << c.name;
}

// A read block may end anywhere: inside a CR LF, a CR run or a separator.
TEST(LineBreaks, TextInPiecesSplitsTheSameAtEveryCut)
{
    for (const auto &c : lineBreakCases()) {
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            LineSplitter splitter;
            Lines lines;
            splitter.feed(c.text.substr(0, cut), lines);
            splitter.feed(c.text.substr(cut), lines);
            splitter.finish(lines);
            EXPECT_EQ(lines, expected(c)) << c.name << ", cut at " << cut;
        }
        LineSplitter bytewise;
        Lines lines;
        for (const char ch : c.text)
            bytewise.feed(std::string_view(&ch, 1), lines);
        bytewise.finish(lines);
        EXPECT_EQ(lines, expected(c)) << c.name << ", byte by byte";
    }
}

TEST(LineBreaks, FilesReadAsTheWindowPastes)
{
    const auto path = std::filesystem::temp_directory_path() / "melvora-linebreaks.txt";
    for (const auto &c : lineBreakCases()) {
        {
            std::ofstream out(path, std::ios::binary);
            out.write(c.text.data(), std::streamsize(c.text.size()));
        }
        const Result<Lines> lines = readSheet(path.string());
        // A file holding a NUL byte is no text file: refused, as the window refuses it.
        if (c.text.find('\0') != std::string_view::npos) {
            EXPECT_FALSE(lines) << c.name;
            continue;
        }
        ASSERT_TRUE(lines) << c.name;
        EXPECT_EQ(*lines, expected(c)) << c.name;
    }
    std::filesystem::remove(path);
}

TEST(LineBreaks, JoinedLinesSplitBack)
{
    const Lines sheet = {"Re  La", "", "perch\xE9", "Sol7"};
    EXPECT_EQ(splitLines(joinLines(sheet)), sheet);
    EXPECT_TRUE(endsWithLineBreak("a\r"));
    EXPECT_TRUE(endsWithLineBreak("a\xE2\x80\xA9"));
    EXPECT_FALSE(endsWithLineBreak("a\xE2\x80\x99"));
    EXPECT_FALSE(endsWithLineBreak(""));
}

// A line of megabytes arriving in pieces is searched once, not once per piece.
TEST(LineBreaks, LongLineInPieces)
{
    const std::string piece(1 << 16, 'x');
    LineSplitter splitter;
    Lines lines;
    for (int i = 0; i < 64; ++i)
        splitter.feed(piece, lines);
    splitter.feed("\r", lines);
    EXPECT_TRUE(lines.empty());
    splitter.feed("\nRe", lines);
    splitter.finish(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), piece.size() * 64);
    EXPECT_EQ(lines[1], "Re");
}

} // namespace
