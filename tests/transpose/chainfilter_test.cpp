// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"
#include "transpose/replaceall.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace melvora;

namespace {

// Skipping steps or remembering pieces must never change the result, also where a step writes
// what a later one finds or takes the blank between two chords.
TEST(RunChain, SameAsEveryStepInTurn)
{
    using enum ChordOperation;
    // All eight operations, each checked on every random line.
    const ChordOperation ops[] = {SemitoneUp,  SemitoneDown, EnglishToItalian, ItalianToEnglish,
                                  MinorToDash, DashToMinor,  FlatToSharp,      SharpToFlat};
    // Pieces are glued together without separators, so lines mix note names, suffixes, stray
    // letters, a byte that is not UTF-8, tabs and runs of one to three blanks, which reach steps
    // whose pattern takes the gap between two chords.
    static const char *const pieces[] = {
        "Do",  "Re",  "Mi", "Fa", "Sol", "La", "Si", "do",   "SOL",  "la", "A", "B",
        "C",   "D",   "E",  "F",  "G",   "#",  "b",  "m",    "-",    "7",  "+", "/",
        "dim", "maj", " ",  "  ", "   ", "xx", "YY", "sus4", "\xe8", "\t"};
    // One runner per operation, kept for all 20000 lines so that what it remembers from earlier
    // lines is in play on later ones.
    std::vector<std::unique_ptr<ChainRunner>> runners;
    for (ChordOperation op : ops)
        runners.push_back(std::make_unique<ChainRunner>(chainFor(op)));
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k)
            line += pieces[random() % std::size(pieces)];
        line += " YY";
        // o indexes both ops and runners, whose order matches because runners was filled from ops
        // in order.
        for (std::size_t o = 0; o < std::size(ops); ++o) {
            const ChordOperation op = ops[o];
            std::string expected = line;
            // The reference result is each step applied to the whole line in turn with ReplaceAll,
            // the step order chainFor gives.
            for (const Step &step : chainFor(op))
                expected = ReplaceAll(expected, step.pattern, step.replacement);
            std::string actual = line;
            runChain(actual, chainFor(op));
            ASSERT_EQ(actual, expected)
                << "line \"" << line << "\", operation " << static_cast<int>(op);
            // The same line run through the long-lived runner must match the plain chain as well.
            std::string remembered = line;
            runners[o]->run(remembered);
            ASSERT_EQ(remembered, expected)
                << "remembered, line \"" << line << "\", operation " << static_cast<int>(op);
        }
    }
}

// A sheet of endless different words must not grow the memo without end, nor get other results.
TEST(RunChain, MemoStaysBounded)
{
    // A single runner reused for every line, so its memo only grows unless it is bounded.
    ChainRunner runner(semitoneUpChain());
    for (std::size_t n = 0; n < 3 * ChainRunner::MemoLimit; ++n) {
        // "La0", "La1" and so on, a new word on each line, so every line brings pieces not seen
        // before.
        const std::string word = "La" + std::to_string(n);
        std::string line = word + " Do7 " + word + std::string(40, 'x') + " Sol YY";
        std::string expected = line;
        for (const Step &step : semitoneUpChain())
            expected = ReplaceAll(expected, step.pattern, step.replacement);
        runner.run(line);
        ASSERT_EQ(line, expected);
        // Even after three times MemoLimit distinct lines the count of remembered pieces stays at
        // or below the limit.
        ASSERT_LE(runner.remembered(), ChainRunner::MemoLimit);
    }
}

} // namespace
