// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/operations.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

enum class Direction { Up, Down };

// One command on a whole sheet: a button of the main window, a step of its step selector, an item
// of its menu, or a word of melvora-cli.
struct SheetCommand {
    enum class Kind {
        Pass,         // one chord-line pass with operation
        Semitones,    // steps semitone passes in direction
        EnglishRoute, // "ING --> ITA", steps semitone passes, "ITA --> ING"
        Align,        // "Allinea accordi e testo": chord lines on chord positions
        SwapPairs,    // "Inverti le righe": each pair's two lines change places
        DropEmpty,    // "Elimina le righe vuote"
        Lyrics,       // "Copia in memoria solo il testo": the even lines alone
        ToKey,        // steps semitone passes in direction, then operation (a sign pass)
        ToNamedKey,   // to the key whose tonic is steps, from the key the sheet is judged in
        Capo,         // the chords as shapes for a capo on fret steps (0: none)
    };
    Kind kind = Kind::Pass;
    ChordOperation operation = ChordOperation::SemitoneUp;
    Direction direction = Direction::Up;
    int steps = 0;
    // ToNamedKey: the mode asked for; none keeps the sheet's.
    std::optional<bool> minor = std::nullopt;
};

// Every command of the table, in the table's order; the compiler checks the two agree, so code
// that names a command cannot name one that is not there.
enum class CommandId {
    Up,
    Down,
    ToneUp,
    ToneDown,
    ToneUpEnglish,
    ToneDownEnglish,
    EnglishToItalian,
    ItalianToEnglish,
    MinorToDash,
    DashToMinor,
    FlatToSharp,
    SharpToFlat,
    Align,
    SwapPairs,
    DropEmpty,
    Lyrics,
};

struct NamedSheetCommand {
    CommandId id;
    std::string_view name;    // melvora-cli's word
    std::string_view caption; // what the window shows for it
    SheetCommand command;
    std::string_view help = {}; // what a menu item does, for melvora-cli --help
};

// The one table of commands: the window and melvora-cli both take theirs from here, so they
// cannot disagree.
std::span<const NamedSheetCommand> sheetCommands();

const NamedSheetCommand &namedSheetCommand(CommandId id);
const SheetCommand &sheetCommand(CommandId id);
// What the window's button or menu item shows for the command.
std::string_view commandCaption(CommandId id);

// The command melvora-cli's word names; nothing for a word that is no command.
const NamedSheetCommand *findSheetCommand(std::string_view name);

// The chord passes a chord command is made of, in order: "+ 1 TONO (ING)" is ING --> ITA, two
// semitones up, ITA --> ING. Empty for the commands that are no chord command.
std::vector<ChordOperation> chordPasses(const SheetCommand &command);

// Whether the command rewrites chord lines by their position.
bool isChordCommand(const SheetCommand &command);

void runSheetCommand(Lines &sheet, const SheetCommand &command);

// Why a ToNamedKey command cannot move the sheet: no chord to judge a key from, or a mode other
// than the sheet's ("the sheet is in La minore"); empty when it can.
std::string keyChangeRefusal(const Lines &sheet, const SheetCommand &command);

// n complete semitone passes in a row ("+ 1 TONO" is two of them).
void semitoneSteps(Lines &sheet, Direction direction, int n);

// Sheets in English letters: "ING --> ITA", n semitone passes, "ITA --> ING".
void englishRoute(Lines &sheet, Direction direction, int n);

// The step selector's items and the semitone count each stands for; exact match only.
std::optional<int> stepSelectorCount(std::string_view item);

inline constexpr std::string_view StepSelectorItems[] = {
    "2 toni",     "3 toni",     "4 toni",      "5 toni",     "2 semitoni",
    "3 semitoni", "4 semitoni", "5 semitoni",  "6 semitoni", "7 semitoni",
    "8 semitoni", "9 semitoni", "10 semitoni",
};

// The step selector's choice: semitones in a direction, through English letters when asked.
SheetCommand stepSelectorCommand(Direction direction, int semitones, bool english);

// The pure line work behind the window's editing items.
Lines swappedPairs(const Lines &sheet);
void dropEmptyLines(Lines &sheet);
Lines lyricLines(const Lines &sheet);

} // namespace melvora
