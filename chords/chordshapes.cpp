// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/chordshapes.h"

#include "chords/agreement.h"
#include "transpose/chordtoken.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace melvora {

namespace {

// As many as a table name has at most, give or take.
constexpr std::size_t maxDerived = 6;

std::vector<ChordFingering> tableFingerings(std::string_view name)
{
    std::vector<ChordFingering> found;
    for (int i = findAgreement(name); i >= 0; i = nextAgreement(i))
        found.push_back({AgreementTable[std::size_t(i)].Frets, i});
    return found;
}

bool sameFrets(const std::vector<ChordFingering> &list, const Frets &frets)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const ChordFingering &f) { return f.frets == frets; });
}

// Per place on the neck the fullest fingering with the wanted note lowest, easiest to hold and
// ringing most open strings; the places from the nut up.
std::vector<ChordFingering> bestByPlace(const std::vector<Frets> &candidates, int bass)
{
    const auto rank = [](const Frets &f) {
        const auto sounding = std::count_if(f.begin(), f.end(), [](int x) { return x >= 0; });
        const auto open = std::count(f.begin(), f.end(), std::int8_t{0});
        return std::make_tuple(sounding, -fingerRuns(f), open, -stretch(f));
    };
    std::map<int, Frets> best;
    for (const Frets &f : candidates) {
        const std::vector<int> notes = soundingNotes(f);
        if (notes.empty() || notes.front() != bass)
            continue;
        const int place = placeKey(f).first;
        const auto held = best.find(place);
        if (held == best.end() || rank(f) > rank(held->second))
            best[place] = f;
    }
    std::vector<ChordFingering> chosen;
    for (const auto &[place, frets] : best) {
        if (chosen.size() == maxDerived)
            break;
        chosen.push_back({frets, -1});
    }
    return chosen;
}

// The neck searched within three frets, or four where three give nothing, as the table allows.
std::vector<ChordFingering> searched(const Chord &chord, int bass)
{
    for (int reach : {3, 4}) {
        std::vector<ChordFingering> found = bestByPlace(allFingerings(chord, reach), bass);
        if (!found.empty())
            return found;
    }
    return {};
}

// The shape with its bass on the lowest string that can take it within the rules, the strings
// below it silent.
std::optional<Frets> withBass(const Frets &shape, const Chord &slash)
{
    for (int string = 0; string + slash.minStrings <= 6; ++string) {
        std::optional<Frets> best;
        for (int fret = 0; fret <= 15; ++fret) {
            if (stringPitch(string, fret) != slash.added)
                continue;
            Frets voiced = shape;
            std::fill(voiced.begin(), voiced.begin() + string, std::int8_t{-1});
            voiced[std::size_t(string)] = static_cast<std::int8_t>(fret);
            if (brokenRules(slash, voiced).empty() && (!best || stretch(voiced) < stretch(*best)))
                best = voiced;
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

// The chord without its bass: the table's, else worked out; its name and fingerings.
std::pair<std::string, std::vector<ChordFingering>> plainChord(const TableSpelling &spelling)
{
    if (const std::string_view name = agreementNameFor(spelling); !name.empty())
        return {std::string(name), tableFingerings(name)};
    for (const std::string &suffix : spelling.suffixes) {
        const std::string name = spelling.root + suffix;
        if (const std::optional<Chord> chord = parseChord(name))
            return {name, searched(*chord, chord->root)};
    }
    return {};
}

} // namespace

ChordShapes chordShapesFor(std::string_view text)
{
    ChordShapes shapes;
    const std::optional<TableSpelling> spelling = tableSpellingFor(text);
    if (!spelling)
        return shapes;
    if (const std::string_view name = agreementNameFor(*spelling); !name.empty()) {
        shapes.name = name;
        shapes.fingerings = tableFingerings(name);
    } else {
        TableSpelling chordAlone = *spelling;
        chordAlone.bass.clear();
        auto [chordName, fingerings] = plainChord(chordAlone);
        const std::optional<Chord> slash =
            spelling->bass.empty() ? std::nullopt : parseChord(chordName + spelling->bass);
        if (slash) {
            shapes.name = chordName + spelling->bass;
            for (const ChordFingering &f : fingerings) {
                const std::optional<Frets> voiced = withBass(f.frets, *slash);
                if (voiced && !sameFrets(shapes.fingerings, *voiced))
                    shapes.fingerings.push_back({*voiced, -1});
            }
            if (shapes.fingerings.empty())
                shapes.fingerings = searched(*slash, slash->added);
        } else if (spelling->bass.empty()) {
            shapes.name = std::move(chordName);
            shapes.fingerings = std::move(fingerings);
        }
    }
    if (!shapes.fingerings.empty())
        shapes.found = ChordShapes::Found::Shapes;
    else if (parseChordToken(text))
        shapes.found = ChordShapes::Found::NotInTable;
    return shapes;
}

} // namespace melvora
