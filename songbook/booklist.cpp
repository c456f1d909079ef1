// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booklist.h"

#include "files/chordpro.h"
#include "songbook/commandword.h"

#include <optional>

namespace melvora {

namespace {

// Matched only as written, case and all, and checked before the "." and "/" test in entryForWord,
// so "codice:a.b" names the catalogue code "a.b" rather than a file.
constexpr std::string_view CodePrefix = "codice:";

// Only the ASCII letters A to Z of text are lowered, and prefix is compared unchanged, so a prefix
// must be given in lower case: "TITOLO: x" matches "titolo:".
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The book's title, when the line names it.
std::optional<std::string> titleOfLine(std::string_view line)
{
    // Trimming first lets blanks stand before the label. A bare "Titolo:" gives an empty title,
    // which a BookList reads as DefaultBookTitle.
    line = trimmed(line);
    for (const std::string_view label : {std::string_view("titolo:"), std::string_view("title:")}) {
        if (startsWithIgnoringCase(line, label))
            return std::string(trimmed(line.substr(label.size())));
    }
    return std::nullopt;
}

// Blanks may stand before the "#"; parseBookList keeps the remark line untrimmed, as written.
bool isRemark(std::string_view line)
{
    return trimmed(line).starts_with('#');
}

// The words of a line, as a shell splits them with double quotes; nothing for a quote left open.
std::optional<std::vector<std::string>> splitWords(std::string_view line)
{
    // Quotes may open in the middle of a word and join with what is around them, so a"b c"d is the
    // one word "ab cd", and "" is an empty word. A line of blanks gives no words.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            return words;
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    word += line[i++];
                }
            }
            // One quote left open rejects the whole line, not just its last word.
            if (!closed)
                return std::nullopt;
        }
        words.push_back(std::move(word));
    }
}

std::string quoted(std::string_view word)
{
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A bare word is quoted when it would read otherwise: empty (it would vanish), holding a blank,
// quote or backslash, starting with "#" (a remark), or reading as a title line such as "title:x".
bool needsQuotes(std::string_view word)
{
    return word.empty() || word.find_first_of(" \t\"\\") != std::string_view::npos ||
           word.starts_with('#') || titleOfLine(word).has_value();
}

} // namespace

// "canti/pace.txt" is a file, "pace" a catalogue code, "codice:a.b" the code "a.b". "codice:" with
// nothing after it, or a quoted empty word, gives an empty reference, which parseBookList reports.
BookEntry entryForWord(std::string_view word)
{
    BookEntry entry;
    if (word.starts_with(CodePrefix)) {
        entry.kind = BookEntry::Kind::Catalogue;
        entry.reference = std::string(word.substr(CodePrefix.size()));
    } else if (word.find_first_of("./") != std::string_view::npos) {
        entry.kind = BookEntry::Kind::File;
        entry.reference = std::string(word);
    } else {
        entry.kind = BookEntry::Kind::Catalogue;
        entry.reference = std::string(word);
    }
    return entry;
}

// Remarks collect until the next song line takes them, passing over empty lines and title lines.
// When several title lines appear, the last one wins.
ParsedList parseBookList(const Lines &lines)
{
    ParsedList parsed;
    std::vector<std::string> remarks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        // Counted from 1 so that problems name the line as an editor shows it.
        const std::size_t number = i + 1;
        if (trimmed(line).empty())
            continue;
        if (isRemark(line)) {
            remarks.push_back(line);
            continue;
        }
        if (std::optional<std::string> title = titleOfLine(line)) {
            parsed.list.title = std::move(*title);
            continue;
        }
        const std::optional<std::vector<std::string>> words = splitWords(line);
        if (!words) {
            parsed.problems.push_back({number, {}, "virgolette non chiuse", "unclosed quote"});
            continue;
        }
        BookEntry entry = entryForWord(words->front());
        entry.line = number;
        // A moved-from vector's contents are unspecified, so it is cleared before collecting
        // again.
        entry.remarks = std::move(remarks);
        remarks.clear();
        if (entry.reference.empty()) {
            parsed.problems.push_back({number, words->front(), "nessun codice dopo \"codice:\"",
                                       "no code after 'codice:'"});
            continue;
        }
        // Commands are stored unparsed; loadSong's parsing is the one that reports a bad one.
        entry.commands.assign(words->begin() + 1, words->end());
        parsed.list.entries.push_back(std::move(entry));
    }
    // Remarks after the last song are kept, so writeBookList puts them back at the end.
    parsed.list.closingRemarks = std::move(remarks);
    return parsed;
}

