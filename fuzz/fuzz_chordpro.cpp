// SPDX-License-Identifier: GPL-3.0-or-later
// ChordPro in and out: a song read, written and read again is the same sheet.

#include "fuzz/reference.h"

#include "files/chordpro.h"
#include "text/lines.h"

#include <cstdint>
#include <string_view>

using namespace melvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Lines input = splitLines(std::string_view(reinterpret_cast<const char *>(data), size));

    // The input as a ChordPro song, then as a sheet: once read, written and read again, each
    // stays as it is.
    const Lines sheet = chordProToSheet(input);
    FUZZ_CHECK(sheet.size() % 2 == 0, "a song becomes chord and lyric pairs");
    for (const Lines &read :
         {chordProToSheet(sheetToChordPro(sheet)), chordProToSheet(sheetToChordPro(input))}) {
        FUZZ_CHECK(chordProToSheet(sheetToChordPro(read)) == read,
                   "ChordPro read, written and read again is stable");
    }
    return 0;
}
