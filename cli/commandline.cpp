// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "melvoraversion.h"
#include "songbook/commandword.h"
#include "transpose/chordline.h"
#include "transpose/legend.h"
#include "transpose/key.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace melvora {

namespace {

// "key", "key:eng", "capo", "capo:eng": what is written instead of the sheet.
std::optional<std::pair<CommandLine::Report, bool>> parseReport(std::string_view word)
{
    using Report = CommandLine::Report;
    // Only the four exact words match, so "keys" or "key:it" give nothing and are tried as other
    // commands; the second member is true for the ":eng" forms, so "capo:eng" gives (Capo, true).
    if (word == "key" || word == "key:eng")
        return std::pair(Report::Key, word.ends_with(":eng"));
    if (word == "capo" || word == "capo:eng")
        return std::pair(Report::Capo, word.ends_with(":eng"));
    return std::nullopt;
}

// Identifies each option independently of how it was spelled, so a short and a long spelling lead
// to the same handling.
enum class OptionId {
    Input,
    Output,
    InPlace,
    File,
    Help,
    Version,
    Lyrics,
    Paper,
    SharePages,
    Title
};

// One row of optionRules; takesValue decides whether an "=" part, the rest of a short cluster or
// the next argument becomes the option's value.
struct OptionRule {
    OptionId id;
    char shortName; // 0: the long form only
    std::string_view longName;
    bool takesValue;
};

// Every command's options; each command refuses those of the others by name.
constexpr OptionRule optionRules[] = {
    {OptionId::Input, 'i', "input", true},
    {OptionId::Output, 'o', "output", true},
    {OptionId::InPlace, 'I', "in-place", false},
    {OptionId::File, 'f', "file", true},
    {OptionId::Help, 'h', "help", false},
    {OptionId::Version, 0, "version", false},
    // songbook's own.
    {OptionId::Lyrics, 0, "lyrics", false},
    {OptionId::Paper, 0, "paper", true},
    {OptionId::SharePages, 0, "share-pages", false},
    {OptionId::Title, 0, "title", true},
};

// One argument as read: an option with its value, or a word.
struct Argument {
    const OptionRule *option = nullptr; // null: a word
    std::string text;                   // the option as written ("--input", "-i"), or the word
    // Empty for options that take no value; addOption refuses an empty value for those that take
    // one.
    std::string value;
};

struct Arguments {
    std::vector<Argument> items;
    // When this is set, the caller still sees every item read before the bad argument.
    std::string error; // the first argument that could not be read; items stop before it
};

std::string unknownOption(std::string_view written)
{
    return "unknown option '" + std::string(written) + "' (melvora-cli --help lists the options)";
}

// A long option may be shortened as long as it names one ("--inp"); one that names several says
// which, as getopt does: "option '--in' is ambiguous; possibilities: '--input' '--in-place'".
const OptionRule *findLongOption(std::string_view name, std::string &error)
{
    // An exact name returns at once even if it also begins another name; otherwise every name it
    // begins is collected, so "--out" finds only output while "--in" finds input and in-place and
    // is refused.
    std::vector<const OptionRule *> found;
    for (const OptionRule &rule : optionRules) {
        if (rule.longName == name)
            return &rule;
        if (!name.empty() && rule.longName.starts_with(name))
            found.push_back(&rule);
    }
    // Also reached for "--=x", whose name is empty: the empty name is never treated as a prefix,
    // so the error reads "unknown option '--'".
    if (found.empty()) {
        error = unknownOption("--" + std::string(name));
        return nullptr;
    }
    if (found.size() > 1) {
        error = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
        // The possibilities are listed in the order of optionRules.
        for (const OptionRule *rule : found)
            error += " '--" + std::string(rule->longName) + "'";
        return nullptr;
    }
    return found.front();
}

// Returns the first rule with that letter, or null; rules whose shortName is 0 have only a long
// form.
const OptionRule *findShortOption(char name)
{
    for (const OptionRule &rule : optionRules) {
        if (rule.shortName == name)
            return &rule;
    }
    return nullptr;
}

// Splits args into options and words in the order written, stopping at the first argument that
// cannot be read.
Arguments readArguments(const std::vector<std::string> &args)
{
    Arguments result;
    auto addOption = [&result](const OptionRule &rule, std::string text,
                               std::optional<std::string> value) {
        // A missing value, as in a trailing "-o", and an empty one, as in "--output=", are both
        // refused; the message names what is wanted, for instance "option --paper needs a paper
        // size".
        if (rule.takesValue && (!value || value->empty())) {
            const std::string_view what = rule.id == OptionId::Paper   ? "a paper size"
                                          : rule.id == OptionId::Title ? "a title"
                                                                       : "a file name";
            result.error = "option " + text + " needs " + std::string(what);
            return false;
        }
        // Only the "=" form can hand a value to a flag: "--help=x" is refused, while a short flag
        // never gets a value.
        if (!rule.takesValue && value) {
            result.error = "option " + text + " takes no value";
            return false;
        }
        result.items.push_back({&rule, std::move(text), value.value_or("")});
        return true;
    };
    // optionsEnded is set by "--"; words counts the words read so far; catalogue becomes true once
    // the first word is "catalogue".
    bool optionsEnded = false;
    std::size_t words = 0;
    bool catalogue = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool last = i + 1 == args.size();
        // A word is anything after "--", a lone "-" (standard input or output) or an argument that
        // does not start with a dash.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            // "catalogue title KEY": the query's argument is taken as written, as an option's
            // value is, so a title may start with a dash.
            const std::optional<std::string_view> argument =
                catalogue && words == 1 ? catalogueQueryArgument(arg) : std::nullopt;
            // Set after the check above, so the word "catalogue" itself is never treated as a
            // query.
            catalogue = catalogue || (words == 0 && arg == "catalogue");
            ++words;
            result.items.push_back({nullptr, arg, {}});
            // A query written last takes nothing here; catalogueWords later reports the missing
            // argument.
            if (argument && !argument->empty() && !last) {
                // "catalogue title -- -x" skips the "--", ends the options and takes "-x"; a "--"
                // written last is itself taken as the argument.
                if (args[i + 1] == "--" && i + 2 < args.size()) {
                    optionsEnded = true;
                    ++i;
                }
                result.items.push_back({nullptr, args[++i], {}});
                ++words;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Without "=", equals - 2 wraps to a huge count and substr takes the whole rest of the
        // argument as the name.
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const OptionRule *rule =
                findLongOption(std::string_view(arg).substr(2, equals - 2), result.error);
            if (!rule)
                return result;
            std::optional<std::string> value;
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (rule->takesValue && !last)
                value = args[++i];
            // The full long name is recorded, so errors about "--inp" name "--input".
            if (!addOption(*rule, "--" + std::string(rule->longName), value))
                return result;
            continue;
        }
        // A cluster of short options ("-hi"); the first that takes a value takes the rest.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const OptionRule *rule = findShortOption(arg[at]);
            const std::string text = "-" + std::string(1, arg[at]);
            if (!rule) {
                result.error = unknownOption(text);
                return result;
            }
            std::optional<std::string> value;
            if (rule->takesValue && at + 1 < arg.size())
                value = arg.substr(at + 1);
            else if (rule->takesValue && !last)
                value = args[++i];
            if (!addOption(*rule, text, value))
                return result;
            // A value-taking option has used the rest of the cluster or the next argument, so no
            // letters remain for it.
            if (rule->takesValue)
                break;
        }
    }
    return result;
}

