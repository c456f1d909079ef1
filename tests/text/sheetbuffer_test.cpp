// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sheetbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace melvora;

using melvora::SheetBuffer;
using melvora::TextPos;
using Kind = SheetBuffer::EditKind;
using Lines = SheetBuffer::Lines;

namespace {

SheetBuffer bufferOf(const std::string &text)
{
    SheetBuffer buffer;
    buffer.reset(SheetBuffer::blocksOf(text));
    return buffer;
}

// Types one character at the end of the given line, as a user at the keyboard.
void typeAt(SheetBuffer &buffer, int line, const std::string &text, Kind kind = Kind::Typing)
{
    const TextPos end{line, buffer.blockLength(line)};
    buffer.replace(end, end, text, kind, end, end);
}

} // namespace

TEST(SheetBuffer, BlocksOfEveryKindOfLineBreak)
{
    struct Case {
        const char *name;
        std::string text;
        Lines blocks;
    };
    const std::vector<Case> cases{
        {"empty text is one empty block", "", {""}},
        {"final break opens an empty block", "Do\n", {"Do", ""}},
        {"CR LF is one break", "Do\r\nla", {"Do", "la"}},
        {"lone CR", "Do\rla", {"Do", "la"}},
        {"CR CR LF is one break", "Do\r\r\nla", {"Do", "la"}},
        {"line and paragraph separators", "Do\u2028la\u2029Re", {"Do", "la", "Re"}},
        {"NUL is a character", std::string("D\0o", 3), {std::string("D\0o", 3)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetBuffer::blocksOf(c.text), c.blocks) << c.name;
}

TEST(SheetBuffer, PositionsCountUtf16Units)
{
    // "é" is one unit in two bytes, the G clef two units in four bytes.
    const SheetBuffer buffer = bufferOf("perch\u00e9\n\U0001D11E Do\nla");
    EXPECT_EQ(buffer.lineCount(), 3);
    EXPECT_EQ(buffer.positionOf({1, 0}), 7);
    EXPECT_EQ(buffer.positionOf({2, 0}), 13);
    EXPECT_EQ(buffer.posAt(12), (TextPos{1, 5}));
    EXPECT_EQ(buffer.posAt(13), (TextPos{2, 0}));
    EXPECT_EQ(buffer.posAt(99), (TextPos{2, 2}));
    EXPECT_EQ(buffer.textBetween({0, 5}, {1, 3}), "\u00e9\n\U0001D11E ");
}

TEST(SheetBuffer, PositionsFollowEditsOfOneLine)
{
    SheetBuffer buffer = bufferOf("Do\nla\nRe\nmi");
    EXPECT_EQ(buffer.positionOf({3, 0}), 9);
    buffer.replace({1, 1}, {1, 1}, "\u00e0\U0001D11E", Kind::Typing, {1, 1}, {1, 1});
    EXPECT_EQ(buffer.positionOf({2, 0}), 9);
    EXPECT_EQ(buffer.posAt(12), (TextPos{3, 0}));
    buffer.replace({1, 0}, {1, 5}, "", Kind::Erasing, {1, 5}, {1, 5});
    EXPECT_EQ(buffer.positionOf({3, 0}), 7);
}

TEST(SheetBuffer, ReplaceNeverSplitsACharacter)
{
    SheetBuffer buffer = bufferOf("a\U0001D11Eb");
    // Column 2 falls between the halves of the pair: the edit goes before the whole character.
    buffer.replace({0, 2}, {0, 2}, "x", Kind::Other, {}, {});
    EXPECT_EQ(buffer.text(), "ax\U0001D11Eb");
    buffer.replace({0, 2}, {0, 4}, "", Kind::Other, {}, {});
    EXPECT_EQ(buffer.text(), "axb");
}

TEST(SheetBuffer, UndoAndRedoRestoreTextAndCaret)
{
    SheetBuffer buffer = bufferOf("Do\nla");
    const TextPos caret{1, 2};
    const SheetBuffer::Change split =
        buffer.replace({0, 1}, {1, 1}, "o Re\nMi\nl", Kind::Other, caret, {0, 1});
    EXPECT_EQ(buffer.text(), "Do Re\nMi\nla");
    EXPECT_EQ(split.first, 0);
    EXPECT_EQ(split.removed, 2);
    EXPECT_EQ(split.added, 3);
    EXPECT_EQ(split.caret, (TextPos{2, 1}));
    SheetBuffer::Change change;
    ASSERT_TRUE(buffer.undo(change));
    EXPECT_EQ(buffer.text(), "Do\nla");
    EXPECT_EQ(change.caret, caret);
    EXPECT_EQ(change.anchor, (TextPos{0, 1}));
    EXPECT_FALSE(buffer.undo(change));
    ASSERT_TRUE(buffer.redo(change));
    EXPECT_EQ(buffer.text(), "Do Re\nMi\nla");
    EXPECT_EQ(change.caret, (TextPos{2, 1}));
    EXPECT_EQ(buffer.positionOf({2, 0}), 9);
}

TEST(SheetBuffer, TypingRunIsOneStepUntilItEnds)
{
    SheetBuffer buffer = bufferOf("Do");
    typeAt(buffer, 0, " R");
    typeAt(buffer, 0, "e");
    typeAt(buffer, 0, "", Kind::Typing);
    EXPECT_EQ(buffer.undoSteps(), 1);
    buffer.endTypingRun();
    typeAt(buffer, 0, "!");
    EXPECT_EQ(buffer.undoSteps(), 2);
    SheetBuffer::Change change;
    buffer.undo(change);
    buffer.undo(change);
    EXPECT_EQ(buffer.text(), "Do");
}

TEST(SheetBuffer, CommandOfAsManyLinesKeepsOnlyChangedLines)
{
    Lines sheet;
    for (int i = 0; i < 2000; ++i)
        sheet.push_back(i % 2 == 0 ? "Do        Re        Mi" : "la la la la la la la la la la");
    sheet.emplace_back();
    SheetBuffer buffer;
    buffer.reset(sheet);
    Lines up = sheet;
    up[10] = "Do#       Re#       Fa";
    up[20] = "Re        Mi        Fa#";
    const SheetBuffer::Change change = buffer.assign(up, {15, 3}, {15, 3});
    EXPECT_EQ(change.first, 10);
    EXPECT_EQ(change.removed, 11);
    EXPECT_EQ(change.added, 11);
    EXPECT_EQ(change.caret, (TextPos{15, 3}));
    EXPECT_EQ(buffer.blocks(), up);
    // Two lines and a step's bookkeeping, not two thousand lines.
    EXPECT_LT(buffer.historyBytes(), 1000u);
    SheetBuffer::Change undone;
    buffer.undo(undone);
    EXPECT_EQ(buffer.blocks(), sheet);
    buffer.redo(undone);
    EXPECT_EQ(buffer.blocks(), up);

    // A text of another length is one whole step.
    Lines shorter(up.begin(), up.begin() + 3);
    buffer.assign(shorter, {15, 3}, {15, 3});
    EXPECT_EQ(buffer.blocks(), shorter);
    buffer.undo(undone);
    EXPECT_EQ(buffer.blocks(), up);
    EXPECT_EQ(undone.caret, (TextPos{15, 3}));
}

TEST(SheetBuffer, HistoryStaysWithinItsBudget)
{
    Lines sheet(4000, std::string(40, 'x'));
    SheetBuffer buffer;
    buffer.reset(sheet);
    const std::size_t budget = 2 << 20;
    buffer.setHistoryBudget(budget);
    // Whole-sheet steps of about 300 KB each: the oldest go, the newest stay and undo right.
    for (int step = 0; step < 40; ++step) {
        sheet.push_back("step " + std::to_string(step));
        buffer.assign(sheet, {}, {});
        EXPECT_LE(buffer.historyBytes(), budget);
    }
    EXPECT_GT(buffer.undoSteps(), 1);
    EXPECT_LT(buffer.undoSteps(), 40);
    SheetBuffer::Change change;
    const int kept = buffer.undoSteps();
    for (int i = 0; i < kept; ++i)
        ASSERT_TRUE(buffer.undo(change));
    EXPECT_EQ(buffer.blockCount(), 4000 + 40 - kept);
    EXPECT_EQ(buffer.block(buffer.blockCount() - 1), "step " + std::to_string(39 - kept));

    // A step larger than the whole budget is still kept: the last command can be taken back.
    buffer.setHistoryBudget(1000);
    buffer.assign(Lines(5000, "y"), {}, {});
    EXPECT_EQ(buffer.undoSteps(), 1);
    ASSERT_TRUE(buffer.undo(change));
    EXPECT_EQ(buffer.blockCount(), 4000 + 40 - kept);
}

TEST(SheetBuffer, DefaultBudgetKeepsHundredsOfSmallSteps)
{
    SheetBuffer buffer = bufferOf("Do\nla");
    for (int i = 0; i < 500; ++i)
        typeAt(buffer, i % 2, "x", Kind::Other);
    EXPECT_EQ(buffer.undoSteps(), 500);
    Lines song(120, std::string(60, 'a'));
    for (int i = 0; i < 150; ++i) {
        song[0] = std::to_string(i);
        song.push_back("b");
        buffer.assign(song, {}, {});
    }
    EXPECT_EQ(buffer.undoSteps(), 650);

    // A hundred chord commands on a sheet of 40,000 lines, each rewriting every chord line.
    Lines sheet;
    for (int i = 0; i < 40000; ++i)
        sheet.push_back(i % 2 == 0 ? "Do      Sol/Si  Lam     Mi7" : "la la la la la");
    buffer.reset(sheet);
    for (int step = 0; step < 100; ++step) {
        for (std::size_t i = 0; i < sheet.size(); i += 2)
            sheet[i][0] = step % 2 == 0 ? 'D' : 'd';
        buffer.assign(sheet, {}, {});
    }
    EXPECT_EQ(buffer.undoSteps(), 100);
    SheetBuffer::Change change;
    for (int step = 0; step < 100; ++step)
        ASSERT_TRUE(buffer.undo(change));
    EXPECT_EQ(buffer.block(0), "Do      Sol/Si  Lam     Mi7");
}

TEST(SheetBuffer, WidestLineFollowsEditsBothWays)
{
    SheetBuffer buffer = bufferOf("Do Re Mi Fa\nla\n\tx");
    EXPECT_EQ(buffer.widestColumns(), 11);
    buffer.replace({0, 2}, {0, 11}, "", Kind::Erasing, {0, 11}, {0, 11});
    EXPECT_EQ(buffer.widestColumns(), 9); // the tab reaches column 8
    SheetBuffer::Change change;
    buffer.undo(change);
    EXPECT_EQ(buffer.widestColumns(), 11);
    buffer.assign({"Do", "la la la la la la", "x", ""}, {}, {});
    EXPECT_EQ(buffer.widestColumns(), 17);
    buffer.assign({"a"}, {}, {});
    EXPECT_EQ(buffer.widestColumns(), 1);
}

namespace {

// A pass as a chord command makes one: each line through a function of its text.
SheetBuffer::LineRewrite rewriteBy(std::string (*change)(const std::string &))
{
    return [change, text = std::string()](const std::string &line) mutable -> const std::string & {
        text = change(line);
        return text;
    };
}

std::string sharpened(const std::string &line)
{
    return line.starts_with("Do") ? "Do#" + line.substr(2) : line;
}

std::string flattened(const std::string &line)
{
    return line.starts_with("Do#") ? "Do" + line.substr(3) : line;
}

} // namespace

TEST(SheetBuffer, RewriteInPlaceKeepsOnlyChangedLines)
{
    Lines sheet;
    for (int i = 0; i < 2000; ++i)
        sheet.push_back(i % 2 == 0 ? (i % 20 == 0 ? "Do        Re" : "Mi        Fa") : "la la la");
    sheet.emplace_back();
    SheetBuffer buffer;
    buffer.reset(sheet);
    const int widest = buffer.widestColumns();
    buffer.beginRewrite({15, 30}, {14, 2});
    buffer.rewriteLines(0, 2, 2000, rewriteBy(sharpened));
    const SheetBuffer::Change change = buffer.endRewrite();
    EXPECT_EQ(change.first, 0);
    EXPECT_EQ(change.removed, 1981);
    EXPECT_EQ(change.added, 1981);
    ASSERT_EQ(change.rows.size(), 100u);
    EXPECT_EQ(change.rows[1], 20);
    // The caret keeps its line, within the line's new length; the selection goes.
    EXPECT_EQ(change.caret, (TextPos{15, 8}));
    EXPECT_EQ(change.anchor, change.caret);
    EXPECT_EQ(buffer.block(20), "Do#        Re");
    EXPECT_EQ(buffer.block(22), "Mi        Fa");
    EXPECT_EQ(buffer.widestColumns(), widest + 1);
    EXPECT_EQ(buffer.undoSteps(), 1);
    // A hundred short lines and a step's bookkeeping, not two thousand lines.
    EXPECT_LT(buffer.historyBytes(), 3000u);
    EXPECT_EQ(buffer.positionOf({2, 0}), 23);

    SheetBuffer::Change undone;
    ASSERT_TRUE(buffer.undo(undone));
    EXPECT_EQ(buffer.blocks(), sheet);
    EXPECT_EQ(undone.caret, (TextPos{15, 8}));
    EXPECT_EQ(undone.anchor, (TextPos{14, 2}));
    // Undo tells the same lines, so the editor and the placement check look only at them.
    EXPECT_EQ(undone.rows, change.rows);
    EXPECT_EQ(buffer.widestColumns(), widest);
    EXPECT_EQ(buffer.positionOf({2, 0}), 22);
    ASSERT_TRUE(buffer.redo(undone));
    EXPECT_EQ(buffer.block(0), "Do#        Re");
}

TEST(SheetBuffer, RewriteOfSeveralPassesIsOneStepOfTheLinesLeftChanged)
{
    SheetBuffer buffer = bufferOf("Do\nla\nRe\nmi\nDo#\nsol\n");
    const Lines before = buffer.blocks();
    buffer.beginRewrite({}, {});
    // "Do" up and back again is no change; "Do#" goes down, then stays.
    buffer.rewriteLines(0, 2, 6, rewriteBy(sharpened));
    buffer.rewriteLines(0, 2, 6, rewriteBy(flattened));
    buffer.rewriteLines(0, 2, 6, rewriteBy(flattened));
    const SheetBuffer::Change change = buffer.endRewrite();
    EXPECT_EQ(buffer.text(), "Do\nla\nRe\nmi\nDo\nsol\n");
    EXPECT_EQ(change.rows, std::vector<int>{4});
    EXPECT_EQ(change.first, 4);
    EXPECT_EQ(change.removed, 1);
    SheetBuffer::Change undone;
    ASSERT_TRUE(buffer.undo(undone));
    EXPECT_EQ(buffer.blocks(), before);

    // A pass that changes nothing is still a step, as a command that changed nothing is.
    buffer.beginRewrite({}, {});
    buffer.rewriteLines(1, 2, 6, rewriteBy(sharpened));
    EXPECT_TRUE(buffer.endRewrite().rows.empty());
    EXPECT_TRUE(buffer.canUndo());
    EXPECT_FALSE(buffer.canRedo());
}

TEST(SheetBuffer, CancelledRewritePutsEveryLineBack)
{
    SheetBuffer buffer = bufferOf("Do Re\nla\nDo\nmi\nSol\n");
    typeAt(buffer, 1, "!");
    const Lines before = buffer.blocks();
    const int widest = buffer.widestColumns();
    buffer.beginRewrite({}, {});
    buffer.rewriteLines(0, 2, 5, rewriteBy(sharpened));
    buffer.rewriteLines(0, 1, 5, [](const std::string &) -> const std::string & {
        static const std::string longer(50, 'x');
        return longer;
    });
    buffer.cancelRewrite();
    EXPECT_FALSE(buffer.isRewriting());
    EXPECT_EQ(buffer.blocks(), before);
    EXPECT_EQ(buffer.widestColumns(), widest);
    EXPECT_EQ(buffer.undoSteps(), 1);
    SheetBuffer::Change undone;
    ASSERT_TRUE(buffer.undo(undone));
    EXPECT_EQ(buffer.text(), "Do Re\nla\nDo\nmi\nSol\n");
}

TEST(SheetBuffer, StateStampFollowsTheHistory)
{
    SheetBuffer buffer = bufferOf("Do\nla");
    const auto saved = buffer.stateStamp();
    typeAt(buffer, 1, "a");
    const auto typed = buffer.stateStamp();
    EXPECT_NE(typed, saved);
    // More typing joins the step but is another text.
    typeAt(buffer, 1, "b");
    EXPECT_NE(buffer.stateStamp(), typed);
    SheetBuffer::Change change;
    buffer.undo(change);
    EXPECT_EQ(buffer.stateStamp(), saved);
    buffer.redo(change);
    EXPECT_NE(buffer.stateStamp(), saved);
    buffer.undo(change);
    // A history cleared keeps the text's stamp; a new text gets its own.
    buffer.clearHistory();
    EXPECT_EQ(buffer.stateStamp(), saved);
    buffer.reset(SheetBuffer::blocksOf("Do\nla"));
    EXPECT_NE(buffer.stateStamp(), saved);
    // Steps dropped for the budget leave the oldest text kept with its own stamp.
    SheetBuffer small = bufferOf("Do");
    small.setHistoryBudget(1);
    small.assign(SheetBuffer::blocksOf("Re\nmi"), {}, {});
    const auto first = small.stateStamp();
    small.assign(SheetBuffer::blocksOf("Fa\nsol\nla"), {}, {});
    small.undo(change);
    EXPECT_EQ(small.stateStamp(), first);
}
