// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"

#include "text/encoding.h"
#include "transpose/chordtoken.h"

#include <algorithm>
#include <cctype>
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

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Suffixes the table spells one way and players another; lower case.
const std::vector<std::vector<std::string_view>> &suffixSpellings()
{
    static const std::vector<std::vector<std::string_view>> spellings = {
        {"m", "min"},
        {"7+", "maj7"},
        {"4", "sus4", "sus"},
        {"7/4", "7sus4", "7sus"},
        {"5+", "aug", "+"},
        {"dim", "dim7", "o"},
        {"m7/5-", "m7b5", "m7(b5)"},
        {"7/5-", "7b5", "7(b5)"},
        {"7/5+", "7#5", "7(#5)"},
        {"9/7+", "maj9"},
        {"5", "(5)"},
    };
    return spellings;
}

int findIgnoringCase(std::string_view name)
{
    for (int i = 0; i < AgreementCount; ++i) {
        if (equalIgnoringCase(AgreementTable[i].Name, name))
            return i;
    }
    return -1;
}

} // namespace

std::string_view agreementNameFor(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Typed by hand: English letters in lower case too, and "SIB" for SIb.
    constexpr NoteReading typed{.lowerEnglish = true, .capitalFlat = true};
    const std::optional<NoteName> root = parseNoteName(text, typed);
    if (!root)
        return {};
    // The table's roots: sharps and flats as listed, no DOb, MI#, FAb or SI#.
    static constexpr std::string_view sharpRoots[] = {"DO",  "DO#", "RE",   "RE#", "MI",  "FA",
                                                      "FA#", "SOL", "SOL#", "LA",  "LA#", "SI"};
    static constexpr std::string_view flatRoots[] = {"DO",   "REb", "RE",  "MIb", "MI",  "FA",
                                                     "SOLb", "SOL", "LAb", "LA",  "SIb", "SI"};
    const bool flat = root->accidental == 'b' || root->accidental == 'B';
    std::string rootName(flat ? flatRoots[root->pitch()] : sharpRoots[root->pitch()]);
    std::string_view rest = text.substr(root->length);
    std::string bass;
    const std::size_t slash = rest.rfind('/');
    if (slash != std::string_view::npos) {
        const std::string_view after = rest.substr(slash + 1);
        const std::optional<NoteName> note = parseNoteName(after, typed);
        if (note && note->length == after.size()) {
            bass.assign(1, '/').append(flatRoots[note->pitch()]);
            rest = rest.substr(0, slash);
        }
    }
    std::string suffix(rest);
    // The sheets' other minor sign.
    if (!suffix.empty() && suffix.front() == '-')
        suffix.replace(0, 1, "m");
    std::vector<std::string> tries{suffix};
    if (suffix.empty() || equalIgnoringCase(suffix, "maj") || equalIgnoringCase(suffix, "major"))
        tries.insert(tries.end(), {"", "Maj"});
    std::string folded = suffix;
    for (char &c : folded)
        c = lower(c);
    for (const auto &spellings : suffixSpellings()) {
        for (std::string_view spelling : spellings) {
            // A longer suffix may start with a spelling, as "maj7/11" starts with "maj7"; the
            // plain chord is only ever the whole suffix.
            if (!spelling.empty() && folded.size() >= spelling.size() &&
                std::string_view(folded).substr(0, spelling.size()) == spelling) {
                for (std::string_view other : spellings)
                    tries.push_back(std::string(other) + folded.substr(spelling.size()));
            }
        }
    }
    for (const std::string &tried : tries) {
        const int index = findIgnoringCase(rootName + tried + bass);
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
