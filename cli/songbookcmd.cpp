// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/songbookcmd.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/cataloguefolder.h"
#include "cli/sheetio.h"
#include "files/chordpro.h"
#include "files/filewriter.h"
#include "files/textfile.h"
#include "songbook/bookpdf.h"
#include "songbook/commandword.h"

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace {

// Each failure here returns 2, the status melvora-cli's other failures return too.
constexpr int errorStatus = 2;

// Below this many songs a book is made before anyone would wait for it.
constexpr std::size_t SongsWorthTelling = 10;

// Songs read from one list, or named on the command line.
struct SongGroup {
    std::string listName; // empty for songs named on the command line
    // The entries in the order they were read; commands given after a song on the command line are
    // appended to that entry.
    BookList list;
    // Handed to loadSong for every entry of the group: a list's folder (empty for command-line
    // songs) and the catalogue path.
    SongSources sources;
};

bool isRegularFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Everything up to and including the last slash: "books/pop.txt" gives "books/", a bare "pop.txt"
// gives an empty string.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file that reads as a list of songs, or nothing when it is a song (or no file at all).
std::optional<Lines> listLines(const std::string &word)
{
    // A ChordPro name is always a song. Only an existing regular file is read as a candidate list;
    // a failed read or text that does not look like a list gives nothing, and the word is then
    // taken as a song.
    if (isChordProName(word) || !isRegularFile(word))
        return std::nullopt;
    const Result<std::string> bytes = readTextFile(word);
    if (!bytes)
        return std::nullopt;
    Lines lines = decodeText(*bytes).lines;
    if (!looksLikeBookList(lines))
        return std::nullopt;
    return lines;
}

} // namespace

std::string_view songbookUsage()
{
    return "usage: melvora-cli songbook [-o FILE.pdf] [--lyrics] [--paper=A4|A5|Letter]\n"
           "                            [--share-pages] [--title=TEXT] [-f CATALOGUE]\n"
           "                            SONG|LIST [COMMAND...]...\n"
           "SONG is a sheet file (.txt, ChordPro .cho) or a catalogue code (C031); the commands\n"
           "after it run on it first (to-key:Sol, capo:3, up:2, align...). LIST is a text file\n"
           "naming one song a line, a path or a code and its commands, \"#\" remarks and a line\n"
           "\"Titolo: ...\" for the book. Without -o the PDF goes to standard output.\n";
}

int songbookMain(const SongbookRequest &request, const std::string &programFolder,
                 std::ostream &err)
{
    auto fail = [&err](const std::string &message) {
        err << "melvora-cli: " << message << '\n';
        return errorStatus;
    };
    // Checked before anything is read, so a run meant for a terminal fails at once.
    if (request.output.empty() && ::isatty(STDOUT_FILENO))
        return fail("songbook: a PDF is no text for the terminal; name a file with -o FILE.pdf");

    const std::string catalogue = request.catalogue.empty()
                                      ? catalogueFilePath(catalogueFolder(programFolder))
                                      : request.catalogue;
    std::vector<SongGroup> groups;
    std::vector<std::string> problems;
    std::string title = request.title;
    // Songs named on the command line join the last group only when it is itself a command-line
    // group. A list in between starts a new group, so "a.txt list.txt b.txt" gives three groups
    // and keeps the words' order.
    auto commandLineGroup = [&]() -> SongGroup & {
        if (groups.empty() || !groups.back().listName.empty())
            groups.push_back({{}, {}, {{}, catalogue}});
        return groups.back();
    };
    // True only while the last word that was not a command was a song, so
    // groups.back().list.entries.back() below is that song's entry.
    bool songBefore = false;
    for (const std::string &word : request.words) {
        CommandWordFault fault = CommandWordFault::None;
        // A word that parses to a command, or fails as one, is never a song. A faulty command is
        // still attached to its song rather than read as a file name.
        if (!parseCommandWord(word, fault).empty() || fault != CommandWordFault::None) {
            // A command follows the song it is for.
            if (!songBefore)
                return fail("songbook: '" + word +
                            "' comes before any song: a command follows "
                            "the song it runs on");
            groups.back().list.entries.back().commands.push_back(word);
            continue;
        }
        if (std::optional<Lines> lines = listLines(word)) {
            ParsedList parsed = parseBookList(*lines);
            for (const BookProblem &problem : parsed.problems)
                problems.push_back(problemEnglish(problem, word));
            // An explicit --title wins; otherwise the first list that has a title names the book.
            if (title.empty())
                title = parsed.list.title;
            groups.push_back({word, std::move(parsed.list), {folderOf(word), catalogue}});
            // Commands after a list would have no one song to run on.
            songBefore = false;
            continue;
        }
        // A file is a song whatever its name; another word as a list would read it.
        BookEntry entry = isRegularFile(word) ? BookEntry{} : entryForWord(word);
        if (isRegularFile(word))
            entry.reference = word;
        commandLineGroup().list.entries.push_back(std::move(entry));
        songBefore = true;
    }

    // Checked before any song is loaded, so a missing PDF facility is reported without reading the
    // songs.
    if (const Result<void> ready = bookPdfReady(); !ready)
        return fail("songbook: " + ready.error().message);

    std::size_t total = 0;
    for (const SongGroup &group : groups)
        total += group.list.entries.size();
    // Progress is shown only for more than 10 songs and only on a terminal. The "\r" rewrites one
    // line: with 12 songs it ends as "12 of 12 songs read".
    const bool tell = total > SongsWorthTelling && ::isatty(STDERR_FILENO);
    std::size_t done = 0;
    Book book;
    book.title = title.empty() ? std::string(DefaultBookTitle) : title;
    for (const SongGroup &group : groups) {
        for (const BookEntry &entry : group.list.entries) {
            LoadedSong song = loadSong(entry, group.sources);
            if (song.song)
                book.songs.push_back(std::move(*song.song));
            for (const BookProblem &problem : song.problems)
                problems.push_back(problemEnglish(problem, group.listName));
            ++done;
            if (tell)
                err << "\rmelvora-cli: songbook: " << done << " of " << total << " songs read"
                    << std::flush;
        }
    }
    if (tell)
        err << '\n';
    // Every problem at once, and no PDF: a book missing a song is no book to print.
    if (!problems.empty()) {
        for (const std::string &problem : problems)
            err << "melvora-cli: " << problem << '\n';
        return errorStatus;
    }
    // Reached when nothing was named, or only commands-free lists with no entries, without any
    // problem reported.
    if (book.songs.empty())
        return fail("songbook: no song given");

    if (tell)
        err << "melvora-cli: songbook: drawing the pages\n" << std::flush;
    const Result<std::string> pdf = bookPdf(book, request.options);
    if (!pdf)
        return fail("songbook: " + pdf.error().message);
    const std::string place = request.output.empty() ? "standard output" : request.output;
    // Standard output is written directly; a named file goes through the safe writer, so a failed
    // write leaves the file at request.output unchanged.
    const Result<void> written =
        request.output.empty() ? writeInto(STDOUT_FILENO, place, allOf(*pdf))
                               : writeFileSafely(request.output, *pdf, SpecialTargets::WriteInto);
    if (!written) {
        // A closed pipe ends the program by SIGPIPE with no message; any other failure is reported
        // below.
        if (request.output.empty())
            endIfReaderGone(written.error().systemError);
        return fail(place + ": " + englishReason(written.error()));
    }
    return 0;
}

} // namespace melvora
