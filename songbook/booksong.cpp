// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booksong.h"

#include "catalogue/cataloguefile.h"
#include "chords/chordshapes.h"
#include "files/chordpro.h"
#include "files/textfile.h"
#include "songbook/commandword.h"
#include "text/encoding.h"
#include "transpose/align.h"
#include "transpose/key.h"
#include "transpose/tabs.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace melvora {

namespace {

// Written into a song's key line, and matched at the start of a chord line to find a key the sheet
// declares.
constexpr std::string_view KeyLabel = "Tonalità:";

// Only ASCII letters change; directive names are compared in lower case.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string withoutTrailingBlanks(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

struct Directive {
    std::string name;
    std::string value;
};

// "{title: Pace}" gives name "title" and value "Pace", "{c Note}" name "c" and value "Note",
// "{soc}" name "soc" and an empty value. The name is lowered; the value keeps its case.
std::optional<Directive> directiveOf(std::string_view line)
{
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '{' || line.back() != '}')
        return std::nullopt;
    const std::string_view inside = trimmed(line.substr(1, line.size() - 2));
    const std::size_t end = inside.find_first_of(": \t");
    Directive d{lowered(inside.substr(0, end)), {}};
    if (end != std::string_view::npos) {
        // The value starts at the separator; trimming before and after dropping one ":" makes
        // "{title : x}" and "{title:x}" both give "x".
        std::string_view value = trimmed(inside.substr(end));
        if (value.starts_with(':'))
            value.remove_prefix(1);
        d.value = std::string(trimmed(value));
    }
    return d;
}

// The heading a ChordPro song names: its title, and who wrote it.
SongHeading chordProHeading(const Lines &song)
{
    SongHeading heading;
    std::string subtitle;
    for (const std::string &line : song) {
        const std::optional<Directive> d = directiveOf(line);
        // A directive with no value is skipped, so "{title:}" does not block a later title.
        if (!d || d->value.empty())
            continue;
        // The first title wins, and the author comes from whichever of artist, composer or
        // lyricist appears first.
        if ((d->name == "title" || d->name == "t") && heading.title.empty())
            heading.title = d->value;
        else if ((d->name == "artist" || d->name == "composer" || d->name == "lyricist") &&
                 heading.author.empty())
            heading.author = d->value;
        else if ((d->name == "subtitle" || d->name == "st") && subtitle.empty())
            subtitle = d->value;
    }
    // A subtitle most often names the author when nothing else does.
    if (heading.author.empty())
        heading.author = subtitle;
    return heading;
}

// What a ChordPro directive left as a lyric line shows in the book: a comment its text, the
// start of a chorus its label; nothing for the others, which say how the song is laid out.
std::optional<std::string> directiveText(const Directive &d)
{
    // A comment with an empty value still yields an empty line. The directives not listed here
    // give nothing and are dropped by songFromSheet.
    static const std::set<std::string> comments{"c",  "comment",     "ci",       "comment_italic",
                                                "cb", "comment_box", "highlight"};
    if (comments.count(d.name))
        return d.value;
    if (d.name == "soc" || d.name == "start_of_chorus")
        return d.value.empty() ? std::string("Rit.") : d.value;
    return std::nullopt;
}

