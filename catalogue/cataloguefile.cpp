// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"

#include "catalogue/linereader.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// What scan found in the file, unless opening or reading it failed: a failed read ends the file
// for the scan, and its error stands instead of whatever the scan made of that end.
template <class T, class Scan> Result<T> scanFile(const std::string &path, const Scan &scan)
{
    Result<LineReader> reader = LineReader::open(path);
    if (!reader)
        return reader.error();
    Result<T> found = scan(*reader);
    if (const std::optional<Error> &failure = reader->failure())
        return *failure;
    return found;
}

ListScanResult scanList(LineReader &reader, const std::string *authorFilter)
{
    ListScanResult result;
    // Folded names already listed: a lookup per record keeps large catalogues fast to open.
    std::unordered_set<std::u32string> knownAuthors;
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

// The count scan; invalid, when given, learns where it stopped at an invalid count.
Result<CountTotals> scanCounts(LineReader &reader, CountErrorPlace *invalid)
{
    static const std::pair<const char *, std::int64_t CountTotals::*> counts[] = {
        {"Spartiti: ", &CountTotals::scores},
        {"Midi: ", &CountTotals::midi},
        {"Karaoke: ", &CountTotals::karaoke},
        {"Mp3: ", &CountTotals::mp3},
    };
    CountTotals totals;
    do {
        if (reader.readLine() != titleMarker)
            continue;
        std::string title = reader.readLine();
        skipLines(reader, 7);
        for (const auto &[label, total] : counts) {
            const Result<std::int32_t> value = countValue(reader.readLine(), label);
            if (!value) {
                if (invalid)
                    *invalid = {std::move(title), reader.lineNumber()};
                Error error = value.error();
                error.place = reader.linePlace();
                return error;
            }
            totals.*total += *value;
        }
        skipLines(reader, 1);
        while (!reader.atEnd() && reader.readLine() != endMarker) {
        }
    } while (!reader.atEnd());
    return totals;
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

Result<ListScanResult> listScan(const std::string &path)
{
    return scanFile<ListScanResult>(path,
                                    [](LineReader &reader) { return scanList(reader, nullptr); });
}

Result<ListScanResult> listScanByAuthor(const std::string &path, const std::string &author)
{
    return scanFile<ListScanResult>(
        path, [&author](LineReader &reader) { return scanList(reader, &author); });
}

Result<CountTotals> countScan(const std::string &path)
{
    return scanFile<CountTotals>(path,
                                 [](LineReader &reader) { return scanCounts(reader, nullptr); });
}

std::optional<CountErrorPlace> invalidCountPlace(const std::string &path)
{
    CountErrorPlace place;
    const Result<CountTotals> totals = scanFile<CountTotals>(
        path, [&place](LineReader &reader) { return scanCounts(reader, &place); });
    if (totals || totals.error().kind != ErrorKind::Malformed)
        return std::nullopt;
    return place;
}

Result<SongView> titleLookup(const std::string &path, const std::string &key)
{
    return scanFile<SongView>(path, [&key](LineReader &reader) {
        SongView view;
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
    });
}

Result<SongView> codeLookup(const std::string &path, const std::string &code)
{
    return scanFile<SongView>(path, [&code](LineReader &reader) {
        SongView view;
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
    });
}

Result<SongView> titleEntryLookup(const std::string &path, const std::string &entry,
                                  std::size_t occurrence)
{
    return scanFile<SongView>(path, [&entry, occurrence](LineReader &reader) {
        SongView view;
        std::size_t passed = 0;
        do {
            if (reader.readLine() != titleMarker)
                continue;
            std::string title = reader.readLine();
            skipLines(reader, 1);
            std::string author = reader.readLine();
            if (titleEntry(title, author) != entry || passed++ < occurrence)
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
    });
}

std::vector<ListedTitle> listedTitles(const ListScanResult &lists)
{
    std::vector<ListedTitle> listed;
    listed.reserve(lists.titleEntries.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> byEntry;
    for (std::size_t i = 0; i < lists.titleEntries.size(); ++i) {
        const std::string &entry = lists.titleEntries[i];
        std::vector<std::size_t> &records = byEntry[entry];
        const std::string code = i < lists.codes.size() ? lists.codes[i] : std::string();
        listed.push_back({entry, entry, records.size(), code});
        records.push_back(i);
    }
    for (const auto &[entry, records] : byEntry) {
        if (records.size() < 2)
            continue;
        std::unordered_set<std::string_view> codes;
        bool byCode = true;
        for (std::size_t i : records)
            byCode = byCode && !listed[i].code.empty() && codes.insert(listed[i].code).second;
        for (std::size_t i : records) {
            ListedTitle &title = listed[i];
            const std::string name = byCode ? title.code : std::to_string(title.occurrence + 1);
            title.shown = title.entry + " (" + name + ")";
        }
    }
    return listed;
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
