// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"
#include "transpose/replaceall.h"

#include <gtest/gtest.h>

#include <random>

using namespace melvora;

namespace {

// Skipping steps must never change the result, also where a step writes what a later one finds.
TEST(RunChain, SameAsEveryStepInTurn)
{
    using enum ChordOperation;
    const ChordOperation ops[] = {SemitoneUp,  SemitoneDown, EnglishToItalian, ItalianToEnglish,
                                  MinorToDash, DashToMinor,  FlatToSharp,      SharpToFlat};
    static const char *const pieces[] = {
        "Do",  "Re",  "Mi", "Fa", "Sol", "La", "Si", "do",   "SOL",  "la", "A", "B",
        "C",   "D",   "E",  "F",  "G",   "#",  "b",  "m",    "-",    "7",  "+", "/",
        "dim", "maj", " ",  "  ", "   ", "xx", "YY", "sus4", "\xe8", "\t"};
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k)
            line += pieces[random() % std::size(pieces)];
        line += " YY";
        for (ChordOperation op : ops) {
            std::string expected = line;
            for (const Step &step : chainFor(op))
                expected = ReplaceAll(expected, step.pattern, step.replacement);
            std::string actual = line;
            runChain(actual, chainFor(op));
            ASSERT_EQ(actual, expected)
                << "line \"" << line << "\", operation " << static_cast<int>(op);
        }
    }
}

} // namespace
