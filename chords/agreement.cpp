// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"

#include "text/encoding.h"
#include "transpose/chord.h"

#include <algorithm>
#include <optional>
#include <string>

constexpr std::array<TAgreement, melvora::AgreementCount> AgreementTable = {{
#include "agreementtable.inc"
}};

// A short data file would leave trailing records empty instead of failing the build.
static_assert(std::ranges::none_of(AgreementTable,
                                   [](const TAgreement &a) { return a.Name.empty(); }),
              "every record needs a name");

namespace melvora {

std::vector<std::string_view> agreementNames()
{
    std::vector<std::string_view> names;
    for (const TAgreement &a : AgreementTable) {
        if (std::find(names.begin(), names.end(), a.Name) == names.end())
            names.push_back(a.Name);
    }
    return names;
}

int findAgreement(std::string_view name)
{
    for (int i = 0; i < AgreementCount; ++i) {
        if (AgreementTable[i].Name == name)
            return i;
    }
    return -1;
}

int nextAgreement(int index)
{
    if (index < 0 || index >= AgreementCount)
        return -1;
    for (int i = index + 1; i < AgreementCount; ++i) {
        if (AgreementTable[i].Name == AgreementTable[index].Name)
            return i;
    }
    return -1;
}

int previousAgreement(int index)
{
    if (index < 0 || index >= AgreementCount)
        return -1;
    for (int i = index - 1; i >= 0; --i) {
        if (AgreementTable[i].Name == AgreementTable[index].Name)
            return i;
    }
    return -1;
}

namespace {

int findIgnoringCase(std::string_view name)
{
    for (int i = 0; i < AgreementCount; ++i) {
        if (equalIgnoringCase(AgreementTable[i].Name, name))
            return i;
    }
    return -1;
}

struct TableSuffix {
    std::string_view text; // "m", "7+", "4", "m7/5-"
    ChordTones tones;
};

// Every suffix the table writes, read by the chord reader, in the order the table first uses
// them: the table's names are chords like any other.
const std::vector<TableSuffix> &tableSuffixes()
{
    static const std::vector<TableSuffix> suffixes = [] {
        std::vector<TableSuffix> found;
        for (const TAgreement &a : AgreementTable) {
            const std::optional<ChordToken> chord = parseChordToken(a.Name);
            if (!chord)
                continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const TableSuffix &s) {
                return s.text == chord->suffix;
            });
            if (!known)
                found.push_back({chord->suffix, chord->tones});
        }
        return found;
    }();
    return suffixes;
}

std::size_t commonStart(std::string_view a, std::string_view b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && equalIgnoringCase(a.substr(n, 1), b.substr(n, 1)))
        ++n;
    return n;
}

} // namespace

std::optional<TableSpelling> tableSpellingFor(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Typed by hand: English letters in lower case too, and "SIB" for SIb.
    constexpr NoteReading typed{.lowerEnglish = true, .capitalFlat = true};
    const std::optional<ChordToken> chord = parseChordToken(text, typed);
    if (!chord) {
        // A table name the reader does not know as a chord ("LAm7/SI9") is still the table's.
        const int index = findIgnoringCase(text);
        if (index < 0)
            return std::nullopt;
        TableSpelling spelling;
        spelling.root = AgreementTable[std::size_t(index)].Name;
        spelling.suffixes = {""};
        return spelling;
    }
    // The table's roots: sharps and flats as the chord writes them, no DOb, MI#, FAb or SI#.
    TableSpelling spelling;
    spelling.root = noteName(chord->root.pitch(), chord->root.accidental == 'b',
                             NoteNaming::Italian, NameCase::Upper);
    spelling.rootPitch = chord->root.pitch();
    spelling.tones = chord->tones;
    spelling.suffix = chord->suffix;
    if (chord->bass)
        spelling.bass =
            "/" + noteName(chord->bass->pitch(), true, NoteNaming::Italian, NameCase::Upper);
    // The table's suffixes for these notes, the one written most alike first ("7M" as "7+",
    // "M7" as "maj7"), then in the table's order.
    std::vector<const TableSuffix *> same;
    for (const TableSuffix &suffix : tableSuffixes()) {
        if (suffix.tones == chord->tones)
            same.push_back(&suffix);
    }
    std::stable_sort(same.begin(), same.end(),
                     [&chord](const TableSuffix *a, const TableSuffix *b) {
                         // A plain major chord is the table's bare name, however its major sign is
                         // written.
                         const auto rank = [&chord](const TableSuffix *s) {
                             if (equalIgnoringCase(s->text, chord->suffix))
                                 return std::pair(chord->suffix.size() + 2, true);
                             if (s->text.empty() && s->tones == tonesOf({0, 4, 7}))
                                 return std::pair(chord->suffix.size() + 1, true);
                             const ChordKind *kind = kindOf(s->tones);
                             return std::pair(commonStart(s->text, chord->suffix),
                                              kind && kind->name == s->text);
                         };
                         return rank(a) > rank(b);
                     });
    for (const TableSuffix *suffix : same)
        spelling.suffixes.emplace_back(suffix->text);
    return spelling;
}

std::string_view agreementNameFor(std::string_view text)
{
    const std::optional<TableSpelling> spelling = tableSpellingFor(text);
    return spelling ? agreementNameFor(*spelling) : std::string_view();
}

std::string_view agreementNameFor(const TableSpelling &spelling)
{
    for (const std::string &tried : spelling.suffixes) {
        const int index = findIgnoringCase(spelling.root + tried + spelling.bass);
        if (index >= 0)
            return AgreementTable[index].Name;
    }
    return {};
}

std::string_view chordWordAt(std::string_view line, std::size_t column)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (column > line.size())
        return {};
    if (column == line.size() || blank(line[column])) {
        if (column == 0 || blank(line[column - 1]))
            return {};
        --column;
    }
    std::size_t begin = column;
    while (begin > 0 && !blank(line[begin - 1]))
        --begin;
    std::size_t end = column;
    while (end < line.size() && !blank(line[end]))
        ++end;
    std::string_view word = line.substr(begin, end - begin);
    static constexpr std::string_view opening = "([{|:";
    static constexpr std::string_view closing = ")]}|:,;";
    while (!word.empty() && opening.find(word.front()) != std::string_view::npos)
        word.remove_prefix(1);
    while (!word.empty() && closing.find(word.back()) != std::string_view::npos)
        word.remove_suffix(1);
    return word;
}

} // namespace melvora
