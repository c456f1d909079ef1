// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/bookproblem.h"
#include "text/lines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// One song of a songbook: a sheet file (.txt, or ChordPro by its name), a song of the catalogue
// by its code, or a sheet held in memory (the window's open sheet), with the chord commands run
// on it before it is laid out ("to-key:Sol", "capo:3", "up:2", "align").
struct BookEntry {
    enum class Kind { File, Catalogue, Sheet };
    Kind kind = Kind::File;
    // The path as written (relative to the list's folder), or the catalogue code.
    std::string reference;
    std::vector<std::string> commands;
    // Where it stands in the list file, counted from 1; 0 when it came otherwise.
    std::size_t line = 0;
    // Remarks written right above it, kept when the list is written again.
    std::vector<std::string> remarks;
    // Kind::Sheet: its lines (UTF-8) and the name the list shows for it.
    Lines sheet;
    std::string name;
    friend bool operator==(const BookEntry &, const BookEntry &) = default;
};

struct BookList {
    std::string title; // empty: the book is called DefaultBookTitle
    std::vector<BookEntry> entries;
    std::vector<std::string> closingRemarks; // after the last song
    friend bool operator==(const BookList &, const BookList &) = default;
};

inline constexpr std::string_view DefaultBookTitle = "Canzoniere";

struct ParsedList {
    BookList list;
    std::vector<BookProblem> problems; // lines that read as no song
};

// The list file: one song a line, its path or catalogue code first, then its commands; a
// remark starts with "#"; "Titolo: ..." names the book. A word holding "/" or "." is a file, any
// other a catalogue code ("codice:X" for a code that holds them); a word with blanks is written
// in double quotes, with \" and \\ inside. Empty lines mean nothing. The commands are kept as
// written: loading the song tells which are none.
ParsedList parseBookList(const Lines &lines);

// The entry a word names: a file or a catalogue code, as parseBookList tells them.
BookEntry entryForWord(std::string_view word);

// The list as parseBookList reads it back; a Sheet entry, which no file holds, is left out.
Lines writeBookList(const BookList &list);

// How a path or code is written in a list: quoted when it must be, "./" before a file name that
// would read as a code, "codice:" before a code that would read as a file.
std::string listWord(const BookEntry &entry);

// Whether the lines read as a list rather than a song sheet: each is empty, a remark, the title
// line or a song line (a sheet file's name, or a code followed by commands only), and at least
// one names a song. A sheet's lyric and chord lines have words after the first that are no
// commands.
bool looksLikeBookList(const Lines &lines);

} // namespace melvora
