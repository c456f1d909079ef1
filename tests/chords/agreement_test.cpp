// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"
#include "chords/chordshapes.h"
#include "chords/fingeringrules.h"
#include "text/lines.h"
#include "transpose/key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace melvora;

namespace {

// One line of the expected-names file: a chord name and how many fingerings the table holds for
// it.
struct NameCount {
    std::string name;
    int count;
};

// Reads lines of "name count" from the file at MELVORA_CHORD_NAMES, skipping blank lines, lines
// starting with '#' and lines whose two fields do not parse; if the file cannot be read the result
// is empty and the size assertion in the first test fails.
std::vector<NameCount> expectedNames()
{
    std::ifstream in(MELVORA_CHORD_NAMES);
    std::vector<NameCount> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        NameCount n;
        if (line.empty() || line[0] == '#' || !(fields >> n.name >> n.count))
            continue;
        names.push_back(n);
    }
    return names;
}

// The table's names by runs of adjacent records, with the length of each run.
std::vector<NameCount> namesByRuns()
{
    std::vector<NameCount> runs;
    for (const TAgreement &a : AgreementTable) {
        // A new run starts whenever the name differs from the previous record, so a name whose
        // records are split by another name yields two runs and the run count no longer equals the
        // name count.
        if (runs.empty() || runs.back().name != a.Name)
            runs.push_back({std::string(a.Name), 0});
        ++runs.back().count;
    }
    return runs;
}

// A fingering the table must keep at a given place among its name's records; frets list the six
// strings, -1 meaning the string is not played.
struct Fixed {
    const char *name;
    int place; // 1 = the name's first fingering
    Frets frets;
};

const Fixed fixedFingerings[] = {
    {"DO", 1, {0, 3, 2, 0, 1, 0}},           {"MI", 1, {0, 2, 2, 1, 0, 0}},
    {"RE", 1, {-1, 0, 0, 2, 3, 2}},          {"FA", 1, {1, 3, 3, 2, 1, 1}},
    {"SOL", 6, {-1, -1, 12, 12, 12, 15}},    {"LAm", 1, {0, 0, 2, 2, 1, 0}},
    {"LAm", 2, {-1, -1, 2, 5, 5, 5}},        {"LAm", 3, {5, 7, 7, 5, 5, 5}},
    {"LAm", 4, {-1, -1, 7, 9, 10, 8}},       {"LAm", 5, {-1, -1, 10, 9, 10, 8}},
    {"LAm", 6, {12, 12, 14, 14, 13, 12}},    {"MIm7/11", 1, {0, 0, 0, 0, 0, 0}},
    {"SIbsus4/LAb", 1, {-1, 1, 3, 1, 4, 1}},
};

// Index of a name's place-th fingering, or -1.
int indexOf(std::string_view name, int place)
{
    int index = findAgreement(name);
    // Steps place - 1 times from the name's first record, stopping at -1; for example LAm place 3
    // is the first LAm record plus two steps.
    for (int p = 1; p < place && index >= 0; ++p)
        index = nextAgreement(index);
    return index;
}

TEST(AgreementTable, HoldsEveryNameInOrderWithItsCount)
{
    const std::vector<NameCount> expected = expectedNames();
    ASSERT_EQ(expected.size(), 754u);
    const std::vector<NameCount> actual = namesByRuns();
    ASSERT_EQ(actual.size(), expected.size()) << "a name's fingerings must stand together";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "name " << i;
        EXPECT_EQ(actual[i].count, expected[i].count) << expected[i].name;
    }
    // agreementNames lists the same 754 names, one per run, starting at DO and ending at
    // SIbsus4/LAb.
    std::vector<std::string_view> names = agreementNames();
    ASSERT_EQ(names.size(), 754u);
    EXPECT_EQ(names.front(), "DO");
    EXPECT_EQ(names.back(), "SIbsus4/LAb");
}

