// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booklayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace melvora;

namespace {

using Kind = PageItem::Kind;

// Fixed page metrics shared by the tests below. The numbers that later tests work out by hand come
// from these values: the 680-point limit is height less footer, and the 8-point size for 100
// columns uses the width and cellPerPoint.
BookMetrics metrics()
{
    BookMetrics m;
    m.width = 480;
    m.height = 700;
    m.footer = 20;
    m.coverTitle = 40;
    m.coverLine = 20;
    m.pageTitle = 40;
    m.entry = 15;
    m.songTitle = 24;
    m.author = 14;
    m.keyLine = 14;
    m.headingGap = 8;
    m.diagramWidth = 40;
    m.diagramHeight = 60;
    m.diagramGap = 8;
    m.songGap = 20;
    // One column is taken as 0.6 of the body size. At the default 11 points, a 480-wide line holds
    // about 72 columns, so the 100-column and 161-column lyrics later force smaller sizes.
    m.cellPerPoint = 0.6;
    m.linePerPoint = 1.2;
    m.bodyPoints = 11;
    m.minBodyPoints = 7;
    return m;
}

// A song of verses, each of pairs chord line over lyric line, a blank line between them; a chord
// line alone opens every verse when intro is set.
BookSong song(const std::string &title, int verses, int pairs, bool intro = false)
{
    BookSong s;
    s.title = title;
    // Every generated song has the same key line and the same two diagrams, so the height estimate
    // in the page-break test is the same for all of them.
    s.keyLine = "Tonalità: Re maggiore";
    s.diagrams = {{"Re", {}, false}, {"La", {}, false}};
    for (int v = 0; v < verses; ++v) {
        // A pair with neither chords nor words separates verses. It counts as a pair but carries
        // no lyrics.
        if (v > 0)
            s.pairs.push_back({});
        // An intro pair has chords and empty lyrics, so it never yields a Lyrics item in the
        // words-only edition.
        if (intro)
            s.pairs.push_back({"Re  La  Re", ""});
        for (int p = 0; p < pairs; ++p)
            s.pairs.push_back({"Re      La", title + " strofa " + std::to_string(v) + " riga " +
                                                 std::to_string(p)});
    }
    // With an intro the first pair has no words, so the first line comes from the next pair. For
    // song("X", 1, 2, true) that is "X strofa 0 riga 0".
    s.firstLine = s.pairs.front().lyrics.empty() ? s.pairs[1].lyrics : s.pairs.front().lyrics;
    return s;
}

// page is 1-based, because itemsBySong stores p + 1.
struct Placed {
    std::size_t page;
    PageItem item;
};

// Every item of every song in the order it is read, with its page.
std::map<std::size_t, std::vector<Placed>> itemsBySong(const BookLayout &layout)
{
    std::map<std::size_t, std::vector<Placed>> songs;
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        for (const PageItem &item : layout.pages[p].items) {
            // This relies on the kinds ordered from SongTitle onward being the ones that belong to
            // a song. Every kind ordered before it is left out.
            if (item.kind >= Kind::SongTitle)
                songs[item.song].push_back({p + 1, item});
        }
    }
    return songs;
}

// verses = 1 + (i * 7 % 9). Since 7 and 9 share no factor, songs 0 to 8 take each count from 1 to
// 9 once. For example i = 1 gives 8 verses of 3 pairs. Pairs per verse run from 2 to 5, and every
// third song from song 0 has an intro.
Book mixedBook(std::size_t songs)
{
    Book book;
    book.title = "Prova";
    for (std::size_t i = 0; i < songs; ++i) {
        const int verses = int(1 + i * 7 % 9);
        book.songs.push_back(
            song("Canto " + std::to_string(i), verses, int(2 + i % 4), i % 3 == 0));
    }
    return book;
}

TEST(BookLayout, ContentsPointToThePageEachTitleStandsOn)
{
    for (const BookEdition edition : {BookEdition::Chords, BookEdition::Lyrics}) {
        const Book book = mixedBook(25);
        const BookLayout layout = layOutBook(book, {edition, BookPaper::A4, false}, metrics());
        ASSERT_TRUE(layout.hasIndex);
        std::vector<PageItem> contents;
        // The contents entries are looked for on the first three pages only.
        for (std::size_t p = 0; p < 3; ++p) {
            for (const PageItem &item : layout.pages[p].items) {
                if (item.kind == Kind::ContentsEntry)
                    contents.push_back(item);
            }
        }
        // There is one entry per song in book order, plus a last entry for the alphabetical index.
        ASSERT_EQ(contents.size(), book.songs.size() + 1);
        for (std::size_t s = 0; s < book.songs.size(); ++s) {
            EXPECT_EQ(contents[s].text, book.songs[s].title);
            // Entry pages are 1-based, hence the - 1.
            const auto &items = layout.pages[std::size_t(contents[s].page - 1)].items;
            EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const PageItem &item) {
                return item.kind == Kind::SongTitle && item.text == book.songs[s].title;
            })) << book.songs[s].title;
        }
        EXPECT_EQ(contents.back().text, "Indice alfabetico");
        const auto &indexPage = layout.pages[std::size_t(contents.back().page - 1)].items;
        ASSERT_FALSE(indexPage.empty());
        EXPECT_EQ(indexPage.front().text, "Indice alfabetico");
        // Every page from the index's first page to the end must open with the index heading, so
        // nothing follows the index.
        for (std::size_t p = std::size_t(contents.back().page); p <= layout.pages.size(); ++p)
            EXPECT_EQ(layout.pages[p - 1].items.front().text, "Indice alfabetico")
                << "the index ends the book";
    }
}

