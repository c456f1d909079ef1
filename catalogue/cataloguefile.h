// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/catalogueerror.h"
#include "text/encoding.h"
#include "catalogue/linereader.h"
#include "catalogue/textfunctions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// Every scan opens the file at its start, reads to its end at the latest and closes it, also
// when it throws CatalogueError. Lines are compared raw, byte for byte.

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

ListScanResult listScan(const std::string &path);
// Only the records whose author line equals author exactly; authors stays empty.
ListScanResult listScanByAuthor(const std::string &path, const std::string &author);

// Throws CatalogueError on the first invalid count line.
CountTotals countScan(const std::string &path);

// Every line equal to key starts a reading: the single fields come from the last match, the
// notes and song text of all matches follow one another.
SongView titleLookup(const std::string &path, const std::string &key);

// The record whose title entry, title [author], equals entry: the first such record only, so two
// songs of one title stay apart. Nothing matches when no record's entry is equal.
SongView titleEntryLookup(const std::string &path, const std::string &entry);

// The first line equal to code, among the lines read outside the title and the line after it.
SongView codeLookup(const std::string &path, const std::string &code);

// "12 canti - 30 midi - 5 karaoke - 20 spartiti - 2 mp3"
std::string catalogueSummary(std::size_t songCount, const CountTotals &totals);

// The caption after the author filter: "1 canto", otherwise "N canti".
std::string authorSongsCaption(std::size_t songCount);

// The song sheet "COPIA IL TESTO" makes: an empty line, title [author], two empty lines, the text.
std::vector<std::string> songSheet(std::string_view titleFieldText, std::string_view author,
                                   const std::vector<std::string> &text);

} // namespace melvora
