// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chords/fingeringrules.h"
#include "songbook/booklist.h"
#include "songbook/bookproblem.h"
#include "text/lines.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace melvora {

// Where the songs of a list are found.
struct SongSources {
    // The list's folder, ending with "/": its relative paths start there. Empty: the current
    // folder.
    std::string listFolder;
    // The catalogue file codes are looked up in; empty when there is none.
    std::string cataloguePath;
};

// A chord's diagram: the first fingering of the table, or one worked out by the table's rules
// (derived), as the window's diagram shows it.
struct BookDiagram {
    std::string name; // as the song first writes it
    Frets frets{};
    bool derived = false;
    friend bool operator==(const BookDiagram &, const BookDiagram &) = default;
};

// A chord line and the lyric line under it, tabs expanded and trailing blanks gone; both empty
// for a blank line between verses.
struct BookPair {
    std::string chords;
    std::string lyrics;
    bool blank() const { return chords.empty() && lyrics.empty(); }
    friend bool operator==(const BookPair &, const BookPair &) = default;
};

// A song as the book lays it out, every text in UTF-8.
struct BookSong {
    std::string title;
    std::string author;                // empty when not known
    std::string keyLine;               // "Tonalità: Sol maggiore"; empty for a song without chords
    std::string capoLine;              // "Capotasto al 3° tasto"; empty without a capo
    std::vector<BookDiagram> diagrams; // every chord the song uses, once, in order of first use
    std::vector<BookPair> pairs;       // no blank pair first, last, or after another
    std::string firstLine;             // the first lyric line, for the alphabetical index
    friend bool operator==(const BookSong &, const BookSong &) = default;
};

struct LoadedSong {
    std::optional<BookSong> song;      // nothing when a problem stopped it
    std::vector<BookProblem> problems; // each names the entry and its list line
};

// Reads the song (sheet files through the one reader, ChordPro by its name, the catalogue by
// code), lays it out in chord and lyric pairs as "Allinea" does, runs its commands in order and
// takes its heading out of the sheet: the title (the ChordPro title, the catalogue's, or the
// sheet's first line when it stands alone, "Title [Author]" as the catalogue copies it), the capo
// mark, a ChordPro key line and the directives that are no lyrics. A command that is none, a key
// the song cannot move to or a capo for a song without chords is a problem.
LoadedSong loadSong(const BookEntry &entry, const SongSources &sources);

// A song's sheet as its source gives it, laid out in chord and lyric pairs, before its commands.
struct SongHeading {
    std::string title;
    std::string author;
};
struct EntrySheet {
    Lines sheet;
    SongHeading heading;   // what the source names: ChordPro's or the catalogue's title and author
    std::string name;      // for a song without a title: the file's name, the code
    bool chordPro = false; // ChordPro directives left in the sheet are read for what they say
};
struct ReadEntry {
    std::optional<EntrySheet> sheet;
    std::vector<BookProblem> problems;
};
ReadEntry readEntry(const BookEntry &entry, const SongSources &sources);

// The song an entry's sheet makes once its commands have run (loadSong's second half).
LoadedSong songFromSheet(EntrySheet sheet, const BookEntry &entry);

struct Book {
    std::string title;
    std::vector<BookSong> songs;
};

struct LoadedBook {
    Book book;
    std::vector<BookProblem> problems; // of every song, in the list's order
};

// Every song of the list, in order; progress is told after each song (done, total).
using BookProgress = std::function<void(std::size_t done, std::size_t total)>;
LoadedBook loadBook(const BookList &list, const SongSources &sources,
                    const BookProgress &progress = {});

// The path a File entry reads: as written when absolute, else in the list's folder.
std::string entryPath(const BookEntry &entry, const SongSources &sources);

} // namespace melvora