TEST(BookLayout, NoChordLineEndsAPageAndShortSongsStayWhole)
{
    const Book book = mixedBook(30);
    // 700 - 20 = 680 is the lowest point an item may reach.
    const double limit = metrics().height - metrics().footer;
    for (const bool share : {false, true}) {
        const BookLayout layout =
            layOutBook(book, {BookEdition::Chords, BookPaper::A4, share}, metrics());
        for (const auto &[s, items] : itemsBySong(layout)) {
            std::set<std::size_t> pages;
            for (std::size_t i = 0; i < items.size(); ++i) {
                pages.insert(items[i].page);
                // Each item's top plus one layout.line must stay above the footer. The 1e-6 allows
                // for floating-point error.
                EXPECT_LE(items[i].item.top + layout.line, limit + 1e-6);
                // A chord line that isn't its song's last item must share a page with the item
                // after it, so chords are never parted from their words.
                if (items[i].item.kind == Kind::Chords && i + 1 < items.size()) {
                    EXPECT_EQ(items[i + 1].page, items[i].page)
                        << "song " << s << ": a chord line at the foot of page " << items[i].page;
                }
            }
            // This is an estimate of a whole song: 24 for the title, 14 for the key line, 68 for
            // the diagrams (60 high plus the 8 gap) and the 8 heading gap, then two lines per
            // pair. Only songs under 90% of 680, or 612, are held to one page, which leaves room
            // for the estimate's slack.
            const double height =
                24 + 14 + 68 + 8 + layout.line * double(book.songs[s].pairs.size() * 2);
            if (height < limit * 0.9) {
                EXPECT_EQ(pages.size(), 1u) << "song " << s << " fits on one page";
            }
        }
    }
}

TEST(BookLayout, ALongSongBreaksBetweenVersesWhereOneEndsLowEnough)
{
    Book book;
    // 12 verses of 4 pairs with 11 blanks between them give 59 pairs, far more than one page
    // holds.
    book.songs.push_back(song("Lungo", 12, 4));
    // Default options are used here. The sharing test shows they keep each song on its own page.
    const BookLayout layout = layOutBook(book, {}, metrics());
    const auto items = itemsBySong(layout).at(0);
    std::size_t breaks = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (items[i].page == items[i - 1].page)
            continue;
        ++breaks;
        // The first pair on the new page opens a verse.
        ASSERT_EQ(items[i].item.kind, Kind::Chords);
        // Item i is the chord line of the first pair on the page, so item i + 1 is its lyric, and
        // "riga 0" marks a verse's first pair.
        EXPECT_NE(items[i + 1].item.text.find("riga 0"), std::string::npos)
            << items[i + 1].item.text;
        // The last item before a break sits lower than 0.6 of 680 (408), so no page is left mostly
        // empty.
        EXPECT_GT(items[i - 1].item.top, (metrics().height - metrics().footer) * 0.6);
    }
    EXPECT_GE(breaks, 2u);
}

TEST(BookLayout, ShortSongsShareAPageOnlyWhenAsked)
{
    Book book;
    book.songs = {song("Uno", 1, 3), song("Due", 1, 3), song("Tre", 1, 3)};
    const BookLayout apart = layOutBook(book, {}, metrics());
    // Songs begin on page 3 in both layouts.
    EXPECT_EQ(apart.songPages, (std::vector<int>{3, 4, 5}));
    const BookLayout shared =
        layOutBook(book, {BookEdition::Chords, BookPaper::A4, true}, metrics());
    EXPECT_EQ(shared.songPages, (std::vector<int>{3, 3, 3}));
    // With only three songs no index page is added, so page 3 is the last.
    EXPECT_EQ(shared.pages.size(), 3u);
}

