// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/booksong.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

enum class BookEdition { Chords, Lyrics };
enum class BookPaper { A4, A5, Letter };

struct BookOptions {
    BookEdition edition = BookEdition::Chords;
    BookPaper paper = BookPaper::A4;
    // A song that fits whole in what is left of a page follows the one before it there.
    bool sharePages = false;
};

// "A4", "a5", "letter": nothing for other names.
std::optional<BookPaper> paperNamed(std::string_view name);
// Width and height in points.
std::pair<double, double> paperPoints(BookPaper paper);

// Above this many songs the book ends with an index of titles and first lines.
inline constexpr std::size_t SongsWithoutIndex = 20;

// Sizes in points, measured by whoever draws the book from its fonts.
struct BookMetrics {
    double width = 0;  // inside the margins
    double height = 0; // inside the margins, the page number's band included
    double footer = 0; // the page number's band at the foot
    double coverTitle = 0;
    double coverLine = 0;
    double pageTitle = 0; // "Indice", with the room under it
    double entry = 0;     // one line of the contents or the index
    double songTitle = 0;
    double author = 0;
    double keyLine = 0;
    double headingGap = 0; // between a song's heading and its first line
    double diagramWidth = 0;
    double diagramHeight = 0;
    double diagramGap = 0;
    double songGap = 0;       // between two songs on one page
    double cellPerPoint = 0;  // the advance of a monospaced character at 1 pt
    double linePerPoint = 0;  // the monospaced font's line spacing at 1 pt
    double bodyPoints = 11;   // the size of chord and lyric lines when the widest fits
    double minBodyPoints = 7; // below this, a pair too wide is folded instead
};

struct PageItem {
    enum class Kind {
        CoverTitle,
        CoverLine,
        PageTitle,      // "Indice", "Indice alfabetico"
        ContentsEntry,  // a song's title and its page
        IndexTitle,     // in the alphabetical index
        IndexFirstLine, // a song's first line there
        SongTitle,
        Author,
        KeyLine,
        Diagrams, // a row of the song's diagrams
        Chords,
        Lyrics,
    };
    Kind kind = Kind::Lyrics;
    double top = 0; // from the top margin, in points
    std::string text;
    int page = 0;          // entries: the page they point to
    std::size_t song = 0;  // the song an item of a song belongs to
    std::size_t first = 0; // Diagrams: the first of the row, and how many
    std::size_t count = 0;
    friend bool operator==(const PageItem &, const PageItem &) = default;
};

struct BookPage {
    std::vector<PageItem> items; // top to bottom
};

struct BookLayout {
    double bodyPoints = 0; // the one size of every chord and lyric line
    double cell = 0;       // a character's advance at that size
    double line = 0;       // a line's height at that size
    std::size_t columns = 0;
    // Page n, counted from 1 as its number says, is pages[n - 1]: the cover, the contents, the
    // songs, the alphabetical index.
    std::vector<BookPage> pages;
    std::vector<int> songPages; // the page each song's title stands on
    bool hasIndex = false;
};

// The whole book laid out: a chord line never ends a page while its lyric line goes on the next,
// a chord line alone (an intro) stays with what follows it, a song that fits on a page never
// parts across two, and a longer one breaks between verses where one ends low enough on the page.
BookLayout layOutBook(const Book &book, const BookOptions &options, const BookMetrics &metrics);

// How the contents and the index say "N canti" ("1 canto").
std::string songCountText(std::size_t songs);

// A pair folded to lines of at most columns characters, each chord kept whole over its syllable:
// the fold falls where both lines have a blank, and what follows it is indented by two.
std::vector<BookPair> foldPair(const BookPair &pair, std::size_t columns);

// The key a title sorts by in the index: letters without case or accents, leading marks gone.
std::u32string indexSortKey(std::string_view text);

} // namespace melvora
