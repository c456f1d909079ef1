// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/keyreport.h"

#include "chords/capo.h"
#include "transpose/key.h"

#include <string>

namespace melvora {

namespace {

// Pads with spaces up to width; longer text is returned as it is, pushing the following columns
// right, so "10" at width 6 becomes "10" followed by four spaces.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

// The key is judged from the written chords, then raised by the capo fret to name what sounds: a
// written tonic of 10 with capo 3 gives (10 + 3) % 12 = 1, and the mode is kept.
std::optional<Lines> keyReport(const Lines &sheet, bool english)
{
    const std::vector<SheetChord> chords = sheetChords(sheet);
    const std::optional<MusicalKey> written = judgeKey(chords);
    if (!written)
        return std::nullopt;
    // The sheet's own naming is kept unless English is asked for.
    const NoteNaming naming = english ? NoteNaming::English : sheetNaming(chords);
    const int fret = capoFret(sheet);
    const MusicalKey sounding{(written->tonic + fret) % 12, written->minor};
    std::string line = keyName(sounding, naming);
    // Without a capo mark only the key's name is written; with one, the written key follows as the
    // shapes played.
    if (fret > 0) {
        line += english ? " (capo " + std::to_string(fret) + ", shapes of " +
                              keyName(*written, naming) + ")"
                        : " (capotasto " + std::to_string(fret) + ", forme di " +
                              keyName(*written, naming) + ")";
    }
    return Lines{line};
}

// No capo choices gives nothing; otherwise the sounding key taken from the first choice and a
// header come first, then one row per choice.
std::optional<Lines> capoReport(const Lines &sheet, bool english)
{
    const std::vector<CapoChoice> choices = capoChoices(sheet);
    if (choices.empty())
        return std::nullopt;
    const NoteNaming naming = english ? NoteNaming::English : sheetNaming(sheetChords(sheet));
    Lines report{keyName(choices.front().sounding, naming),
                 english ? "capo  shapes          open chords"
                         : "capo  forme           accordi aperti"};
    for (const CapoChoice &choice : choices) {
        // Columns: the fret padded to 6, the key of the shapes padded to 16, then open chords
        // against all chords, as "3 of 8".
        report.push_back(padded(std::to_string(choice.fret), 6) +
                         padded(keyName(choice.shapes, naming), 16) +
                         std::to_string(choice.openChords) + (english ? " of " : " su ") +
                         std::to_string(choice.chords));
    }
    return report;
}

} // namespace melvora
