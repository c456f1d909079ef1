// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cataloguecmd.h"
#include "cli/songbookcmd.h"
#include "transpose/chordline.h"
#include "transpose/sheetcommands.h"

#include <string>
#include <string_view>
#include <vector>

namespace melvora {

struct CommandLine {
    std::string inputPath;  // empty: standard input
    std::string outputPath; // empty: standard output
    // The sheets to read in turn, -i's first ("" is standard input); none: standard input.
    // parseCommandLine fills these; each run sets inputPath to one of them.
    std::vector<std::string> inputs;
    bool inPlace = false; // each sheet is written back to its own file
    std::vector<SheetCommand> commands;
    bool fromChordPro = false; // the sheet is read as a ChordPro song before the commands
    bool toChordPro = false;   // and written as one after them
    // Last word "key" or "capo": the sheet's key or its capo table is written instead of it.
    enum class Report { None, Key, Capo };
    Report report = Report::None;
    bool reportEnglish = false; // "key:eng", "capo:eng": English names and words
    bool catalogue = false;     // "melvora-cli catalogue ...": the sheet fields stay empty
    CatalogueRequest catalogueRequest;
    bool songbook = false; // "melvora-cli songbook ...": the sheet fields stay empty
    SongbookRequest songbookRequest;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    CommandLine line;
    std::string error; // empty when the arguments are fine
};

// args are the words after the program name. Every command takes its options anywhere among
// its words, short ("-i F", "-iF") or long ("--input F", "--input=F", "--inp F"), until "--".
ParseResult parseCommandLine(const std::vector<std::string> &args);

std::string helpText();
std::string versionText();

// One line for standard error when the sheet has a line out of place (the first one), so a
// chord command would miss chords or change lyrics; empty when everything is in place.
std::string misplacementWarning(const Lines &sheet, const std::string &source);
// The same for a line already found, with its kind.
std::string misplacementWarning(std::size_t line, LineKind kind, const std::string &source);

// What to tell of a chord line's token that is no chord, which stays as written.
std::string unreadableWarning(std::size_t line, std::string_view token, const std::string &source);

} // namespace melvora
