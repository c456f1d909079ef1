// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/autosave.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

// Each record goes through encodeAutosave and back through decodeAutosave, and the result must
// equal the record field by field.
TEST(Autosave, KeepsTheSheetItsFileAndFormat)
{
    // The records hold an empty path, a path with escape-like text and raw line breaks, both
    // format flags in both states, blank and empty lines, and an empty sheet.
    const AutosaveRecord records[] = {
        {"", {}, {"Re Mi", "", "Incolla qui"}},
        {"/home/a%20b/strange\nname\r.txt",
         {TextEncoding::Cp1252, LineEnd::CrLf, true, false},
         {"perché", "  ", ""}},
        {"/tmp/vuoto.txt", {TextEncoding::Utf8, LineEnd::Cr, false, true}, {}},
    };
    for (const AutosaveRecord &record : records) {
        // The trace names the failing record by its path, since the records are otherwise alike.
        SCOPED_TRACE(record.filePath);
        EXPECT_EQ(decodeAutosave(encodeAutosave(record)), record);
    }
}

// Text that encodeAutosave did not produce, or only part of its output, must decode to nothing.
TEST(Autosave, RefusesWhatItDidNotWrite)
{
    const std::string good = encodeAutosave({"/tmp/a.txt", {}, {"Re", "Gloria"}});
    EXPECT_FALSE(decodeAutosave("Re Mi\nAndate\n"));
    EXPECT_FALSE(decodeAutosave(""));
    // A copy cut short by a crash mid-write is no sheet to offer back.
    EXPECT_FALSE(decodeAutosave(good.substr(0, good.size() - 1)));
    // A cut far before the end, not only at the last byte, must be refused too.
    EXPECT_FALSE(decodeAutosave(good.substr(0, 25)));
}

} // namespace