TEST(AgreementTable, NameListAgreesWithTheTotals)
{
    // Names per fingering count; 125 + 138 + 157 + 201 + 89 + 18 + 4 + 15 + 7 = 754, the total
    // name count.
    const std::map<int, int> namesPerCount = {{1, 125}, {2, 138}, {3, 157}, {4, 201}, {5, 89},
                                              {6, 18},  {7, 4},   {8, 15},  {9, 7}};
    // Names and records of each root.
    const std::map<std::string_view, std::pair<int, int>> perRoot = {
        {"DO", {53, 165}},  {"DO#", {28, 103}}, {"RE", {60, 205}},   {"RE#", {28, 103}},
        {"REb", {43, 126}}, {"MI", {65, 202}},  {"MIb", {40, 122}},  {"FA", {51, 152}},
        {"FA#", {27, 104}}, {"SOL", {54, 184}}, {"SOL#", {27, 103}}, {"SOLb", {44, 131}},
        {"LA", {69, 213}},  {"LA#", {27, 101}}, {"LAb", {40, 133}},  {"SI", {50, 165}},
        {"SIb", {48, 128}},
    };
    std::map<int, int> countedPerCount;
    std::map<std::string_view, std::pair<int, int>> countedPerRoot;
    std::string_view previousRoot;
    std::vector<std::string_view> rootOrder;
    for (const NameCount &n : expectedNames()) {
        ++countedPerCount[n.count];
        const std::string_view root = rootOf(n.name);
        // Keys are taken from perRoot's stored views, because rootOf views into the loop's
        // temporary vector, which is gone when the maps are compared after the loop.
        auto &[names, records] = countedPerRoot[perRoot.find(root)->first];
        ++names;
        records += n.count;
        // A root is recorded each time it changes, so a root reappearing after another adds a
        // second entry and the order comparison fails; roots must stand in blocks.
        if (root != previousRoot)
            rootOrder.push_back(perRoot.find(root)->first);
        previousRoot = perRoot.find(root)->first;
    }
    EXPECT_EQ(countedPerCount, namesPerCount);
    EXPECT_EQ(countedPerRoot, perRoot);
    const std::vector<std::string_view> order = {"DO",  "DO#", "RE",  "RE#", "REb",  "MI",
                                                 "MIb", "FA",  "FA#", "SOL", "SOL#", "SOLb",
                                                 "LA",  "LA#", "LAb", "SI",  "SIb"};
    EXPECT_EQ(rootOrder, order);
}

TEST(AgreementTable, NamesDifferAlsoIgnoringCase)
{
    std::set<std::string> folded;
    for (std::string_view name : agreementNames()) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // insert reports false when two names lower to the same text, which would make the lowered
        // lookups in EveryTableNameFindsItself ambiguous.
        EXPECT_TRUE(folded.insert(lower).second) << name;
    }
}

TEST(AgreementTable, KeepsTheGivenFingeringsAtTheirPlaces)
{
    EXPECT_EQ(AgreementTable.front().Name, "DO");
    EXPECT_EQ(AgreementTable.back().Name, "SIbsus4/LAb");
    EXPECT_EQ(AgreementTable.back().Frets, (Frets{-1, 1, 3, 1, 4, 1}));
    for (const Fixed &f : fixedFingerings) {
        const int index = indexOf(f.name, f.place);
        ASSERT_GE(index, 0) << f.name << " " << f.place;
        EXPECT_EQ(AgreementTable[index].Frets, f.frets) << f.name << " " << f.place;
    }
}

TEST(AgreementTable, EveryFingeringIsPlayable)
{
    // Per name, the fingerings found within a three-fret stretch, computed once and only for names
    // that have a four-fret record.
    std::map<std::string_view, std::vector<Frets>> withinThree;
    for (int i = 0; i < AgreementCount; ++i) {
        const TAgreement &a = AgreementTable[i];
        const auto chord = parseChord(a.Name);
        ASSERT_TRUE(chord) << a.Name;
        // Five frets under one hand at most, the given fingerings too.
        std::vector<Rule> broken = brokenRules(*chord, a.Frets, 4);
        // Four frets apart only where the name has no fingering within three.
        if (broken.empty() && stretch(a.Frets) == 4) {
            auto found = withinThree.find(a.Name);
            if (found == withinThree.end())
                found = withinThree.emplace(a.Name, allFingerings(*chord, 3)).first;
            if (!found->second.empty())
                broken.push_back(Rule::Stretch);
        }
        // Each broken rule is reported as its own failure with the record index and frets, so one
        // run lists every faulty record.
        for (Rule rule : broken)
            ADD_FAILURE() << "record " << i << " " << a.Name << " " << toString(a.Frets) << ": "
                          << ruleName(rule);
    }
}