// The options that only songbook accepts; other commands refuse them by name.
bool isSongbookOption(OptionId id)
{
    return id == OptionId::Lyrics || id == OptionId::Paper || id == OptionId::SharePages ||
           id == OptionId::Title;
}

// An option of "melvora-cli songbook": empty when it is one, else why not.
std::string songbookOption(const Argument &item, SongbookRequest &request)
{
    // Help and Version never arrive here because parseCommandLine returns on them first; Input and
    // InPlace reach the default case and are refused.
    switch (item.option->id) {
    case OptionId::Output:
    case OptionId::File: {
        std::string &path =
            item.option->id == OptionId::Output ? request.output : request.catalogue;
        // Values are never empty, since addOption refuses that, so a set path reliably marks a
        // repeated -o or -f.
        if (!path.empty())
            return "option " + item.text + " given twice";
        path = item.value;
        return {};
    }
    case OptionId::Lyrics:
        // Repeating --lyrics or --share-pages is harmless: each only sets a flag.
        request.options.edition = BookEdition::Lyrics;
        return {};
    case OptionId::SharePages:
        request.options.sharePages = true;
        return {};
    case OptionId::Paper:
        if (const std::optional<BookPaper> paper = paperNamed(item.value)) {
            request.options.paper = *paper;
            return {};
        }
        return "no paper named '" + item.value + "' (A4, A5, Letter)";
    case OptionId::Title:
        // A later --title replaces an earlier one without complaint.
        request.title = item.value;
        return {};
    default:
        break;
    }
    return "option " + item.text + " is not for songbook, which takes its songs as words";
}

