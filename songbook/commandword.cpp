// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/commandword.h"

#include "transpose/key.h"

#include <algorithm>
#include <optional>

namespace melvora {

namespace {

using Kind = SheetCommand::Kind;

// The upper bound for an "up:"/"down:" count; the lower bound is 1, so the two errors' messages
// say "1 to 10".
constexpr int maxSteps = 10;

// A whole number, as long as it is: any count outside 1-10 comes back as -1 for the range
// message, whatever its sign, size or leading zeros.
std::optional<int> parseSteps(std::string_view text)
{
    // The minus sign is taken off before the digit check so that "-3" still reads as a number and
    // reaches the range check as -1, instead of passing for no command at all.
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Leading zeros go, so "007" reads as 7. "0" or "000" leaves nothing, the loop below never
    // runs, and the count is 0.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    // A negative count (even "-0") and anything of three or more significant digits all come back
    // as -1, so a long digit string never overflows n.
    if (negative || text.size() > 2)
        return -1;
    int n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    return n;
}

// "up:N", "down:N", "up:N:eng", "down:N:eng".
std::optional<SheetCommand> parseStepCommand(std::string_view word, CommandWordFault &fault)
{
    Direction direction;
    if (word.starts_with("up:")) {
        direction = Direction::Up;
        word.remove_prefix(3);
    } else if (word.starts_with("down:")) {
        direction = Direction::Down;
        word.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    Kind kind = Kind::Semitones;
    if (word.ends_with(":eng")) {
        kind = Kind::EnglishRoute;
        word.remove_suffix(4);
    }
    const std::optional<int> steps = parseSteps(word);
    // Text after the prefix that is no number, such as "up:x", is not a step word: no fault is
    // set, and the word falls through to parseKeyCommand, which rejects it as well.
    if (!steps)
        return std::nullopt;
    // A number out of range is a fault. "down:12" reads as 12 and "up:0" as 0, and both set
    // StepCount.
    if (*steps < 1 || *steps > maxSteps) {
        fault = CommandWordFault::StepCount;
        return std::nullopt;
    }
    return SheetCommand{kind, {}, direction, *steps};
}

// "to-key:Fa", "to-key:Lam", "to-key:Bb:eng" (then every chord in English), "capo:3".
std::vector<SheetCommand> parseKeyCommand(std::string_view word, CommandWordFault &fault)
{
    if (word.starts_with("capo:")) {
        const std::optional<int> fret = parseSteps(word.substr(5));
        if (!fret)
            return {};
        // "capo:0" passes; "capo:-2" reads as -1 and is a CapoFret fault.
        if (*fret < 0 || *fret > MaxCapoFret) {
            fault = CommandWordFault::CapoFret;
            return {};
        }
        return {SheetCommand{Kind::Capo, {}, Direction::Up, *fret}};
    }
    if (!word.starts_with("to-key:"))
        return {};
    word.remove_prefix(7);
    const bool english = word.ends_with(":eng");
    if (english)
        word.remove_suffix(4);
    // Unlike a bad step count, any text after "to-key:" that names no key is a fault, never a
    // silent "no command".
    const std::optional<KeyRequest> request = parseKeyRequest(word);
    if (!request) {
        fault = CommandWordFault::KeyName;
        return {};
    }
    // With ":eng" the renaming runs after the move, so the chords are moved in Italian names first
    // and then written in English.
    std::vector<SheetCommand> commands{
        SheetCommand{Kind::ToNamedKey, {}, Direction::Up, request->tonic, request->minor}};
    if (english)
        commands.push_back(sheetCommand(CommandId::ItalianToEnglish));
    return commands;
}

} // namespace

std::vector<SheetCommand> parseCommandWord(std::string_view word, CommandWordFault &fault)
{
    // Reset on every call, so a caller that reuses its variable never keeps the fault of an
    // earlier word.
    fault = CommandWordFault::None;
    // A word of the command table is tried first, so it wins over the patterns.
    if (const NamedSheetCommand *named = findSheetCommand(word))
        return {named->command};
    // A StepCount fault leaves step empty. parseKeyCommand then finds neither "capo:" nor
    // "to-key:" in an "up:"/"down:" word, so it returns nothing and the fault survives.
    if (std::optional<SheetCommand> step = parseStepCommand(word, fault))
        return {*step};
    return parseKeyCommand(word, fault);
}

std::vector<SheetCommand> parseCommandWord(std::string_view word, std::string &error)
{
    CommandWordFault fault = CommandWordFault::None;
    std::vector<SheetCommand> commands = parseCommandWord(word, fault);
    // When there is no fault, error comes back empty.
    error = commandWordFaultEnglish(fault, word);
    return commands;
}

namespace {

// The key a "to-key:" word names, without its ":eng".
std::string keyOfWord(std::string_view word)
{
    // Only the key is quoted in the message: "to-key:Xy:eng" gives "Xy".
    if (word.starts_with("to-key:"))
        word.remove_prefix(7);
    if (word.ends_with(":eng"))
        word.remove_suffix(4);
    return std::string(word);
}

} // namespace

std::string commandWordFaultEnglish(CommandWordFault fault, std::string_view word)
{
    switch (fault) {
    case CommandWordFault::None:
        break;
    case CommandWordFault::StepCount:
        return "step count must be from 1 to 10";
    case CommandWordFault::CapoFret:
        return "the capo fret must be from 0 to " + std::to_string(MaxCapoFret);
    case CommandWordFault::KeyName:
        return "no key named '" + keyOfWord(word) + "' (to-key:Fa, to-key:Lam, to-key:Bb)";
    }
    return {};
}

std::string commandWordFaultItalian(CommandWordFault fault, std::string_view word)
{
    switch (fault) {
    case CommandWordFault::None:
        break;
    case CommandWordFault::StepCount:
        return "i semitoni vanno da 1 a 10";
    case CommandWordFault::CapoFret:
        return "il capotasto va dal tasto 0 al " + std::to_string(MaxCapoFret);
    case CommandWordFault::KeyName:
        return "nessuna tonalità si chiama \"" + keyOfWord(word) +
               "\" (to-key:Fa, to-key:Lam, to-key:Bb)";
    }
    return {};
}

} // namespace melvora
