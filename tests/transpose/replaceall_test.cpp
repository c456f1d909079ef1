// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/replaceall.h"
#include "text/lines.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

struct ReplaceCase {
    const char *name;
    std::string source, pattern, replacement, expected;
};

const ReplaceCase replaceCases[] = {
    {"non_overlapping_left_to_right", "aaa", "aa", "b", "ba"},
    {"match_needs_following_blank", "Do Do", "Do ", "Do#", "Do#Do"},
    {"case_sensitive", "do Do", "do", "Do", "Do Do"},
    {"upper_case_pattern_finds_nothing", "do Do", "DO", "x", "do Do"},
    {"empty_replacement_deletes", "xx xx", "xx", "", " "},
    {"replacement_not_searched_again", "aba", "a", "aa", "aabaa"},
    {"empty_pattern_returns_source", "Do", "", "x", "Do"},
    {"empty_source_stays_empty", "", "a", "b", ""},
    {"same_length_in_place", "La La", "La ", "La#", "La#La"},
    {"no_match_across_written_replacement", "aab", "ab", "a", "aa"},
    {"grows", "Do Re", "Do ", "Do#  ", "Do#  Re"},
    {"bytes_beyond_ascii_pass_through", "Sol\xc3\xa8 la", "la", "La", "Sol\xc3\xa8 La"},
};

TEST(ReplaceAll, Cases)
{
    for (const auto &c : replaceCases) {
        EXPECT_EQ(ReplaceAll(c.source, c.pattern, c.replacement), c.expected) << c.name;
        std::string text = c.source, scratch;
        const bool changed = replaceAllInPlace(text, c.pattern, c.replacement, scratch);
        EXPECT_EQ(text, c.expected) << c.name << " (in place)";
        EXPECT_EQ(changed, c.source.find(c.pattern) != std::string::npos && !c.pattern.empty())
            << c.name;
    }
}

struct SplitCase {
    const char *name;
    std::string text;
    Lines lines;
};

const SplitCase splitCases[] = {
    {"empty_text_has_no_lines", "", {}},         {"no_final_break", "A", {"A"}},
    {"final_break_opens_no_line", "A\n", {"A"}}, {"two_breaks_two_lines", "A\n\n", {"A", ""}},
    {"crlf", "A\r\nB\r\n", {"A", "B"}},          {"lone_break", "\n", {""}},
    {"blank_line_kept", "Do\n \n", {"Do", " "}},
};

TEST(SheetLines, SplitAndJoin)
{
    for (const auto &c : splitCases) {
        EXPECT_EQ(splitLines(c.text), c.lines) << c.name;
        EXPECT_EQ(splitLines(joinLines(c.lines)), c.lines) << c.name;
    }
}

} // namespace