// words[0] is "catalogue" and words[1] the query; an empty argument name means the query takes
// none, so {catalogue, Q} uses two words and a query needing one uses three; anything further is
// refused.
std::string catalogueWords(const std::vector<std::string> &words, CatalogueRequest &request)
{
    if (words.size() < 2)
        return "no query given";
    request.query = words[1];
    const std::optional<std::string_view> argument = catalogueQueryArgument(request.query);
    if (!argument)
        return "unknown query '" + request.query + "'";
    std::size_t used = 2;
    if (!argument->empty()) {
        if (words.size() < 3)
            return "query '" + request.query + "' needs its " + std::string(*argument);
        request.argument = words[2];
        used = 3;
    }
    if (words.size() > used)
        return "unexpected '" + words[used] + "' after the query";
    return {};
}

// The sheet commands in order, from-chordpro before them and to-chordpro after them, and the
// sheet to read when a word names a file.
std::string sheetWords(const std::vector<std::string> &words, CommandLine &line)
{
    for (const std::string &arg : words) {
        if (arg == "from-chordpro") {
            // Any earlier command, conversion or report, or a second from-chordpro, makes this an
            // error, because the conversion must feed every command.
            if (line.fromChordPro || line.toChordPro || !line.commands.empty())
                return "from-chordpro must come before every command: the others work on the "
                       "sheet it reads";
            line.fromChordPro = true;
            continue;
        }
        const bool toChordPro = arg == "to-chordpro";
        const auto report = parseReport(arg);
        std::string stepError;
        const std::vector<SheetCommand> commands =
            toChordPro || report ? std::vector<SheetCommand>() : parseCommandWord(arg, stepError);
        const bool command = toChordPro || report || !commands.empty();
        // Checked before the to-chordpro rule, so after "key" any command, another report or
        // to-chordpro reports this message; file names after a report are still accepted.
        if (command && line.report != CommandLine::Report::None)
            return "key and capo come last: they write a report instead of the sheet ('" + arg +
                   "' after it)";
        // Also refuses a second to-chordpro, since that is a command word too.
        if (command && line.toChordPro)
            return "to-chordpro must come after every command: it writes the sheet they made ('" +
                   arg + "' after it)";
        if (toChordPro) {
            line.toChordPro = true;
            continue;
        }
        if (report) {
            line.report = report->first;
            line.reportEnglish = report->second;
            continue;
        }
        if (!commands.empty()) {
            line.commands.insert(line.commands.end(), commands.begin(), commands.end());
            continue;
        }
        // The word parsed as no command but parseCommandWord reported a problem with it; the word
        // is added to that message.
        if (!stepError.empty())
            return stepError + " in '" + arg + "'";
        // Other words name sheets to read in turn ("melvora-cli up a.txt b.txt"). A word that
        // names no file is a mistyped command, unless it is written as a file name is.
        struct stat info {};
        // A word containing '.' or '/' is taken as a file name without checking that it exists;
        // any other word must name an existing file, so "upp" is an unknown command while an
        // existing file "README" is read.
        const bool fileName = arg.find_first_of("./") != std::string::npos;
        if (arg != "-" && !fileName && ::stat(arg.c_str(), &info) != 0) {
            // "catalogue" in any place but the first is read here as a sheet word, so its own hint
            // is given.
            if (arg == "catalogue")
                return "'catalogue' must be the first word: melvora-cli catalogue QUERY";
            return "unknown command '" + arg + "' (melvora-cli --help lists the commands)";
        }
        line.inputs.push_back(arg);
    }
    // File names alone are not enough: at least one command, conversion or report is required.
    if (line.commands.empty() && !line.fromChordPro && !line.toChordPro &&
        line.report == CommandLine::Report::None)
        return "no command given; usage: melvora-cli [-i FILE] [-o FILE] COMMAND... "
               "[FILE] (melvora-cli --help lists the commands)";
    return {};
}

