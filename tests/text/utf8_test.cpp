// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

// Each case names itself so that a failing expectation reports which byte sequence broke, and
// valid is what isValidUtf8 must answer.
TEST(Utf8, ValidationTable)
{
    struct Case {
        const char *name;
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "Re La", true},
        {"accented", "perch\xC3\xA9", true},
        {"three bytes", "\xE2\x80\x99", true},
        {"four bytes", "\xF0\x9F\x8E\xB8", true},
        {"cp1252 letter", "perch\xE9", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut sequence", "\xE2\x80", false},
        {"lone continuation", "\x80", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
}

TEST(Utf8, DecodeAndEncodeRoundTrip)
{
    // One code point for each encoded length, from one byte up to four.
    for (const char32_t c : {U'A', U'\u00E9', U'\u2028', U'\U0001F3B8'}) {
        std::string s;
        appendUtf8(s, c);
        std::size_t at = 0;
        char32_t back = 0;
        ASSERT_TRUE(decodeUtf8(s, at, back));
        EXPECT_EQ(back, c);
        // at must land exactly on s.size(), so decodeUtf8 consumes every byte appendUtf8 wrote and
        // nothing beyond.
        EXPECT_EQ(at, s.size());
    }
}

TEST(Utf8, LengthsAndColumns)
{
    EXPECT_EQ(utf16Length("Re\xC3\xA9"), 3u);
    // A code point above U+FFFF counts as two UTF-16 units, while "Re\xC3\xA9" counts 3 because
    // the two-byte é is one unit.
    EXPECT_EQ(utf16Length("\xF0\x9F\x8E\xB8"), 2u);
    // The two-byte é takes one column: 5 for "perch" plus 1.
    EXPECT_EQ(columnCount("perch\xC3\xA9"), 6u);
    // Not UTF-8: every byte is a character.
    EXPECT_EQ(columnCount("perch\xE9"), 6u);
    // "Re" fills two columns, the tab moves on to column 8 and "La" ends at 10; with "12345678\t"
    // below, a tab already at column 8 goes to 16, so stops fall every eight columns.
    EXPECT_EQ(columnCount("Re\tLa"), 10u);
    EXPECT_EQ(columnCount("\xC3\xA9\t"), 8u);
    EXPECT_EQ(columnCount("12345678\t"), 16u);
}

} // namespace
