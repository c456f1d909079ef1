// SPDX-License-Identifier: GPL-3.0-or-later
// "Allinea accordi e testo" and the chord-line judge on arbitrary sheets: align is done in one
// go, leaves nothing for the placement warning, and never touches a lyric.

#include "fuzz/reference.h"

#include "text/lines.h"
#include "transpose/align.h"
#include "transpose/chordline.h"
#include "transpose/placementcheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace melvora;

namespace {

bool isBlank(std::string_view line)
{
    return trimmed(line).empty();
}

struct Lyric {
    std::string text;
    bool lifted = false; // chords out of brackets, or left by them: they may stand either way
};

// Chords lifted out of brackets may themselves end with chords ("[*Rit.(do la-)]"), which align
// lifts again: each part may stand on a lyric position.
void addLifted(std::vector<Lyric> &lyrics, std::string text)
{
    InlineSplit split{{}, std::move(text)};
    for (int pass = 0; pass < 8 && lineShape(split.lyrics) == LineShape::Inline; ++pass) {
        split = splitInlineChords(split.lyrics);
        lyrics.push_back({std::move(split.chords), true});
    }
    lyrics.push_back({std::move(split.lyrics), true});
}

// The lyrics a sheet sings: its text lines, and the words of lines with chords inside them.
std::vector<Lyric> lyricsBefore(const Lines &sheet)
{
    const std::vector<LineKind> kinds = classifyLines(sheet);
    std::vector<Lyric> lyrics;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (lineShape(sheet[i]) == LineShape::Ambiguous) {
            // Note names take their part from their neighbours, which align may change.
            lyrics.push_back({sheet[i], true});
        } else if (kinds[i] == LineKind::Text) {
            lyrics.push_back({sheet[i]});
        } else if (kinds[i] == LineKind::Inline) {
            // Without its brackets, a line may end with chords after its words in turn.
            InlineSplit split{{}, sheet[i]};
            for (int pass = 0; pass < 8 && lineShape(split.lyrics) == LineShape::Inline; ++pass) {
                split = splitInlineChords(split.lyrics);
                addLifted(lyrics, std::move(split.chords));
            }
            // What is left may be chords too: "C G7 C[N.C.] F".
            const LineShape left = lineShape(split.lyrics);
            lyrics.push_back({std::move(split.lyrics),
                              left == LineShape::Chord || left == LineShape::Ambiguous});
        }
        if (!lyrics.empty() && isBlank(lyrics.back().text))
            lyrics.pop_back();
    }
    return lyrics;
}

// An aligned sheet sings on its lyric positions: every lyric of the sheet, and nothing else but
// what was lifted out of brackets.
bool sameLyrics(const Lines &aligned, const std::vector<Lyric> &before)
{
    std::size_t next = 0;
    for (std::size_t i = 1; i < aligned.size(); i += 2) {
        if (isBlank(aligned[i]))
            continue;
        while (next < before.size() && before[next].lifted && before[next].text != aligned[i])
            ++next;
        if (next == before.size() || before[next].text != aligned[i])
            return false;
        ++next;
    }
    while (next < before.size() && before[next].lifted)
        ++next;
    return next == before.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Lines sheet = splitLines(std::string_view(reinterpret_cast<const char *>(data), size));
    const Lines aligned = alignSheet(sheet);

    FUZZ_CHECK(firstMisplacedLine(aligned) == NoMisplacedLine,
               "an aligned sheet has no line out of place");
    PlacementCheck warning;
    FUZZ_CHECK(warning.firstMisplaced(aligned) == NoMisplacedLine,
               "the placement warning finds nothing after align");
    FUZZ_CHECK(alignSheet(aligned) == aligned, "align twice is align once");
    FUZZ_CHECK(sameLyrics(aligned, lyricsBefore(sheet)), "align never changes a lyric");
    return 0;
}
