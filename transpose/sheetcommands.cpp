// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/sheetcommands.h"

#include "text/utf8.h"
#include "transpose/align.h"
#include "transpose/key.h"

#include <algorithm>
#include <iterator>

namespace melvora {

namespace {

using Kind = SheetCommand::Kind;
using enum ChordOperation;

constexpr NamedSheetCommand commandTable[] = {
    {CommandId::Up, "up", "+ 1 SEMITONO", {Kind::Pass, SemitoneUp}},
    {CommandId::Down, "down", "- 1 SEMITONO", {Kind::Pass, SemitoneDown}},
    {CommandId::ToneUp, "tone-up", "+ 1 TONO", {Kind::Semitones, {}, Direction::Up, 2}},
    {CommandId::ToneDown, "tone-down", "- 1 TONO", {Kind::Semitones, {}, Direction::Down, 2}},
    {CommandId::ToneUpEnglish,
     "tone-up-eng",
     "+ 1 TONO (ING)",
     {Kind::EnglishRoute, {}, Direction::Up, 2}},
    {CommandId::ToneDownEnglish,
     "tone-down-eng",
     "- 1 TONO (ING)",
     {Kind::EnglishRoute, {}, Direction::Down, 2}},
    {CommandId::EnglishToItalian, "eng-ita", "ING --> ITA", {Kind::Pass, EnglishToItalian}},
    {CommandId::ItalianToEnglish, "ita-eng", "ITA --> ING", {Kind::Pass, ItalianToEnglish}},
    {CommandId::MinorToDash, "m-dash", "m --> -", {Kind::Pass, MinorToDash}},
    {CommandId::DashToMinor, "dash-m", "- --> m", {Kind::Pass, DashToMinor}},
    {CommandId::FlatToSharp, "flat-sharp", "b --> #", {Kind::Pass, FlatToSharp}},
    {CommandId::SharpToFlat, "sharp-flat", "# --> b", {Kind::Pass, SharpToFlat}},
    {CommandId::Align,
     "align",
     "Allinea accordi e testo",
     {Kind::Align},
     " (F6): chord lines on the 1st, 3rd, 5th... line"},
    {CommandId::SwapPairs,
     "swap",
     "Inverti le righe",
     {Kind::SwapPairs},
     ": the two lines of each pair change places"},
    {CommandId::DropEmpty,
     "drop-empty",
     "Elimina le righe vuote",
     {Kind::DropEmpty},
     ": empty lines removed"},
    {CommandId::Lyrics,
     "lyrics",
     "Copia in memoria solo il testo",
     {Kind::Lyrics},
     ": the lyric lines alone (2nd, 4th...)"},
};

constexpr bool inIdOrder()
{
    for (std::size_t i = 0; i < std::size(commandTable); ++i) {
        if (static_cast<std::size_t>(commandTable[i].id) != i)
            return false;
    }
    return static_cast<std::size_t>(CommandId::Lyrics) + 1 == std::size(commandTable);
}
static_assert(inIdOrder(), "the command table follows CommandId, one row each");

} // namespace

std::span<const NamedSheetCommand> sheetCommands()
{
    return commandTable;
}

const NamedSheetCommand &namedSheetCommand(CommandId id)
{
    return commandTable[static_cast<std::size_t>(id)];
}

const SheetCommand &sheetCommand(CommandId id)
{
    return namedSheetCommand(id).command;
}

std::string_view commandCaption(CommandId id)
{
    return namedSheetCommand(id).caption;
}

const NamedSheetCommand *findSheetCommand(std::string_view name)
{
    for (const auto &named : commandTable) {
        if (named.name == name)
            return &named;
    }
    return nullptr;
}

std::vector<ChordOperation> chordPasses(const SheetCommand &command)
{
    const ChordOperation semitone = command.direction == Direction::Up ? SemitoneUp : SemitoneDown;
    std::vector<ChordOperation> passes;
    switch (command.kind) {
    case Kind::Pass:
        passes.push_back(command.operation);
        break;
    case Kind::Semitones:
        passes.assign(std::size_t(std::max(command.steps, 0)), semitone);
        break;
    case Kind::EnglishRoute:
        passes.push_back(EnglishToItalian);
        passes.insert(passes.end(), std::size_t(std::max(command.steps, 0)), semitone);
        passes.push_back(ItalianToEnglish);
        break;
    case Kind::ToKey:
        passes.assign(std::size_t(std::max(command.steps, 0)), semitone);
        passes.push_back(command.operation);
        break;
    case Kind::Align:
    case Kind::SwapPairs:
    case Kind::DropEmpty:
    case Kind::Lyrics:
    case Kind::ToNamedKey:
    case Kind::Capo:
        break;
    }
    return passes;
}

bool isChordCommand(const SheetCommand &command)
{
    return command.kind == Kind::Pass || command.kind == Kind::Semitones ||
           command.kind == Kind::EnglishRoute || command.kind == Kind::ToKey;
}

void runSheetCommand(Lines &sheet, const SheetCommand &command)
{
    switch (command.kind) {
    case Kind::Align:
        sheet = alignSheet(std::move(sheet));
        return;
    case Kind::SwapPairs:
        sheet = swappedPairs(sheet);
        return;
    case Kind::DropEmpty:
        dropEmptyLines(sheet);
        return;
    case Kind::Lyrics:
        sheet = lyricLines(sheet);
        return;
    case Kind::Pass:
    case Kind::Semitones:
    case Kind::EnglishRoute:
    case Kind::ToKey:
        runPasses(sheet, chordPasses(command));
        return;
    case Kind::ToNamedKey: {
        const std::optional<MusicalKey> from = judgeKey(sheet);
        if (from && keyChangeRefusal(sheet, command).empty())
            runSheetCommand(sheet, keyChangeCommand(*from, {command.steps, from->minor}));
        return;
    }
    case Kind::Capo: {
        const bool utf8 = std::all_of(sheet.begin(), sheet.end(),
                                      [](const std::string &line) { return isValidUtf8(line); });
        setCapo(sheet, command.steps, utf8);
        return;
    }
    }
}

std::string keyChangeRefusal(const Lines &sheet, const SheetCommand &command)
{
    const std::vector<SheetChord> chords = sheetChords(sheet);
    const std::optional<MusicalKey> from = judgeKey(chords);
    if (!from)
        return "no chord found: no key to move from";
    if (command.minor && *command.minor != from->minor) {
        const NoteNaming naming = sheetNaming(chords);
        return "the sheet is in " + keyName(*from, naming) + ": name a " +
               (from->minor ? "minor" : "major") + " key, or the tonic alone (" +
               keyChordName({command.steps, from->minor}, naming) + ")";
    }
    return {};
}

void semitoneSteps(Lines &sheet, Direction direction, int n)
{
    runSheetCommand(sheet, {Kind::Semitones, {}, direction, n});
}

void englishRoute(Lines &sheet, Direction direction, int n)
{
    runSheetCommand(sheet, {Kind::EnglishRoute, {}, direction, n});
}

std::optional<int> stepSelectorCount(std::string_view item)
{
    static constexpr int counts[] = {4, 6, 8, 10, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (std::size_t i = 0; i < std::size(StepSelectorItems); ++i) {
        if (StepSelectorItems[i] == item)
            return counts[i];
    }
    return std::nullopt;
}

SheetCommand stepSelectorCommand(Direction direction, int semitones, bool english)
{
    return {english ? Kind::EnglishRoute : Kind::Semitones, {}, direction, semitones};
}

Lines swappedPairs(const Lines &sheet)
{
    Lines result;
    result.reserve(sheet.size() + 1);
    for (std::size_t j = 0; j < sheet.size(); j += 2) {
        result.push_back(j + 1 < sheet.size() ? sheet[j + 1] : std::string());
        result.push_back(sheet[j]);
    }
    return result;
}

void dropEmptyLines(Lines &sheet)
{
    std::erase_if(sheet, [](const std::string &line) { return line.empty(); });
}

Lines lyricLines(const Lines &sheet)
{
    Lines lyrics;
    lyrics.reserve(sheet.size() / 2);
    for (std::size_t i = 1; i < sheet.size(); i += 2)
        lyrics.push_back(sheet[i]);
    return lyrics;
}

} // namespace melvora