// Where the sheets go: one output file takes one sheet; in place, each goes back to its file.
std::string sheetTargets(const CommandLine &line)
{
    // In place, each input must be a real file that a sheet is written back to, so reports, -o, no
    // inputs and standard input are all refused.
    if (line.inPlace) {
        if (line.report != CommandLine::Report::None)
            return "key and capo write a report, not a sheet: --in-place has nothing to rewrite";
        if (!line.outputPath.empty())
            return "--in-place writes each sheet to its own file; it takes no -o";
        if (line.inputs.empty())
            return "--in-place needs the files to rewrite: melvora-cli -I COMMAND... FILE...";
        if (std::find(line.inputs.begin(), line.inputs.end(), "-") != line.inputs.end())
            return "--in-place cannot rewrite standard input";
    } else if (line.inputs.size() > 1 && !line.outputPath.empty() && line.outputPath != "-") {
        return "-o takes one sheet; several go to standard output in turn, or back to their "
               "files with --in-place";
    }
    return {};
}

} // namespace

// Works in two passes: words are gathered first, so the first word decides whether options are
// judged as catalogue's, songbook's or the sheet commands'; then each option is checked in order
// and the first error is returned.
ParseResult parseCommandLine(const std::vector<std::string> &args)
{
    ParseResult result;
    CommandLine &line = result.line;
    const Arguments arguments = readArguments(args);
    std::vector<std::string> words;
    for (const Argument &item : arguments.items) {
        if (!item.option)
            words.push_back(item.text);
    }
    // Options written before the first word still count for that command: "-o b.pdf songbook
    // a.txt" sets the book's output.
    line.catalogue = !words.empty() && words.front() == "catalogue";
    line.songbook = !words.empty() && words.front() == "songbook";
    // Options in the order given: a help asked before a mistake still shows.
    for (const Argument &item : arguments.items) {
        if (!item.option)
            continue;
        const OptionId id = item.option->id;
        // Returns at once with no error and the rest unchecked, even after a later bad option or a
        // read error.
        if (id == OptionId::Help || id == OptionId::Version) {
            (id == OptionId::Help ? line.help : line.version) = true;
            return result;
        }
        if (line.songbook) {
            result.error = songbookOption(item, line.songbookRequest);
            if (!result.error.empty())
                return result;
            continue;
        }
        if (isSongbookOption(id)) {
            result.error = "option " + item.text + " is for songbook: melvora-cli songbook " +
                           item.text + " SONG...";
            return result;
        }
        // For sheet commands only -i, -o and -I remain once this and the next check pass.
        if (id == OptionId::File && !line.catalogue) {
            result.error = "option " + item.text + " names a catalogue: melvora-cli catalogue " +
                           item.text + " FILE QUERY";
            return result;
        }
        // In a catalogue, -I falls through to the refusal below.
        if (id == OptionId::InPlace && !line.catalogue) {
            line.inPlace = true;
            continue;
        }
        // A catalogue accepts -f alone.
        if (id != OptionId::File && line.catalogue) {
            result.error =
                "option " + item.text + " is not for catalogue, which prints to standard output";
            return result;
        }
        // By now id is Input or Output for sheet commands, or File in a catalogue, so one of these
        // three paths is the one set.
        std::string &path = id == OptionId::Input    ? line.inputPath
                            : id == OptionId::Output ? line.outputPath
                                                     : line.catalogueRequest.file;
        if (!path.empty()) {
            result.error = "option " + item.text + " given twice";
            return result;
        }
        path = item.value;
    }
    // A read error comes after the option checks, so a help or an option error before the bad
    // argument is reported in its place.
    if (!arguments.error.empty()) {
        result.error = arguments.error;
        return result;
    }
    if (line.songbook) {
        // The words after "songbook" are its songs and their commands; an -o of "-" means standard
        // output.
        line.songbookRequest.words.assign(words.begin() + 1, words.end());
        if (line.songbookRequest.words.empty())
            result.error = "no song given";
        if (line.songbookRequest.output == "-")
            line.songbookRequest.output.clear();
        return result;
    }
    // -i's file comes first, ahead of files written among the commands.
    if (!line.inputPath.empty())
        line.inputs.push_back(line.inputPath);
    result.error =
        line.catalogue ? catalogueWords(words, line.catalogueRequest) : sheetWords(words, line);
    // Targets are checked only once the words are valid, so the first error stays the one
    // reported.
    if (result.error.empty() && !line.catalogue)
        result.error = sheetTargets(line);
    // "-" is standard input or output, as everywhere.
    for (std::string &input : line.inputs) {
        if (input == "-")
            input.clear();
    }
    // The first input, or empty for standard input, so a single-sheet run needs no other field.
    line.inputPath = line.inputs.empty() ? std::string() : line.inputs.front();
    if (line.outputPath == "-")
        line.outputPath.clear();
    return result;
}

