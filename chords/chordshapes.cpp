// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/chordshapes.h"

#include "chords/agreement.h"
#include "transpose/chord.h"
#include "transpose/legend.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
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
    // A kind the table has no name for ("Cadd9", "Cunis", "C7#5#9"): its notes as the reader
    // read them, named by its kind where the reader names it.
    if (spelling.tones) {
        const ChordKind *kind = kindOf(*spelling.tones);
        const std::string suffix = kind ? std::string(kind->name) : spelling.suffix;
        const std::string name = spelling.root + suffix;
        const Chord chord =
            parseChord(name).value_or(chordOfTones(spelling.rootPitch, *spelling.tones, suffix));
        return {name, searched(chord, chord.root)};
    }
    return {};
}

// Lower is better: what a guitarist looks for in a shape, as the table's generator scores it.
double handScore(const Chord &chord, const Frets &frets)
{
    const std::vector<int> notes = soundingNotes(frets);
    const std::set<int> present(notes.begin(), notes.end());
    const auto first = std::find_if(frets.begin(), frets.end(), [](int f) { return f >= 0; });
    const auto [low, high] = placeKey(frets);
    const auto opens = std::count(frets.begin(), frets.end(), std::int8_t{0});
    double score = 0.15 * double(first - frets.begin()) + double(6 - notes.size());
    score += 0.35 * (high - low) + 0.3 * fingerRuns(frets) + 0.15 * low;
    // Open strings ring well beside a hand near the nut and badly beside one up the neck.
    score += high >= 4 ? double(opens) : -0.3 * double(std::min<long>(2, opens));
    if (const int fifth = (chord.root + 7) % 12;
        chord.tones.contains(fifth) && !present.contains(fifth))
        score += 0.5;
    if (!present.contains(chord.root))
        score += 1.5;
    return score;
}

// The shape with the bass put on whichever string lets the hand play it best, the strings below
// it silent: A/D takes the open D string (x x 0 2 2 0) rather than the A string's fifth fret.
std::optional<Frets> withBassBest(const Frets &shape, const Chord &slash)
{
    std::optional<Frets> best;
    double bestScore = 0;
    for (int string = 0; string + slash.minStrings <= 6; ++string) {
        for (int fret = 0; fret <= 15; ++fret) {
            if (stringPitch(string, fret) != slash.added)
                continue;
            Frets voiced = shape;
            std::fill(voiced.begin(), voiced.begin() + string, std::int8_t{-1});
            voiced[std::size_t(string)] = static_cast<std::int8_t>(fret);
            if (!brokenRules(slash, voiced).empty())
                continue;
            const double score = handScore(slash, voiced);
            if (!best || score < bestScore) {
                best = voiced;
                bestScore = score;
            }
        }
    }
    return best;
}

// A fingering that sounds the chord as a sheet means it: the plain chord's shapes with the bass
// put lowest, else the best the rules allow on the neck; nothing when they allow none.
std::optional<ChordFingering> soundingFingering(const std::string &name, const Chord &chord)
{
    const Chord sounding = soundingChord(chord);
    if (sounding.added >= 0) {
        TableSpelling plain;
        plain.root = rootOf(name);
        plain.suffixes = {sounding.suffix};
        for (const ChordFingering &f : plainChord(plain).second) {
            const std::optional<Frets> voiced = withBassBest(f.frets, sounding);
            if (voiced && soundsAsWritten(chord, *voiced))
                return ChordFingering{*voiced, -1};
        }
    }
    const int bass = soundingBass(sounding);
    for (int reach : {3, 4}) {
        std::optional<Frets> best;
        double bestScore = 0;
        for (const Frets &f : allFingerings(sounding, reach)) {
            if (soundingNotes(f).front() != bass || !soundsAsWritten(chord, f))
                continue;
            const double score = handScore(sounding, f);
            if (!best || score < bestScore) {
                best = f;
                bestScore = score;
            }
        }
        if (best)
            return ChordFingering{*best, -1};
    }
    return std::nullopt;
}

} // namespace

ChordShapes soundingShapesFor(std::string_view text)
{
    ChordShapes shapes = chordShapesFor(text);
    if (shapes.fingerings.empty())
        return shapes;
    const std::optional<Chord> chord = parseChord(shapes.name);
    if (!chord || soundsAsWritten(*chord, shapes.fingerings.front().frets))
        return shapes;
    std::optional<ChordFingering> first = soundingFingering(shapes.name, *chord);
    if (!first)
        return shapes;
    // The table's own fingering when it is one of them: then it is no longer derived.
    const auto same =
        std::find_if(shapes.fingerings.begin(), shapes.fingerings.end(),
                     [&](const ChordFingering &f) { return f.frets == first->frets; });
    if (same != shapes.fingerings.end()) {
        first = *same;
        shapes.fingerings.erase(same);
    }
    shapes.fingerings.insert(shapes.fingerings.begin(), *first);
    return shapes;
}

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

std::vector<Frets> legendFingerings(std::string_view chordName)
{
    std::vector<Frets> frets;
    for (const ChordFingering &f : soundingShapesFor(chordName).fingerings)
        frets.push_back(f.frets);
    return frets;
}

void useTableFingeringsInLegends()
{
    setFingeringSource(&legendFingerings);
}

} // namespace melvora
