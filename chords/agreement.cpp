// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"

#include "text/encoding.h"
#include "transpose/chord.h"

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

// Suffixes the table spells one way and players another; lower case, the table's first.
const std::vector<std::vector<std::string_view>> &suffixSpellings()
{
    static const std::vector<std::vector<std::string_view>> spellings = {
        {"m", "min"},
        {"7+", "maj7", "7maj"},
        {"m7+", "mmaj7", "m7maj"},
        {"4", "sus4", "sus"},
        {"sus2", "2"},
        {"add9", "(9)", "add2", "(add9)"},
        {"madd9", "m(9)", "madd2", "m(add9)"},
        {"7/4", "7sus4", "7sus"},
        {"5+", "aug", "+"},
        {"dim", "dim7", "o", "0"},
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

// The suffix in small letters with its signs written out; a capital M that starts no "Maj" or
// "Min" is the major sign, as in "M7" and "7M".
std::string foldedSuffix(std::string_view suffix)
{
    std::string folded;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const std::string_view rest = suffix.substr(i);
        const bool digitAfter =
            rest.size() > 2 && std::isdigit(static_cast<unsigned char>(rest[2]));
        if (rest.starts_with("\xCE\x94")) {
            // A triangle alone is the major seventh.
            folded += digitAfter ? "maj" : "maj7";
            ++i;
        } else if (rest.starts_with("\xC2\xB0") || rest.starts_with("\xC3\xB8")) {
            folded += rest[1] == '\xB0' ? "dim" : "m7b5";
            ++i;
        } else if (rest[0] == '\xB0' || rest[0] == '\xF8') {
            folded += rest[0] == '\xB0' ? "dim" : "m7b5";
        } else if (rest[0] == 'M' && !equalIgnoringCase(rest.substr(1, 2), "aj") &&
                   !equalIgnoringCase(rest.substr(1, 2), "in")) {
            folded += "maj";
        } else {
            folded += lower(rest[0]);
        }
    }
    // The sheets' other minor sign.
    if (!folded.empty() && folded.front() == '-')
        folded.replace(0, 1, "m");
    return folded;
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
    const std::optional<NoteName> root = parseNoteName(text, typed);
    if (!root)
        return std::nullopt;
    // The table's roots: sharps and flats as listed, no DOb, MI#, FAb or SI#.
    static constexpr std::string_view sharpRoots[] = {"DO",  "DO#", "RE",   "RE#", "MI",  "FA",
                                                      "FA#", "SOL", "SOL#", "LA",  "LA#", "SI"};
    static constexpr std::string_view flatRoots[] = {"DO",   "REb", "RE",  "MIb", "MI",  "FA",
                                                     "SOLb", "SOL", "LAb", "LA",  "SIb", "SI"};
    const bool flat = root->accidental == 'b' || root->accidental == 'B';
    TableSpelling spelling;
    spelling.root = flat ? flatRoots[root->pitch()] : sharpRoots[root->pitch()];
    std::string_view rest = text.substr(root->length);
    const std::size_t slash = rest.rfind('/');
    if (slash != std::string_view::npos) {
        const std::string_view after = rest.substr(slash + 1);
        const std::optional<NoteName> note = parseNoteName(after, typed);
        if (note && note->length == after.size()) {
            spelling.bass.assign(1, '/').append(flatRoots[note->pitch()]);
            rest = rest.substr(0, slash);
        }
    }
    // A capital M alone is the plain major chord, however the table spells a major one.
    const std::string folded = rest == "M" ? std::string() : foldedSuffix(rest);
    std::vector<std::string> &tries = spelling.suffixes;
    const auto add = [&tries](std::string tried) {
        if (std::find(tries.begin(), tries.end(), tried) == tries.end())
            tries.push_back(std::move(tried));
    };
    add(folded);
    if (folded.empty() || folded == "maj" || folded == "major") {
        add("");
        add("Maj");
    }
    for (const auto &spellings : suffixSpellings()) {
        for (std::string_view written : spellings) {
            // A longer suffix may start with a spelling, as "maj7/11" starts with "maj7"; the
            // plain chord is only ever the whole suffix.
            if (!written.empty() && folded.starts_with(written)) {
                for (std::string_view other : spellings)
                    add(std::string(other) + folded.substr(written.size()));
            }
        }
    }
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