TEST(BookLayout, TheWordsOnlyEditionHasNoChordsDiagramsOrKeys)
{
    const Book book = mixedBook(6);
    const BookLayout layout =
        layOutBook(book, {BookEdition::Lyrics, BookPaper::A4, false}, metrics());
    std::vector<std::string> titles;
    std::size_t lyrics = 0;
    for (const BookPage &page : layout.pages) {
        for (const PageItem &item : page.items) {
            EXPECT_NE(item.kind, Kind::Chords);
            EXPECT_NE(item.kind, Kind::KeyLine);
            EXPECT_NE(item.kind, Kind::Diagrams);
            if (item.kind == Kind::SongTitle)
                titles.push_back(item.text);
            // The bool adds 0 or 1.
            lyrics += item.kind == Kind::Lyrics;
            // No blank line is left where an intro of chords alone stood.
        }
    }
    EXPECT_EQ(titles.size(), book.songs.size());
    for (std::size_t s = 0; s < titles.size(); ++s)
        EXPECT_EQ(titles[s], book.songs[s].title);
    // Only pairs with words are counted, so neither verse separators nor intro chord lines may
    // leave a Lyrics item. The generated lyrics are short enough not to fold at 11 points, so each
    // worded pair gives exactly one.
    std::size_t expected = 0;
    for (const BookSong &s : book.songs) {
        for (const BookPair &pair : s.pairs)
            expected += !pair.lyrics.empty();
    }
    EXPECT_EQ(lyrics, expected);
}

TEST(BookLayout, OneSizeForTheWholeBookFoldingOnlyBelowTheSmallest)
{
    Book book;
    book.songs.push_back(song("Stretto", 1, 2));
    // A single short song keeps the full 11-point size.
    EXPECT_DOUBLE_EQ(layOutBook(book, {}, metrics()).bodyPoints, 11);

    // 100 columns need 480 / (0.6 * 100) = 8 points.
    book.songs.push_back(song("Largo", 1, 1));
    // This makes one 100-column word that cannot be broken at a blank.
    book.songs.back().pairs[0].lyrics = std::string(100, 'a');
    const BookLayout smaller = layOutBook(book, {}, metrics());
    // One size holds for the whole book, so the short song also drops to 8 points.
    EXPECT_NEAR(smaller.bodyPoints, 8, 1e-9);
    EXPECT_EQ(smaller.columns, 100u);

    // This line is 161 columns. At the 7-point minimum a line holds 480 / (0.6 * 7), about 114
    // columns, so the size stops at 7 and the line is folded instead.
    book.songs.back().pairs[0].lyrics = std::string(60, 'a') + ' ' + std::string(100, 'b');
    const BookLayout folded = layOutBook(book, {}, metrics());
    EXPECT_DOUBLE_EQ(folded.bodyPoints, 7);
    for (const auto &page : folded.pages) {
        for (const PageItem &item : page.items) {
            if (item.kind == Kind::Lyrics || item.kind == Kind::Chords) {
                EXPECT_LE(item.text.size(), folded.columns);
            }
        }
    }
}

TEST(BookLayout, FoldsAPairWhereNoChordOrWordParts)
{
    // Continuation lines start with two blanks. In "at a blank of both", column 14 is blank in
    // both lines, so the break drops it: Sol at column 22 lands at 22 - 15 + 2 = 9. When a chord
    // stands on the blank, as Sol does at 14, the blank moves to the next line with it.
    const struct {
        const char *name;
        BookPair pair;
        std::size_t columns;
        std::vector<BookPair> folded;
    } cases[] = {
        {"fits", {"Re   La", "Scende la sera"}, 20, {{"Re   La", "Scende la sera"}}},
        {"at a blank of both",
         {"Re          La        Sol", "Scende la sera sul mare blu"},
         16,
         {{"Re          La", "Scende la sera"}, {"         Sol", "  sul mare blu"}}},
        {"a chord over the blank before a word stays over it",
         {"Re            Sol", "Scende la sera sul mare"},
         16,
         {{"Re", "Scende la sera"}, {"  Sol", "   sul mare"}}},
        {"a word longer than the line is cut",
         {"", "Supercalifragilistichespiralidoso"},
         10,
         {{"", "Supercalif"}, {"", "  ragilist"}, {"", "  ichespir"}, {"", "  alidoso"}}},
        {"accented letters count once",
         {"Do", "città città città"},
         12,
         {{"Do", "città città"}, {"", "  città"}}},
    };
    // In UTF-8 "à" takes two bytes, so "città città" is 13 bytes yet 11 columns, and fits in 12.
    // The long word is cut into 10 letters, then 8 per line after the two-blank indent.
    for (const auto &c : cases)
        EXPECT_EQ(foldPair(c.pair, std::max<std::size_t>(c.columns, 8)), c.folded) << c.name;
}

TEST(BookLayout, IndexSortsWithoutCaseAccentsOrLeadingMarks)
{
    EXPECT_EQ(indexSortKey("È l'ora"), indexSortKey("e l'ora"));
    // Only the leading mark is dropped; the closing » stays on both sides.
    EXPECT_EQ(indexSortKey("«Ave Maria»"), indexSortKey("ave maria»"));
    EXPECT_LT(indexSortKey("Alleluia"), indexSortKey("Ave"));
    // Accents are ignored, so this compares "perche" with "pieta" and 'e' sorts before 'i'.
    EXPECT_LT(indexSortKey("Perché"), indexSortKey("Pietà"));
}

} // namespace
