// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"

#include "catalogue/linereader.h"

#include <algorithm>
#include <unordered_set>

namespace melvora {

namespace {

const std::string titleMarker = "-Titolo";
const std::string useMarker = "-Uso";
const std::string endMarker = ":Canti";

void skipLines(LineReader &reader, int count)
{
    for (int i = 0; i < count; ++i)
        reader.readLine();
}

// Lines up to the one equal to marker, which is not kept; the end of the file ends them too.
void readUntil(LineReader &reader, const std::string &marker, std::vector<std::string> &lines)
{
    while (!reader.atEnd()) {
        std::string line = reader.readLine();
        if (line == marker)
            return;
        lines.push_back(std::move(line));
    }
}

// The rest of a record after its code line; notes and text add to what the view holds.
void readSongAfterCode(LineReader &reader, SongView &view)
{
    skipLines(reader, 3);
    view.scoreLine = reader.readLine();
    view.midiLine = reader.readLine();
    view.karaokeLine = reader.readLine();
    view.mp3Line = reader.readLine();
    skipLines(reader, 1);
    readUntil(reader, useMarker, view.notes);
    view.use = reader.readLine();
    skipLines(reader, 1);
    readUntil(reader, endMarker, view.text);
}

ListScanResult scanList(const std::string &path, const std::string *authorFilter)
{
    ListScanResult result;
    // Folded names already listed: a lookup per record keeps large catalogues fast to open.
    std::unordered_set<std::u32string> knownAuthors;
    LineReader reader(path);
    do {
        if (reader.readLine() != titleMarker)
            continue;
        const std::string title = reader.readLine();
        skipLines(reader, 1);
        const std::string author = reader.readLine();
        if (authorFilter) {
            if (author != *authorFilter)
                continue;
        } else if (knownAuthors.insert(caseFoldKey(author)).second) {
            result.authors.push_back(author);
        }
        result.titleEntries.push_back(titleEntry(title, author));
        skipLines(reader, 1);
        result.codes.push_back(reader.readLine());
    } while (!reader.atEnd());
    return result;
}

} // namespace

std::string catalogueFilePath(const std::string &programFolder)
{
    return programFolder + std::string(catalogueFileName);
}

std::string titleEntry(std::string_view title, std::string_view author)
{
    std::string entry(title);
    entry += " [";
    entry += author;
    entry += ']';
    return entry;
}

std::string titleKey(std::string_view titleFieldText)
{
    return TextBefore(titleFieldText, " [");
}

ListScanResult listScan(const std::string &path)
{
    return scanList(path, nullptr);
}

ListScanResult listScanByAuthor(const std::string &path, const std::string &author)
{
    return scanList(path, &author);
}

CountTotals countScan(const std::string &path)
{
    CountTotals totals;
    LineReader reader(path);
    do {
        if (reader.readLine() != titleMarker)
            continue;
        skipLines(reader, 8);
        totals.scores += countValue(reader.readLine(), "Spartiti: ");
        totals.midi += countValue(reader.readLine(), "Midi: ");
        totals.karaoke += countValue(reader.readLine(), "Karaoke: ");
        totals.mp3 += countValue(reader.readLine(), "Mp3: ");
        skipLines(reader, 1);
        while (!reader.atEnd() && reader.readLine() != endMarker) {
        }
    } while (!reader.atEnd());
    return totals;
}

SongView titleLookup(const std::string &path, const std::string &key)
{
    SongView view;
    LineReader reader(path);
    do {
        std::string line = reader.readLine();
        if (line != key)
            continue;
        ++view.matches;
        view.title = std::move(line);
        skipLines(reader, 1);
        view.author = reader.readLine();
        skipLines(reader, 1);
        view.code = reader.readLine();
        readSongAfterCode(reader, view);
    } while (!reader.atEnd());
    return view;
}

SongView codeLookup(const std::string &path, const std::string &code)
{
    SongView view;
    LineReader reader(path);
    std::string headerTitle, headerAuthor;
    do {
        std::string line = reader.readLine();
        if (line == titleMarker) {
            headerTitle = reader.readLine();
            skipLines(reader, 1);
            headerAuthor = reader.readLine();
            line = headerAuthor;
        }
        if (line == code) {
            view.matches = 1;
            view.title = std::move(headerTitle);
            view.author = std::move(headerAuthor);
            view.code = std::move(line);
            readSongAfterCode(reader, view);
            break;
        }
    } while (!reader.atEnd());
    return view;
}

SongView titleEntryLookup(const std::string &path, const std::string &entry)
{
    SongView view;
    LineReader reader(path);
    do {
        if (reader.readLine() != titleMarker)
            continue;
        std::string title = reader.readLine();
        skipLines(reader, 1);
        std::string author = reader.readLine();
        if (titleEntry(title, author) != entry)
            continue;
        view.matches = 1;
        view.title = std::move(title);
        view.author = std::move(author);
        skipLines(reader, 1);
        view.code = reader.readLine();
        readSongAfterCode(reader, view);
        break;
    } while (!reader.atEnd());
    return view;
}

std::string catalogueSummary(std::size_t songCount, const CountTotals &totals)
{
    return std::to_string(songCount) + " canti - " + std::to_string(totals.midi) + " midi - " +
           std::to_string(totals.karaoke) + " karaoke - " + std::to_string(totals.scores) +
           " spartiti - " + std::to_string(totals.mp3) + " mp3";
}

std::string authorSongsCaption(std::size_t songCount)
{
    return songCount == 1 ? "1 canto" : std::to_string(songCount) + " canti";
}

std::vector<std::string> songSheet(std::string_view titleFieldText, std::string_view author,
                                   const std::vector<std::string> &text)
{
    std::vector<std::string> sheet{"", titleEntry(titleKey(titleFieldText), author), "", ""};
    sheet.insert(sheet.end(), text.begin(), text.end());
    return sheet;
}

} // namespace melvora