std::string helpText()
{
    std::string text =
        "Usage: melvora-cli [-i FILE] [-o FILE | -I] [from-chordpro] COMMAND... [to-chordpro] "
        "[FILE...]\n"
        "       melvora-cli catalogue [-f FILE] QUERY   (melvora-cli catalogue --help)\n"
        "       melvora-cli songbook [-o FILE.pdf] SONG|LIST [COMMAND...]...   "
        "(melvora-cli songbook --help)\n"
        "\n"
        "Reads a song sheet from FILE (standard input by default), runs the "
        "commands in order on its\n"
        "chord lines (the 1st, 3rd, 5th... line; the lyric lines under them are "
        "never changed) and\n"
        "writes the sheet to FILE (standard output by default).\n"
        "\n"
        "Commands, each beside the main window's button or menu item that does the same:\n";
    // Pads each name to a 16-column field: "up:N" gets 12 spaces and "up:N:eng" 8, so the captions
    // line up.
    auto row = [&text](std::string_view name, std::string_view caption) {
        text += "  ";
        text += name;
        text.append(16 - name.size(), ' ');
        text += caption;
        text += '\n';
    };
    for (const auto &named : sheetCommands()) {
        // Chord commands show their caption as written; the others show it as a quoted menu item
        // followed by their help.
        if (isChordCommand(named.command))
            row(named.name, named.caption);
        else
            row(named.name,
                "menu \"" + std::string(named.caption) + "\"" + std::string(named.help));
    }
    row("up:N", "step selector, \"+\", \"N semitoni\" (N from 1 to 10; \"2 toni\" is up:4)");
    row("down:N", "step selector, \"-\", \"N semitoni\"");
    row("up:N:eng", "step selector, \"+\", \"N semitoni\", \"Notaz. anglosassone\" ticked");
    row("down:N:eng", "step selector, \"-\", \"N semitoni\", \"Notaz. anglosassone\" ticked");
    row("to-key:KEY", "menu \"Trasporta in...\": to a key, spelled as it is written (to-key:Lam)");
    row("to-key:KEY:eng", "the same, then every chord in English letters");
    row("capo:N", "menu \"Capotasto...\": the shapes for a capo on fret N (0 to 9; 0: none)");
    row("key", "the panel's \"Tonalit\xC3\xA0\": the sheet's key instead of the sheet (last)");
    row("key:eng", "the same in English: \"G major\"");
    row("capo", "menu \"Capotasto...\": its list instead of the sheet, best fret first (last)");
    row("capo:eng", "the same in English");
    row("from-chordpro", "menu \"Apri...\" of a .cho file (first: read ChordPro as a sheet)");
    row("to-chordpro", "menu \"Esporta ChordPro...\" (last: write the sheet as ChordPro)");
    text +=
        "\n"
        "Chord names: up, down, tone-up, tone-down, up:N and down:N move Italian (Do Re Mi...)\n"
        "and English (C D E...) chords alike, each kept in its notation; the -eng commands and\n"
        "up:N:eng, down:N:eng read English letters and write every chord in English; eng-ita\n"
        "reads English names, ita-eng Italian ones; m-dash, dash-m, flat-sharp and sharp-flat\n"
        "read both.\n"
        "\n"
        "A sheet pasted from elsewhere may have titles, labels or blank lines that put chords on\n"
        "lyric lines; a chord command then warns on standard error. Put 'align' first to lay the\n"
        "sheet out in chord and lyric pairs: melvora-cli align tone-up < canto.txt\n"
        "\n"
        "to-key moves every chord from the key the sheet is judged in to the one named, by the\n"
        "nearer way, and spells it with that key's sharps or flats (Fa, Sib, Mib, Lab, Reb and\n"
        "their minors take flats); the key keeps the sheet's mode. capo:N rewrites the chords as\n"
        "the shapes to play with a capo on fret N, under the line \"Capotasto al N\xC2\xB0 "
        "tasto\"\n"
        "(a ChordPro {capo}); capo:0 gives the sounding chords back.\n"
        "\n"
        "from-chordpro, before every command, reads the sheet as a ChordPro song (each chord\n"
        "inside its lyric line) and lays it out in chord and lyric pairs; to-chordpro, after\n"
        "every command, writes the sheet as ChordPro. Either alone converts; with both, a\n"
        "ChordPro song is transposed: melvora-cli from-chordpro tone-up to-chordpro -i canto.cho\n"
        "The sheet is then written in the encoding and line ends it came in.\n"
        "\n"
        "A FILE among the commands is read as with -i; several are read in turn and written one\n"
        "after the other, as cat writes them. \"-\" is standard input or output.\n"
        "Options and commands may come in any order; the commands run in theirs.\n"
        "\n"
        "songbook puts many songs into one PDF book, as the window's \"Canzoniere...\" does:\n"
        "sheet files and catalogue codes, each followed by the commands to run on it, or lists of\n"
        "them; a cover, the contents, each song with its key, capo and chord diagrams, and an\n"
        "index of titles and first lines past 20 songs. --lyrics makes the words-only edition.\n"
        "\n"
        "Options:\n"
        "  -i, --input FILE   read the sheet from FILE (also --input=FILE, -iFILE)\n"
        "  -o, --output FILE  write the sheet to FILE, replacing it only once complete\n"
        "  -I, --in-place     write each sheet back to its own file, whole or not at all\n"
        "  --                 no options after it: a FILE may start with a dash\n"
        "  -h, --help         show this help\n"
        "      --version      show the version\n";
    return text;
}