TEST(AgreementTable, NameFingeringsDifferAndClimbTheNeck)
{
    for (int i = 0; i < AgreementCount; ++i) {
        const TAgreement &a = AgreementTable[i];
        // The first fingering is the usual shape, wherever it lies; the rest climb.
        const bool first = previousAgreement(i) < 0;
        // Compares each record with its successor of the same name, skipping the pair that starts
        // at the name's first record, so placeKey must not decrease from the second fingering on.
        if (const int next = nextAgreement(i); next >= 0 && !first) {
            EXPECT_LE(placeKey(a.Frets), placeKey(AgreementTable[next].Frets))
                << a.Name << " records " << i << " and " << next;
        }
        // Every later fingering of the same name must differ from this one, checking each pair
        // within the name.
        for (int later = nextAgreement(i); later >= 0; later = nextAgreement(later))
            EXPECT_NE(AgreementTable[later].Frets, a.Frets)
                << a.Name << " records " << i << " and " << later;
    }
}

TEST(AgreementTable, LooksNamesUpExactlyAndStepsWithoutWrapping)
{
    // LAm has six fingerings, so five steps reach its last record, each at a higher index, and the
    // sixth step gives -1 instead of wrapping to the first.
    const int first = findAgreement("LAm");
    ASSERT_GE(first, 0);
    EXPECT_EQ(AgreementTable[first].Frets, (Frets{0, 0, 2, 2, 1, 0}));
    int index = first;
    for (int step = 1; step < 6; ++step) {
        index = nextAgreement(index);
        ASSERT_GT(index, first);
        EXPECT_EQ(AgreementTable[index].Name, "LAm");
    }
    EXPECT_EQ(nextAgreement(index), -1);
    // findAgreement matches exactly, so "lam" is not found although agreementNameFor accepts it.
    EXPECT_EQ(findAgreement("lam"), -1);
    EXPECT_EQ(findAgreement(""), -1);
    EXPECT_EQ(findAgreement("DO"), 0);
    // Stepping from the last record or from -1 yields -1.
    EXPECT_EQ(nextAgreement(AgreementCount - 1), -1);
    EXPECT_EQ(nextAgreement(-1), -1);
}

// One line of the usual-shapes file: open or movable, the suffixes it serves, the root it is
// written on and its frets.
struct UsualShape {
    bool open = false;
    std::vector<std::string> suffixes;
    std::string root;
    Frets frets{};
};

