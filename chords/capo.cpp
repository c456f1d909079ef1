// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/capo.h"

#include "chords/agreement.h"

#include <algorithm>
#include <array>
#include <map>

namespace melvora {

namespace {

int shapePreference(MusicalKey key)
{
    static constexpr std::array<int, 5> majors = {0, 7, 2, 9, 4};
    static constexpr std::array<int, 3> minors = {9, 4, 2};
    if (key.minor) {
        const auto at = std::find(minors.begin(), minors.end(), key.tonic);
        return at == minors.end() ? 99 : int(at - minors.begin());
    }
    const auto at = std::find(majors.begin(), majors.end(), key.tonic);
    return at == majors.end() ? 99 : int(at - majors.begin());
}

// Open shapes, less half a chord for each fret above the fifth: a capo that high thins the
// sound and crowds the hand, so it wins only with clearly easier shapes.
int ease(const CapoChoice &choice)
{
    return 2 * choice.openChords - std::max(0, choice.fret - 5);
}

} // namespace

bool startsOpen(std::string_view chordName)
{
    const std::string_view name = agreementNameFor(chordName);
    if (name.empty())
        return false;
    const int index = findAgreement(name);
    if (index < 0)
        return false;
    const auto &frets = AgreementTable[std::size_t(index)].Frets;
    const bool low = std::all_of(frets.begin(), frets.end(), [](std::int8_t f) { return f <= 3; });
    const bool open = std::any_of(frets.begin(), frets.end(), [](std::int8_t f) { return f == 0; });
    return low && open;
}

std::string shapeName(const SheetChord &chord, int semitonesDown, MusicalKey shapes,
                      NoteNaming naming)
{
    const bool flats = keyUsesFlats(shapes);
    std::string name = noteName(chord.root - semitonesDown + 12, flats, naming) + chord.suffix;
    if (chord.bass >= 0)
        name += "/" + noteName(chord.bass - semitonesDown + 12, flats, naming);
    return name;
}

std::vector<CapoChoice> capoChoices(const Lines &sheet)
{
    const std::vector<SheetChord> all = sheetChords(sheet);
    const std::optional<MusicalKey> written = judgeKey(all);
    if (!written)
        return {};
    const NoteNaming naming = sheetNaming(all);
    const int oldFret = capoFret(sheet);
    const MusicalKey sounding{(written->tonic + oldFret) % 12, written->minor};

    // Each different chord once, as the sheet writes it.
    std::map<std::string, const SheetChord *> distinct;
    for (const SheetChord &chord : all)
        distinct.emplace(chord.text, &chord);

    std::vector<CapoChoice> choices;
    for (int fret = 0; fret <= MaxCapoFret; ++fret) {
        CapoChoice choice;
        choice.fret = fret;
        choice.sounding = sounding;
        choice.shapes = {(sounding.tonic - fret + 12) % 12, sounding.minor};
        choice.chords = int(distinct.size());
        const int down = (fret - oldFret + 12) % 12;
        for (const auto &[text, chord] : distinct) {
            SheetChord plain = *chord;
            const bool open = startsOpen(shapeName(plain, down, choice.shapes, naming));
            // A bass the table lacks is left to the player: the chord's own shape counts.
            plain.bass = -1;
            if (open ||
                (chord->bass >= 0 && startsOpen(shapeName(plain, down, choice.shapes, naming))))
                ++choice.openChords;
        }
        choices.push_back(choice);
    }
    std::stable_sort(choices.begin(), choices.end(), [](const CapoChoice &a, const CapoChoice &b) {
        if (ease(a) != ease(b))
            return ease(a) > ease(b);
        const int pa = shapePreference(a.shapes), pb = shapePreference(b.shapes);
        if (pa != pb)
            return pa < pb;
        return a.fret < b.fret;
    });
    return choices;
}

} // namespace melvora