// Each prefix is added so that reading the word back gives the same kind. A code "a.b" becomes
// "codice:a.b", and a code "codice:x" becomes "codice:codice:x", since reading strips one prefix.
// A file "pace" becomes "./pace", and a file "codice:x.txt" becomes "./codice:x.txt".
std::string listWord(const BookEntry &entry)
{
    std::string word = entry.reference;
    if (entry.kind == BookEntry::Kind::Catalogue) {
        if (word.find_first_of("./") != std::string::npos || word.starts_with(CodePrefix))
            word.insert(0, CodePrefix);
    } else if (word.find_first_of("./") == std::string::npos || word.starts_with(CodePrefix)) {
        word.insert(0, "./");
    }
    return needsQuotes(word) ? quoted(word) : word;
}

// "Titolo: " is read back by titleOfLine. A Sheet entry is skipped together with its remarks.
Lines writeBookList(const BookList &list)
{
    Lines lines;
    if (!list.title.empty())
        lines.push_back("Titolo: " + list.title);
    for (const BookEntry &entry : list.entries) {
        if (entry.kind == BookEntry::Kind::Sheet)
            continue;
        lines.insert(lines.end(), entry.remarks.begin(), entry.remarks.end());
        std::string line = listWord(entry);
        for (const std::string &command : entry.commands) {
            line += ' ';
            line += needsQuotes(command) ? quoted(command) : command;
        }
        lines.push_back(std::move(line));
    }
    lines.insert(lines.end(), list.closingRemarks.begin(), list.closingRemarks.end());
    return lines;
}

namespace {

// A word a list names a sheet file by: a path, or a name with a sheet's extension.
bool namesSheetFile(std::string_view word)
{
    // A "/" makes a path. Otherwise ChordPro is judged by name, or else by a "txt" extension in
    // any case: "pace.TXT" names a file, "a.b" does not.
    if (word.find('/') != std::string_view::npos || isChordProName(word))
        return true;
    // The last dot counts, so "x.tar.txt" has "txt"; a trailing dot leaves an empty extension,
    // which fails.
    const std::size_t dot = word.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(word.substr(dot + 1));
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == "txt";
}

} // namespace

// One line that is neither skipped, a command-only line nor a sheet file's line makes the whole
// text a sheet. Remarks, blanks and a title alone count no song, so they give false.
bool looksLikeBookList(const Lines &lines)
{
    std::size_t songs = 0;
    for (const std::string &line : lines) {
        if (trimmed(line).empty() || isRemark(line) || titleOfLine(line))
            continue;
        const std::optional<std::vector<std::string>> words = splitWords(line);
        if (!words)
            return false;
        // A sheet file named first makes a song line even when a command after it is mistyped,
        // which loading the song then names.
        bool commandsOnly = true;
        // The loop stops at the first word that is not a command.
        for (std::size_t w = 1; w < words->size() && commandsOnly; ++w) {
            CommandWordFault fault = CommandWordFault::None;
            // A word parseCommandWord rejects with a fault still counts as a command, so a
            // mistyped command does not turn the list into a sheet.
            commandsOnly =
                !parseCommandWord((*words)[w], fault).empty() || fault != CommandWordFault::None;
        }
        if (!commandsOnly && !namesSheetFile(words->front()))
            return false;
        ++songs;
    }
    return songs > 0;
}

} // namespace melvora
