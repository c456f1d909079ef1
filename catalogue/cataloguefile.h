// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/linereader.h"
#include "catalogue/textfunctions.h"
#include "text/encoding.h"
#include "text/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// Every scan opens the file at its start, reads to its end at the latest and closes it, also
// when it fails: then it gives the reader's error (LineReader) and nothing it found. Lines are
// compared raw, byte for byte.

inline constexpr std::string_view catalogueFileName = "crd.txt";

// programFolder ends with a separator.
std::string catalogueFilePath(const std::string &programFolder);

struct ListScanResult {
    std::vector<std::string> titleEntries; // title + " [" + author + "]", file order
    std::vector<std::string> authors;      // unfiltered scan only; first spelling of each name
    std::vector<std::string> codes;

    bool operator==(const ListScanResult &) const = default;
};

struct CountTotals {
    // Wider than a count so that many songs cannot wrap a total round.
    std::int64_t scores = 0;
    std::int64_t midi = 0;
    std::int64_t karaoke = 0;
    std::int64_t mp3 = 0;

    bool operator==(const CountTotals &) const = default;
};

struct SongView {
    int matches = 0; // records the lookup read; 0 leaves every field empty
    std::string title;
    std::string author;
    std::string code;
    std::string scoreLine;
    std::string midiLine;
    std::string karaokeLine;
    std::string mp3Line;
    std::vector<std::string> notes;
    std::string use;
    std::vector<std::string> text;

    bool operator==(const SongView &) const = default;
};

std::string titleEntry(std::string_view title, std::string_view author);

// The title part of a title field's text, as lookups and the copy cut it.
std::string titleKey(std::string_view titleFieldText);

Result<ListScanResult> listScan(const std::string &path);
// Only the records whose author line equals author exactly; authors stays empty.
Result<ListScanResult> listScanByAuthor(const std::string &path, const std::string &author);

// Stops at the first invalid count line: toInteger's error, placed at that line.
Result<CountTotals> countScan(const std::string &path);

// Where the count scan met its invalid count: the song's title and the line, counted from 1.
struct CountErrorPlace {
    std::string title;
    std::size_t line = 0;

    bool operator==(const CountErrorPlace &) const = default;
};

// Reads the file as the count scan does and tells where its first invalid count stands; nothing
// when every count is valid or the file cannot be read.
std::optional<CountErrorPlace> invalidCountPlace(const std::string &path);

// Every line equal to key starts a reading: the single fields come from the last match, the
// notes and song text of all matches follow one another.
Result<SongView> titleLookup(const std::string &path, const std::string &key);

// The record whose title entry, title [author], equals entry, so two songs of one title stay
// apart; occurrence counts the records of that entry to pass over first, so two songs of one
// title and author do too. Nothing matches when no such record is there.
Result<SongView> titleEntryLookup(const std::string &path, const std::string &entry,
                                  std::size_t occurrence = 0);

// A title entry as the window's title list shows it.
struct ListedTitle {
    std::string shown; // the entry, followed by " (code)" when other records share it
    std::string entry;
    std::size_t occurrence = 0; // records of the same entry before this one
    std::string code;

    bool operator==(const ListedTitle &) const = default;
};

// The scan's title entries, in its order. Records sharing an entry are named by their codes, or
// by their place, "(2)", when a code is empty or repeated among them.
std::vector<ListedTitle> listedTitles(const ListScanResult &lists);

// The first line equal to code, among the lines read outside the title and the line after it.
Result<SongView> codeLookup(const std::string &path, const std::string &code);

// Whether a lookup or an author's scan found a song.
inline bool foundSong(const SongView &view)
{
    return view.matches > 0;
}
inline bool foundSong(const ListScanResult &lists)
{
    return !lists.titleEntries.empty();
}

// An older catalogue holds cp1252 bytes where the window's fields and melvora-cli's arguments
// hold UTF-8: when search finds no song with the UTF-8 key, the key's cp1252 form gets its turn.
// An error ends the search.
template <class Search>
auto searchEitherEncoding(const std::string &utf8Key, const Search &search)
    -> decltype(search(utf8Key))
{
    auto result = search(utf8Key);
    if (!result || foundSong(*result))
        return result;
    const std::optional<std::string> legacy = toCp1252(utf8Key);
    if (!legacy || *legacy == utf8Key)
        return result;
    return search(*legacy);
}

// "12 canti - 30 midi - 5 karaoke - 20 spartiti - 2 mp3"
std::string catalogueSummary(std::size_t songCount, const CountTotals &totals);

// The caption after the author filter: "1 canto", otherwise "N canti".
std::string authorSongsCaption(std::size_t songCount);

// The song sheet "COPIA IL TESTO" makes: an empty line, title [author], two empty lines, the text.
std::vector<std::string> songSheet(std::string_view titleFieldText, std::string_view author,
                                   const std::vector<std::string> &text);

} // namespace melvora
