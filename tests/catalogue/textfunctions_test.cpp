// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/textfunctions.h"

#include <gtest/gtest.h>

#include <optional>

using namespace melvora;

namespace {

struct TextCase {
    const char *name;
    std::string text, marker, after, before;
};

const std::string longTail(300, 'y');

const TextCase textCases[] = {
    {"marker_in_the_middle", "Midi: 3.", "Midi: ", "3.", ""},
    {"first_occurrence", "a.b.c", ".", "b.c", "a"},
    {"marker_at_the_end", "abc.", ".", "", "abc"},
    {"marker_missing", "Midi 3", ".", "", "Midi 3"},
    {"case_sensitive", "MIDI: 3.", "Midi: ", "", "MIDI: 3."},
    {"empty_text", "", ".", "", ""},
    {"empty_marker_never_found", "abc", "", "", "abc"},
    {"title_entry_cut", "Ave [x] [Autore]", " [", "x] [Autore]", "Ave"},
    {"after_keeps_255_characters", "a:" + longTail, ":", std::string(255, 'y'), "a"},
    {"marker_beyond_255_still_found", std::string(400, 'x') + ". z", ".", " z",
     std::string(400, 'x')},
};

TEST(TextFunctions, AfterAndBefore)
{
    for (const auto &c : textCases) {
        EXPECT_EQ(TextAfter(c.text, c.marker), c.after) << c.name;
        EXPECT_EQ(TextBefore(c.text, c.marker), c.before) << c.name;
    }
}

struct IntegerCase {
    const char *name;
    std::string text;
    std::optional<std::int32_t> value; // nothing: invalid
};

const IntegerCase integerCases[] = {
    {"digits", "12", 12},
    {"leading_zeros", "007", 7},
    {"leading_spaces", "  3", 3},
    {"plus_sign", "+4", 4},
    {"minus_sign", "-4", -4},
    {"largest", "2147483647", 2147483647},
    {"smallest", "-2147483648", -2147483647 - 1},
    {"dollar_hex", "$1F", 31},
    {"x_hex", "x10", 16},
    {"zero_x_hex", "0X1a", 26},
    {"signed_hex", "-$10", -16},
    {"empty", "", std::nullopt},
    {"only_spaces", "  ", std::nullopt},
    {"trailing_blank", "3 ", std::nullopt},
    {"blank_after_sign", "- 3", std::nullopt},
    {"tab_is_not_a_space", "\t3", std::nullopt},
    {"sign_alone", "-", std::nullopt},
    {"two_signs", "--3", std::nullopt},
    {"decimal_point", "1.5", std::nullopt},
    {"hex_without_digits", "$", std::nullopt},
    {"zero_x_without_digits", "0x", std::nullopt},
    {"hex_letters_without_prefix", "1F", std::nullopt},
    {"above_range", "2147483648", std::nullopt},
    {"below_range", "-2147483649", std::nullopt},
    {"far_beyond_64_bits", "99999999999999999999999", std::nullopt},
    {"hex_above_range", "$80000000", std::nullopt},
};

TEST(TextFunctions, Integer)
{
    for (const auto &c : integerCases) {
        const Result<std::int32_t> value = toInteger(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.name;
        if (c.value) {
            EXPECT_EQ(*value, *c.value) << c.name;
            continue;
        }
        EXPECT_EQ(
            value.error(),
            (Error{ErrorKind::Malformed, "'" + c.text + "' is not a valid integer value", {}, 0}))
            << c.name;
    }
}

struct CountCase {
    const char *name;
    std::string line, label;
    std::optional<std::int32_t> value;
    std::string triedText; // the text an invalid line names in its message
};

const CountCase countCases[] = {
    {"no_period_needed", "Spartiti: 3", "Spartiti: ", 3, ""},
    {"text_after_period", "Spartiti: 12. (2 voci)", "Spartiti: ", 12, ""},
    {"label_anywhere", "Note. Spartiti: 4.", "Spartiti: ", 4, ""},
    {"no_blank_after_colon", "Spartiti:3.", "Spartiti: ", std::nullopt, ""},
    {"trailing_blank", "Spartiti: 3 .", "Spartiti: ", std::nullopt, "3 "},
    {"empty_number", "Spartiti: .", "Spartiti: ", std::nullopt, ""},
    {"other_label", "Midi: 3.", "Mp3: ", std::nullopt, ""},
    {"label_case", "midi: 3.", "Midi: ", std::nullopt, ""},
    {"two_spaces_after_colon", "Mp3:  2.", "Mp3: ", 2, ""},
    {"negative", "Karaoke: -1.", "Karaoke: ", -1, ""},
    {"decimal_part_cut_at_period", "Midi: 2.5", "Midi: ", 2, ""},
};

TEST(TextFunctions, CountValue)
{
    for (const auto &c : countCases) {
        const Result<std::int32_t> value = countValue(c.line, c.label);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.name;
        if (c.value) {
            EXPECT_EQ(*value, *c.value) << c.name;
            continue;
        }
        EXPECT_EQ(value.error().message, "'" + c.triedText + "' is not a valid integer value")
            << c.name;
    }
}

} // namespace