std::string versionText()
{
    return std::string("melvora-cli ") + MelvoraVersion +
           "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string misplacementWarning(const Lines &sheet, const std::string &source)
{
    const std::size_t line = firstMisplacedLine(sheet);
    if (line != NoMisplacedLine)
        return misplacementWarning(line, lineKindAt(sheet, line), source);
    for (std::size_t i = 0; i < sheet.size(); i += 2) {
        // Within one line an unreadable chord is reported before a stale legend, and only the
        // first finding in the sheet is returned.
        if (const std::string_view token = unreadableChord(sheet[i]); !token.empty())
            return unreadableWarning(i, token, source);
        if (const std::string_view legend = staleLegend(sheet[i]); !legend.empty())
            return "warning: " + source + ", line " + std::to_string(i + 1) +
                   ": fingering of another chord: " + std::string(legend);
    }
    return {};
}

// line is a 0-based index; it is written 1-based.
std::string unreadableWarning(std::size_t line, std::string_view token, const std::string &source)
{
    return "warning: " + source + ", line " + std::to_string(line + 1) +
           ": chord not recognised: " + std::string(token) +
           "; it stays as written while the other chords move";
}

std::string misplacementWarning(std::size_t line, LineKind kind, const std::string &source)
{
    // Any kind other than Chord or Inline keeps this wording.
    const char *what = "text on a chord line";
    switch (kind) {
    case LineKind::Chord:
        what = "chords on a lyric line";
        break;
    case LineKind::Inline:
        what = "chords in brackets";
        break;
    default:
        break;
    }
    return "warning: " + source + ", line " + std::to_string(line + 1) + ": " + what +
           "; chords may stay unchanged and lyrics change ('align' first puts them in place)";
}

} // namespace melvora