// Reads lines of "kind suffixes root" followed by six frets; suffixes are comma-separated, "-"
// stands for the empty suffix, and "x" becomes -1.
std::vector<UsualShape> usualShapes()
{
    std::ifstream in(MELVORA_USUAL_SHAPES);
    std::vector<UsualShape> shapes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, suffixes, root;
        if (line.empty() || line[0] == '#' || !(fields >> kind >> suffixes >> root))
            continue;
        UsualShape shape{kind == "open", {}, root, {}};
        std::istringstream list(suffixes);
        for (std::string s; std::getline(list, s, ',');)
            shape.suffixes.push_back(s == "-" ? "" : s);
        for (auto &fret : shape.frets) {
            std::string f;
            fields >> f;
            fret = static_cast<std::int8_t>(f == "x" ? -1 : std::stoi(f));
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// Whether frets are one of the usual shapes of the name: an open shape of its root, or a
// movable one slid to its root.
bool isUsualShape(std::string_view name, const Frets &frets, const std::vector<UsualShape> &shapes)
{
    const std::string root(rootOf(name));
    const std::string suffix(name.substr(root.size()));
    // Pitch of the name's root, compared below with each shape's root to find how far a movable
    // shape must slide.
    const int pitch = parseChord(root)->root;
    for (const UsualShape &shape : shapes) {
        if (std::find(shape.suffixes.begin(), shape.suffixes.end(), suffix) == shape.suffixes.end())
            continue;
        if (shape.open) {
            if (shape.root == root && shape.frets == frets)
                return true;
            continue;
        }
        // Distance in semitones, kept in 0 to 11; for example name pitch 1 and shape pitch 10 give
        // (1 - 10 + 12) % 12 = 3.
        const int shift = (pitch - parseChord(shape.root)->root + 12) % 12;
        // The shape may sit an octave lower or higher, so a shift of 3 is also tried as -9 and 15.
        for (int move : {shift - 12, shift, shift + 12}) {
            Frets moved = shape.frets;
            for (auto &f : moved) {
                // Only played strings slide; a -1 string stays unplayed.
                if (f >= 0)
                    f = static_cast<std::int8_t>(f + move);
            }
            if (moved == frets)
                return true;
        }
    }
    return false;
}

TEST(AgreementTable, CommonChordsStartWithAUsualShape)
{
    const std::vector<UsualShape> shapes = usualShapes();
    ASSERT_FALSE(shapes.empty());
    // Suffixes of the common chords; "" is the plain major.
    const std::set<std::string> common = {"",     "Maj", "m",    "7", "m7",   "7+",
                                          "maj7", "sus", "sus4", "4", "sus2", "6"};
    int names = 0;
    int usual = 0;
    std::vector<std::string> others;
    for (std::string_view name : agreementNames()) {
        const std::string suffix(name.substr(rootOf(name).size()));
        if (!common.count(suffix))
            continue;
        ++names;
        // findAgreement gives the name's first record, so only the first fingering is judged.
        if (isUsualShape(name, AgreementTable[findAgreement(name)].Frets, shapes))
            ++usual;
        else
            others.push_back(std::string(name));
    }
    const double share = 100.0 * usual / names;
    std::ostringstream list;
    for (const std::string &name : others)
        list << ' ' << name;
    // RecordProperty stores the share in Google Test's output so it can be followed between runs.
    RecordProperty("usual_first_percent", std::to_string(share));
    std::cout << usual << " of " << names << " common chords start with a usual shape (" << share
              << "%); the others:" << list.str() << '\n';
    // At least 95 percent of common chords must open with a usual shape.
    EXPECT_GE(share, 95.0) << "first fingering is no usual shape for:" << list.str();
}

TEST(AgreementTable, UsualShapesTheIssueNamedComeFirst)
{
    struct Case {
        const char *name;
        Frets first;
    };
    const Case cases[] = {
        {"DO7", {-1, 3, 2, 3, 1, 0}},     {"SI7", {-1, 2, 1, 2, 0, 2}},
        {"FA7", {1, 3, 1, 2, 1, 1}},      {"FA7+", {-1, -1, 3, 2, 1, 0}},
        {"FAmaj7", {-1, -1, 3, 2, 1, 0}}, {"RE4", {-1, -1, 0, 2, 3, 3}},
        {"REsus", {-1, -1, 0, 2, 3, 3}},  {"DO6", {-1, 3, 2, 2, 1, 0}},
        {"SI4", {-1, 2, 4, 4, 5, 2}},     {"LA9", {-1, 0, 2, 4, 2, 3}},
        {"DO9", {-1, 3, 2, 3, 3, 3}},     {"MIm/RE", {-1, -1, 0, 0, 0, 0}},
        {"FA4", {1, 3, 3, 3, 1, 1}},      {"SOLm", {3, 5, 5, 3, 3, 3}},
    };
    // Compared as text so a failure prints both fingerings readably.
    for (const Case &c : cases)
        EXPECT_EQ(toString(AgreementTable[findAgreement(c.name)].Frets), toString(c.first))
            << c.name;
}

TEST(AgreementTable, StepsBackToTheFirstFingering)
{
    const int first = findAgreement("LAm");
    const int second = nextAgreement(first);
    // previousAgreement steps back within a name and gives -1 at a name's first record, at index 0
    // and at AgreementCount, one past the last record.
    EXPECT_EQ(previousAgreement(second), first);
    EXPECT_EQ(previousAgreement(first), -1);
    EXPECT_EQ(previousAgreement(0), -1);
    EXPECT_EQ(previousAgreement(AgreementCount), -1);
}

TEST(AgreementNames, FindTheTableSpellingOfAWrittenChord)
{
    struct Case {
        const char *fault;
        const char *written;
        const char *expected; // "" when the table has no such chord
    };
    // Each row maps how a sheet writes a chord to the table's spelling, per its label, or to ""
    // when the table has no such chord; Italian and English roots, case, the "-" minor, capital M
    // as major and enharmonic basses are covered.
    const Case cases[] = {
        {"minor written as the sheet writes it showed the major", "Rem", "REm"},
        {"minor with the sheet's other sign", "Re-", "REm"},
        {"minor seventh with the other sign", "Sol-7", "SOLm7"},
        {"flat in small letters showed SOL", "Sib", "SIb"},
        {"seventh in mixed case showed SOL", "Sol7", "SOL7"},
        {"small letters showed SOL", "la", "LA"},
        {"sharp minor showed FA", "Fa#m", "FA#m"},
        {"English minor", "Dm", "REm"},
        {"English flat seventh", "Bb7", "SIb7"},
        {"English plain B", "B", "SI"},
        {"Italian DO is no English D", "Do", "DO"},
        {"blanks around", "  Mi  ", "MI"},
        {"a sharp bass the table spells flat", "Mi/Re#", "MI/MIb"},
        {"an English bass", "C/B", "DO/SI"},
        {"major seventh spelt the other way", "Fa#maj7", "FA#7+"},
        {"suspended fourth spelt the other way", "Dsus4", "REsus"},
        {"suffix with its own slash", "La7/5-", "LA7/5-"},
        {"capitals with a flat", "SIB", "SIb"},
        {"whole table name", "SIbsus4/LAb", "SIbsus4/LAb"},
        {"a bass the table lacks showed DO/RE", "DO/MI", ""},
        {"an incomplete bass", "DO/M", ""},
        {"no root", "xyz", ""},
        {"a sharp the table spells as the next note", "MI#", "FA"},
        {"capital M read as minor", "CM7", "DOmaj7"},
        {"capital M read as minor, Italian", "DoM7", "DOmaj7"},
        {"capital M alone read as minor", "LaM", "LA"},
        {"capital M alone, English", "AM", "LA"},
        {"major seventh after the seventh", "C7M", "DO7+"},
        {"major seventh as a triangle", "G\xCE\x94", "SOLmaj7"},
        {"Maj7 in capitals", "GMaj7", "SOLmaj7"},
        {"small m stays minor", "Cm7", "DOm7"},
        {"minor major seventh", "AmM7", "LAm7+"},
        {"second for the added ninth, which the table lacks on RE", "Re2", ""},
        {"degree sign", "Do\xC2\xB0", "DOdim"},
        {"empty", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agreementNameFor(c.written), std::string_view(c.expected)) << c.fault;
}

TEST(AgreementNames, ChordsOfTheRealSheetsAllShowADiagram)
{
    // Every different chord as the engine reads the sheets, as the diagram would show it.
    std::set<std::string> written;
    // Reads every .txt sheet in binary, splits it into lines and collects each distinct chord text
    // the sheet parser finds.
    for (const auto &entry : std::filesystem::directory_iterator(MELVORA_REALSHEETS_DIR)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (const SheetChord &chord : sheetChords(splitLines(text.str())))
            written.insert(chord.text);
    }
    const std::vector<UsualShape> shapes = usualShapes();
    int shown = 0;
    int usual = 0;
    std::string missing;
    std::string unusual;
    for (const std::string &chord : written) {
        // A chord shows a diagram when soundingShapesFor returns at least one fingering.
        const ChordShapes found = soundingShapesFor(chord);
        if (found.fingerings.empty()) {
            missing += ' ' + chord;
            continue;
        }
        ++shown;
        if (isUsualShape(found.name, found.fingerings.front().frets, shapes))
            ++usual;
        else
            unusual += ' ' + chord;
    }
    const auto total = static_cast<int>(written.size());
    std::cout << "Real sheets: " << shown << " of " << total << " different chords show a diagram, "
              << usual << " start with a usual shape; the others:" << unusual << '\n';
    EXPECT_EQ(shown, total) << "no diagram for:" << missing;
    // At least 90 percent must start with a usual shape, in integers: 40 chords need 36.
    EXPECT_GE(usual * 10, total * 9);
}

TEST(AgreementNames, EveryTableNameFindsItself)
{
    // Each name must map to itself, also when lowered, which relies on names differing ignoring
    // case.
    for (std::string_view name : agreementNames()) {
        EXPECT_EQ(agreementNameFor(name), name);
        std::string lowered(name);
        for (char &c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(agreementNameFor(lowered), name) << lowered;
    }
}

TEST(AgreementNames, ChordWordUnderTheCaret)
{
    struct Case {
        const char *fault;
        const char *line;
        std::size_t column;
        const char *expected;
    };
    // In "Re    La7   Sol", La7 spans columns 6 to 8 and Sol 12 to 14: column 9, just after La7,
    // still gives La7; column 15, the line's end, gives Sol; column 4 is blank and gives "";
    // brackets and bars are left out of the word.
    const Case cases[] = {
        {"on the first letter", "Re    La7   Sol", 0, "Re"},
        {"inside a word", "Re    La7   Sol", 7, "La7"},
        {"right after a word", "Re    La7   Sol", 9, "La7"},
        {"at the end of the line", "Re    La7   Sol", 15, "Sol"},
        {"on blanks", "Re    La7   Sol", 4, ""},
        {"brackets and bars around", "| (Mi-) |", 4, "Mi-"},
        {"beyond the line", "Re", 10, ""},
        {"empty line", "", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chordWordAt(c.line, c.column), std::string_view(c.expected)) << c.fault;
}

} // namespace
