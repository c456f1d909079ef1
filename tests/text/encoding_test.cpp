// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

struct Utf8Case {
    const char *name;
    std::string text, utf8;
};

const Utf8Case utf8Cases[] = {
    {"ascii", "Salve Regina", "Salve Regina"},
    {"utf8_stays", "Perch\xc3\xa9 \xe2\x82\xac", "Perch\xc3\xa9 \xe2\x82\xac"},
    {"cp1252_latin", "Perch\xe9 Lod\xf2", "Perch\xc3\xa9 Lod\xc3\xb2"},
    {"cp1252_range_80_9f",
     "\x80 \x93"
     "Ave\x94 \x85",
     "\xe2\x82\xac \xe2\x80\x9c"
     "Ave\xe2\x80\x9d \xe2\x80\xa6"},
    {"cp1252_undefined_byte", "a\x81", "a\xc2\x81"},
    {"cp1252_that_looks_like_a_lead_byte", "\xc3 ", "\xc3\x83 "},
    {"overlong_is_not_utf8", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
    {"surrogate_is_not_utf8", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
    {"truncated_sequence", "Perch\xc3", "Perch\xc3\x83"},
    {"one_bad_byte_decodes_all_as_cp1252", "\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},
};

TEST(Encoding, ToUtf8)
{
    for (const auto &c : utf8Cases) {
        EXPECT_EQ(toUtf8(c.text), c.utf8) << c.name;
        EXPECT_TRUE(isValidUtf8(toUtf8(c.text))) << c.name;
    }
}

TEST(Encoding, ToCp1252)
{
    EXPECT_EQ(toCp1252("Perch\xc3\xa9 \xe2\x82\xac"), "Perch\xe9 \x80");
    EXPECT_EQ(toCp1252("Ave"), "Ave");
    EXPECT_EQ(toCp1252("\xe2\x86\x92"), std::nullopt) << "arrow has no cp1252 byte";
    EXPECT_EQ(toCp1252("Perch\xe9"), std::nullopt) << "not UTF-8";
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        EXPECT_EQ(toCp1252(toUtf8(one)), one) << "round trip of " << byte;
    }
}

struct CaseFoldCase {
    const char *name;
    std::string a, b;
    bool equal;
};

const CaseFoldCase caseFoldCases[] = {
    {"ascii", "Coro Esempio", "CORO esempio", true},
    {"different", "Coro", "Cori", false},
    {"prefix", "Coro", "Coro ", false},
    {"utf8_accent", "Niccol\xc3\xb2", "NICCOL\xc3\x92", true},
    {"cp1252_accent", "Niccol\xf2", "NICCOL\xd2", true},
    {"same_name_either_encoding", "Niccol\xf2", "niccol\xc3\xb2", true},
    {"accent_matters", "Niccolo", "Niccol\xc3\xb2", false},
    {"multiplication_sign_is_no_letter", "\xc3\x97", "\xc3\xb7", false},
};

TEST(Encoding, EqualIgnoringCase)
{
    for (const auto &c : caseFoldCases) {
        EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.name;
        EXPECT_EQ(equalIgnoringCase(c.b, c.a), c.equal) << c.name;
    }
}

} // namespace