// "canti/pace.txt" gives "pace", "a.b.c" gives "a.b". A name starting with its only dot, such as
// ".pace", is kept whole.
std::string fileStem(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Sheet lines alternate chords and lyrics. An odd count gets empty lyrics for the last pair: 5
// lines make 3 pairs.
std::vector<BookPair> pairsOf(const Lines &sheet)
{
    std::vector<BookPair> pairs;
    pairs.reserve(sheet.size() / 2 + 1);
    for (std::size_t i = 0; i < sheet.size(); i += 2)
        pairs.push_back({sheet[i], i + 1 < sheet.size() ? sheet[i + 1] : std::string()});
    return pairs;
}

Lines linesOf(const std::vector<BookPair> &pairs)
{
    Lines lines;
    lines.reserve(pairs.size() * 2);
    for (const BookPair &pair : pairs) {
        lines.push_back(pair.chords);
        lines.push_back(pair.lyrics);
    }
    return lines;
}

bool isBlankText(std::string_view text)
{
    return trimmed(text).empty();
}

// "Titolo [Autore]", as "COPIA IL TESTO" heads a catalogue song.
SongHeading splitTitleEntry(std::string line)
{
    line = std::string(trimmed(line));
    const std::size_t open = line.rfind(" [");
    if (line.ends_with(']') && open != std::string::npos && open > 0)
        return {std::string(trimmed(line.substr(0, open))),
                std::string(trimmed(line.substr(open + 2, line.size() - open - 3)))};
    return {line, {}};
}

// A song known by its first words: up to the first pause, and never a whole paragraph.
std::string firstWords(std::string_view line)
{
    line = trimmed(line);
    const std::size_t pause = line.find_first_of(",;:.!?");
    if (pause != std::string_view::npos && pause >= 8)
        line = trimmed(line.substr(0, pause));
    constexpr std::size_t Longest = 48;
    if (line.size() <= Longest)
        return std::string(line);
    // The last blank at or before byte 48; the blank itself is left out of the cut.
    std::size_t cut = line.rfind(' ', Longest);
    if (cut == std::string_view::npos) {
        // A word longer than a title is cut between two characters, not inside one.
        cut = Longest;
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls at a character's
        // first byte.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return std::string(trimmed(line.substr(0, cut))) + "…";
}

// Why a command cannot run on the sheet: a key change without a key to move from or in another
// mode, a capo for a song without chords.
std::optional<BookProblem> refusal(const Lines &sheet, const SheetCommand &command,
                                   const BookEntry &entry, const std::string &word)
{
    using Kind = SheetCommand::Kind;
    // Only a named key change and a capo above 0 need the sheet's key; every other command runs
    // unchecked.
    if (command.kind != Kind::ToNamedKey && !(command.kind == Kind::Capo && command.steps > 0))
        return std::nullopt;
    // The key is judged on the sheet as the earlier commands have left it.
    const std::vector<SheetChord> chords = sheetChords(sheet);
    const std::optional<MusicalKey> from = judgeKey(chords);
    const std::string shown = "\"" + word + "\": ";
    const std::string english = "'" + word + "': ";
    if (!from) {
        if (command.kind == Kind::Capo)
            return BookProblem{entry.line, entry.reference,
                               shown + "nessun accordo: il capotasto non ha forme da dare",
                               english + "no chord found: no shapes for a capo"};
        return BookProblem{entry.line, entry.reference,
                           shown + "nessun accordo: nessuna tonalità da cui partire",
                           english + "no chord found: no key to move from"};
    }
    // A command naming only a tonic has no minor, so it takes the song's mode and is never refused
    // here.
    if (command.kind == Kind::ToNamedKey && command.minor && *command.minor != from->minor) {
        const std::string key = keyName(*from, NoteNaming::Italian);
        return BookProblem{entry.line, entry.reference,
                           shown + "il canto è in " + key + ": indica una tonalità " +
                               (from->minor ? "minore" : "maggiore") + ", o la sola tonica (" +
                               keyChordName({command.steps, from->minor}, NoteNaming::Italian) +
                               ")",
                           english + keyChangeRefusal(sheet, command)};
    }
    return std::nullopt;
}

// The blank pairs that only space the song: none first or last, one between verses.
std::vector<BookPair> tidied(std::vector<BookPair> pairs)
{
    std::vector<BookPair> out;
    out.reserve(pairs.size());
    for (BookPair &pair : pairs) {
        expandTabs(pair.chords);
        expandTabs(pair.lyrics);
        pair.chords = withoutTrailingBlanks(std::move(pair.chords));
        pair.lyrics = withoutTrailingBlanks(std::move(pair.lyrics));
        if (pair.blank() && (out.empty() || out.back().blank()))
            continue;
        out.push_back(std::move(pair));
    }
    while (!out.empty() && out.back().blank())
        out.pop_back();
    return out;
}

// A chord's first fingering as the table spells the chord; nothing when it has none.
struct FirstShape {
    std::string name;
    Frets frets{};
    bool derived = false;
};

// Songs of one book share most of their chords, and a chord the table lacks is searched for on
// the neck: each name is looked up once, in a memo of fixed size as the chord passes keep theirs.
const std::optional<FirstShape> &firstShapeOf(const std::string &chord)
{
    // The memo is thread_local, so threads never share one. When full, it is emptied whole, not
    // trimmed.
    constexpr std::size_t MemoSize = 4096;
    thread_local std::unordered_map<std::string, std::optional<FirstShape>> memo;
    // The returned reference lives in the memo and can be invalidated when a later call empties
    // it, so callers use it before looking up another chord.
    if (const auto found = memo.find(chord); found != memo.end())
        return found->second;
    if (memo.size() >= MemoSize)
        memo.clear();
    const ChordShapes shapes = chordShapesFor(chord);
    std::optional<FirstShape> first;
    // A chord without shapes is remembered as nothing, so the neck is not searched for it again.
    if (shapes.found == ChordShapes::Found::Shapes && !shapes.fingerings.empty())
        first = FirstShape{shapes.name, shapes.fingerings.front().frets, shapes.derived()};
    return memo.emplace(chord, std::move(first)).first->second;
}

// One diagram for each chord, in the order the chords first appear. A chord with no shape gets
// none, but its text stays seen.
std::vector<BookDiagram> diagramsOf(const std::vector<SheetChord> &chords)
{
    std::vector<BookDiagram> diagrams;
    std::set<std::string> seen;
    for (const SheetChord &chord : chords) {
        if (!seen.insert(chord.text).second)
            continue;
        const std::optional<FirstShape> &shape = firstShapeOf(chord.text);
        // "Lam" and "La-" are one chord: one diagram, under the name written first.
        if (!shape || !seen.insert("\x01" + shape->name).second)
            continue;
        diagrams.push_back({chord.text, shape->frets, shape->derived});
    }
    return diagrams;
}

} // namespace

// An absolute path, or one with no list folder, is used as written. Otherwise the folder is joined
// as is, with no "/" added between.
std::string entryPath(const BookEntry &entry, const SongSources &sources)
{
    if (entry.reference.starts_with('/') || sources.listFolder.empty())
        return entry.reference;
    return sources.listFolder + entry.reference;
}

LoadedSong songFromSheet(EntrySheet read, const BookEntry &entry)
{
    LoadedSong loaded;
    Lines &sheet = read.sheet;
    const SongHeading &known = read.heading;
    const std::string &name = read.name;
    const bool chordPro = read.chordPro;

    // Every word is parsed before any command runs, so all bad words are reported together and the
    // sheet is left untouched.
    std::vector<std::vector<SheetCommand>> commands;
    for (const std::string &word : entry.commands) {
        CommandWordFault fault = CommandWordFault::None;
        std::vector<SheetCommand> parsed = parseCommandWord(word, fault);
        if (!parsed.empty()) {
            commands.push_back(std::move(parsed));
            continue;
        }
        if (fault != CommandWordFault::None)
            loaded.problems.push_back({entry.line, entry.reference,
                                       "\"" + word + "\": " + commandWordFaultItalian(fault, word),
                                       "'" + word + "': " + commandWordFaultEnglish(fault, word)});
        else
            loaded.problems.push_back(
                {entry.line, entry.reference,
                 "\"" + word + "\" non è un comando (to-key:Sol, capo:3, up:2, align...)",
                 "'" + word + "' is no command (to-key:Sol, capo:3, up:2, align...)"});
    }
    if (!loaded.problems.empty())
        return loaded;
    // Only parsed words were pushed and any failure returned above, so commands[i] comes from
    // entry.commands[i].
    for (std::size_t i = 0; i < commands.size(); ++i) {
        for (const SheetCommand &command : commands[i]) {
            // Each command is checked against the sheet as the ones before it changed it; the
            // first refusal ends the song with no result.
            if (std::optional<BookProblem> refused =
                    refusal(sheet, command, entry, entry.commands[i])) {
                loaded.problems.push_back(std::move(*refused));
                return loaded;
            }
            runSheetCommand(sheet, command);
        }
    }

    BookSong song;
    song.title = known.title;
    song.author = known.author;
    // The capo's fret, added to the written key below to give the sounding key.
    int fret = 0;
    if (const std::optional<CapoMark> mark = findCapoMark(sheet)) {
        fret = mark->fret;
        song.capoLine = capoLineText(fret);
        // The heading says it; the mark's pair goes, or the mark alone when it shares one.
        const std::size_t pairStart = mark->line - mark->line % 2;
        const std::size_t other = mark->line % 2 ? pairStart : pairStart + 1;
        if (other >= sheet.size() || isBlankText(sheet[other]))
            sheet.erase(sheet.begin() + std::ptrdiff_t(pairStart),
                        sheet.begin() + std::ptrdiff_t(std::min(pairStart + 2, sheet.size())));
        else
            sheet[mark->line].clear();
    }

    std::vector<BookPair> pairs = pairsOf(sheet);
    std::optional<KeyRequest> declared;
    std::vector<BookPair> body;
    body.reserve(pairs.size());
    bool titleTaken = false;
    for (BookPair &pair : pairs) {
        // A ChordPro key is a chord line of its own, moved with the chords.
        if (isBlankText(pair.lyrics) && trimmed(pair.chords).starts_with(KeyLabel)) {
            if (!declared)
                declared = parseKeyRequest(trimmed(trimmed(pair.chords).substr(KeyLabel.size())));
            continue;
        }
        // Only in ChordPro: a lyric line alone starting "#" is dropped, directives become their
        // text or vanish, and a line equal to the known title is dropped once.
        if (chordPro && isBlankText(pair.chords)) {
            const std::string_view text = trimmed(pair.lyrics);
            if (text.starts_with('#'))
                continue;
            if (const std::optional<Directive> d = directiveOf(text)) {
                std::optional<std::string> shown = directiveText(*d);
                if (!shown)
                    continue;
                pair.lyrics = std::move(*shown);
            } else if (!titleTaken && !known.title.empty() && text == known.title) {
                // The {title} line: the heading shows it.
                titleTaken = true;
                continue;
            }
        }
        body.push_back(std::move(pair));
    }

    // With no known title, a pair of lyrics alone at the top becomes the title, splitting off an
    // "[Author]"; otherwise the first lyric's first words, or the stem or code.
    if (song.title.empty()) {
        const auto first =
            std::find_if(body.begin(), body.end(), [](const BookPair &p) { return !p.blank(); });
        if (first != body.end() && isBlankText(first->chords) && !isBlankText(first->lyrics)) {
            // A line alone at the top is the title.
            const SongHeading heading = splitTitleEntry(first->lyrics);
            song.title = heading.title;
            if (song.author.empty())
                song.author = heading.author;
            body.erase(first);
        } else {
            // A song that starts with chords is known by its first words.
            const auto lyric = std::find_if(
                body.begin(), body.end(), [](const BookPair &p) { return !isBlankText(p.lyrics); });
            song.title = lyric != body.end() ? firstWords(lyric->lyrics) : name;
        }
    }
    // A last fallback to the file's stem or the code.
    if (song.title.empty())
        song.title = name;

    // Tidied after the title line is taken out, so it leaves no blank pair at the top.
    song.pairs = tidied(std::move(body));
    const Lines final = linesOf(song.pairs);
    // Chords are read from the final pairs, so diagrams and key match what is printed after the
    // commands.
    const std::vector<SheetChord> chords = sheetChords(final);
    song.diagrams = diagramsOf(chords);
    if (std::optional<MusicalKey> judged = judgeKey(chords)) {
        MusicalKey written = *judged;
        // A declared key gives the tonic, and its mode when it names one; otherwise the judged
        // mode stays.
        if (declared)
            written = {declared->tonic, declared->minor.value_or(judged->minor)};
        // The written tonic moved up by the capo's fret: tonic 10 with a capo on fret 3 gives (10
        // + 3) % 12 = 1.
        const MusicalKey sounding{(written.tonic + fret) % 12, written.minor};
        song.keyLine = std::string(KeyLabel) + ' ' + keyName(sounding, sheetNaming(chords));
    }
    // The first lyric, trimmed, for the index of first lines; it stays empty for a song without
    // lyrics.
    for (const BookPair &pair : song.pairs) {
        if (!isBlankText(pair.lyrics)) {
            song.firstLine = std::string(trimmed(pair.lyrics));
            break;
        }
    }
    loaded.song = std::move(song);
    return loaded;
}

ReadEntry readEntry(const BookEntry &entry, const SongSources &sources)
{
    ReadEntry read;
    // Each failure records its problem and returns read with no sheet, so the caller sees only
    // problems.
    auto problem = [&](std::string italian, std::string english) {
        read.problems.push_back(
            {entry.line, entry.reference, std::move(italian), std::move(english)});
        return std::move(read);
    };
    EntrySheet sheet;
    switch (entry.kind) {
    case BookEntry::Kind::Sheet:
        sheet.sheet = entry.sheet;
        sheet.name = entry.name;
        break;
    case BookEntry::Kind::File: {
        const std::string path = entryPath(entry, sources);
        Result<std::string> bytes = readTextFile(path);
        // The Italian text is the error's own message; the English one comes from englishReason.
        if (!bytes)
            return problem(bytes.error().message, englishReason(bytes.error()));
        sheet.sheet = decodeText(*bytes).lines;
        sheet.name = fileStem(path);
        if (isChordProName(path)) {
            // The heading is read from the lines before they are converted.
            sheet.heading = chordProHeading(sheet.sheet);
            // ChordPro's reader lays its song out in pairs already.
            sheet.sheet = chordProToSheet(sheet.sheet);
            sheet.chordPro = true;
        }
        break;
    }
    case BookEntry::Kind::Catalogue: {
        if (sources.cataloguePath.empty())
            return problem("nessun catalogo in cui cercare il codice",
                           "no catalogue to look the code up in");
        const Result<SongView> view =
            searchEitherEncoding(entry.reference, [&](const std::string &code) {
                return codeLookup(sources.cataloguePath, code);
            });
        if (!view)
            return problem("il catalogo " + sources.cataloguePath +
                               " non si legge: " + view.error().message,
                           "cannot read the catalogue '" + sources.cataloguePath +
                               "': " + view.error().message);
        if (!foundSong(*view))
            return problem("nessun canto del catalogo ha questo codice",
                           "no song of the catalogue has this code");
        // The catalogue's lines, title and author are converted to UTF-8; the song's name is its
        // code.
        sheet.sheet.reserve(view->text.size());
        for (const std::string &line : view->text)
            sheet.sheet.push_back(toUtf8(line));
        sheet.heading = {toUtf8(view->title), toUtf8(view->author)};
        sheet.name = entry.reference;
        break;
    }
    }
    // A ChordPro sheet comes out of its conversion in pairs already; the others are aligned into
    // pairs here.
    if (!sheet.chordPro)
        sheet.sheet = alignSheet(std::move(sheet.sheet));
    read.sheet = std::move(sheet);
    return read;
}

LoadedSong loadSong(const BookEntry &entry, const SongSources &sources)
{
    ReadEntry read = readEntry(entry, sources);
    // No sheet means the read failed; its problems go back without a song.
    if (!read.sheet)
        return {std::nullopt, std::move(read.problems)};
    return songFromSheet(std::move(*read.sheet), entry);
}

LoadedBook loadBook(const BookList &list, const SongSources &sources, const BookProgress &progress)
{
    LoadedBook loaded;
    loaded.book.title = list.title.empty() ? std::string(DefaultBookTitle) : list.title;
    loaded.book.songs.reserve(list.entries.size());
    // A song that fails is left out, but its problems are kept. Progress counts every entry,
    // failed or not, as done and total.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        LoadedSong song = loadSong(list.entries[i], sources);
        if (song.song)
            loaded.book.songs.push_back(std::move(*song.song));
        loaded.problems.insert(loaded.problems.end(), song.problems.begin(), song.problems.end());
        if (progress)
            progress(i + 1, list.entries.size());
    }
    return loaded;
}

} // namespace melvora
