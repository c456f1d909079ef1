// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booklayout.h"

#include "text/encoding.h"
#include "text/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace melvora {

namespace {

using Kind = PageItem::Kind;

// The characters of a line, each as its bytes: one column each once tabs are blanks.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        char32_t c = 0;
        // A byte that does not decode counts as one character of its own, so the scan still moves
        // past it.
        if (!decodeUtf8(text, at, c))
            at = start + 1;
        out.push_back(text.substr(start, at - start));
    }
    return out;
}

// Joins characters from..to, stopping at the line's end, and drops trailing blanks; a range past
// the end gives the empty text.
std::string joined(const std::vector<std::string_view> &chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < std::min(to, chars.size()); ++i)
        out += chars[i];
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A column past the end of a line counts as blank, so a shorter line never prevents a cut.
bool blankAt(const std::vector<std::string_view> &chars, std::size_t i)
{
    return i >= chars.size() || chars[i] == " ";
}

// Cutting before column c splits no word of the line.
bool cutsClean(const std::vector<std::string_view> &chars, std::size_t c)
{
    // c - 1 is read only when c is inside the line; foldPair only asks for c of at least 1, so it
    // does not wrap.
    return c >= chars.size() || blankAt(chars, c) || blankAt(chars, c - 1);
}

// The maximum means the line has ended here. foldPair takes the smaller of both lines' counts, so
// the line that still has text decides.
std::size_t leadingBlanks(const std::vector<std::string_view> &chars, std::size_t from)
{
    if (from >= chars.size())
        return std::numeric_limits<std::size_t>::max();
    std::size_t n = 0;
    while (from + n < chars.size() && chars[from + n] == " ")
        ++n;
    return n;
}

// One printed line of a unit: a chord line or a lyric line.
struct Row {
    Kind kind;
    std::string text;
};

// Lines that go on a page together, or a blank line between verses.
struct Unit {
    std::vector<Row> rows;
    bool spacer = false;
    // A chord line without lyrics (an intro) belongs with what follows it.
    bool keepWithNext = false;
};

struct SongBlock {
    std::vector<PageItem> heading; // tops from the heading's top
    double headingHeight = 0;
    std::vector<Unit> units;
};

// Each non-blank pair becomes one unit of folded rows. Blank pairs become a single spacer, never
// at the start, and spacers at the end are dropped. In the lyrics edition the chords are left out,
// and a pair with only chords is skipped.
std::vector<Unit> unitsOf(const BookSong &song, BookEdition edition, std::size_t columns)
{
    std::vector<Unit> units;
    for (const BookPair &pair : song.pairs) {
        if (pair.blank()) {
            if (!units.empty() && !units.back().spacer)
                units.push_back({{}, true, false});
            continue;
        }
        const BookPair shown =
            edition == BookEdition::Chords ? pair : BookPair{std::string(), pair.lyrics};
        if (shown.blank())
            continue;
        Unit unit;
        for (const BookPair &folded : foldPair(shown, columns)) {
            // This tests the whole pair's chords, not the folded part's. Every part then gets a
            // chord row, even an empty one, so rows stay in chord/lyric order.
            if (!shown.chords.empty())
                unit.rows.push_back({Kind::Chords, folded.chords});
            if (!shown.lyrics.empty())
                unit.rows.push_back({Kind::Lyrics, folded.lyrics});
        }
        unit.keepWithNext = shown.lyrics.empty();
        units.push_back(std::move(unit));
    }
    while (!units.empty() && units.back().spacer)
        units.pop_back();
    // The last unit has nothing after it to stay with.
    if (!units.empty())
        units.back().keepWithNext = false;
    return units;
}

// Where each row of a song's units goes: its page, counted from the song's first, and its top.
struct RowPlace {
    std::size_t page = 0;
    double top = 0;
    bool shown = true;
};

// The lines of a song too long for one page, page by page from the end of its heading.
std::vector<std::vector<RowPlace>> placeRows(const std::vector<Unit> &units, double start,
                                             double limit, double line)
{
    // Every unit gets at least one slot, so a spacer, which has no rows, is placed through slot 0.
    std::vector<std::vector<RowPlace>> places(units.size());
    for (std::size_t u = 0; u < units.size(); ++u)
        places[u].resize(std::max<std::size_t>(1, units[u].rows.size()));
    auto height = [&](const Unit &unit) {
        return unit.spacer ? line : double(unit.rows.size()) * line;
    };
    // A verse that ends this low on a page may end it, rather than a pair further down.
    const double lowEnough = limit * 0.6;

    std::size_t page = 0;
    double y = start;
    std::size_t pageFirst = 0; // the first unit on this page
    std::size_t i = 0;
    while (i < units.size()) {
        // A blank line at the top of a page is hidden, not drawn.
        if (units[i].spacer && y == 0) {
            places[i][0].shown = false;
            ++i;
            continue;
        }
        std::size_t j = i;
        double h = height(units[j]);
        // Gathers a chord-only unit with the units after it, so that the group moves as one.
        while (units[j].keepWithNext && j + 1 < units.size()) {
            ++j;
            h += height(units[j]);
        }
        // The group does not fit, and this page already holds units of this song. When i is the
        // page's first unit, the group goes anyway and the row loop below parts it.
        if (y + h > limit && i > pageFirst) {
            // Looks back for a spacer low enough on this page. If one is found, placing starts
            // again from it, so the verse after it moves to the new page and its old slots are
            // overwritten. The spacer then lands at y 0 and is hidden.
            for (std::size_t k = i; k-- > pageFirst + 1;) {
                if (units[k].spacer && places[k][0].shown && places[k][0].page == page &&
                    places[k][0].top >= lowEnough) {
                    i = k;
                    break;
                }
            }
            ++page;
            y = 0;
            pageFirst = i;
            continue;
        }
        // What fits goes whole; a group taller than the page parts where it must, never between
        // a chord line and its lyric line.
        for (std::size_t u = i; u <= j; ++u) {
            if (units[u].spacer) {
                places[u][0] = {page, y, true};
                y += line;
                continue;
            }
            const std::vector<Row> &rows = units[u].rows;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // A chord row with its lyric row after it needs two lines of room, so the pair is
                // not split between pages.
                const bool pairFollows = rows[r].kind == Kind::Chords && r + 1 < rows.size() &&
                                         rows[r + 1].kind == Kind::Lyrics;
                // A row at the top of a page is always placed, even if it is taller than the
                // limit, so the loop always moves on.
                if (y > 0 && y + (pairFollows ? 2 : 1) * line > limit) {
                    ++page;
                    y = 0;
                    pageFirst = u;
                }
                places[u][r] = {page, y, true};
                y += line;
            }
        }
        i = j + 1;
    }
    return places;
}

// Used to size the font: lyric lines count, and chord lines count only in the chords edition.
std::size_t widestLine(const Book &book, BookEdition edition)
{
    std::size_t widest = 0;
    for (const BookSong &song : book.songs) {
        for (const BookPair &pair : song.pairs) {
            widest = std::max(widest, columnCount(pair.lyrics));
            if (edition == BookEdition::Chords)
                widest = std::max(widest, columnCount(pair.chords));
        }
    }
    return widest;
}

char32_t withoutAccent(char32_t c)
{
    // Latin-1's accented letters, already folded to lower case, from U+00E0.
    // "÷" and "þ" stay as they are.
    static constexpr std::u32string_view base = U"aaaaaaaceeeeiiiidnooooo\0ouuuuy\0y";
    // A zero entry leaves the character as it is; any other entry replaces it.
    if (c >= 0xE0 && c <= 0xFF && base[c - 0xE0] != 0)
        return base[c - 0xE0];
    return c;
}

} // namespace

// Only ASCII letters are folded, so "A4" and "a4" both match; any other name gives no paper.
std::optional<BookPaper> paperNamed(std::string_view name)
{
    std::string folded(name);
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (folded == "a4")
        return BookPaper::A4;
    if (folded == "a5")
        return BookPaper::A5;
    if (folded == "letter")
        return BookPaper::Letter;
    return std::nullopt;
}

// Width and height in points. A4 is also the result for any value outside the listed cases.
std::pair<double, double> paperPoints(BookPaper paper)
{
    switch (paper) {
    case BookPaper::A5:
        return {419.53, 595.28};
    case BookPaper::Letter:
        return {612, 792};
    case BookPaper::A4:
        break;
    }
    return {595.28, 841.89};
}

std::string songCountText(std::size_t songs)
{
    // The singular is used only for one song; zero gives "0 canti".
    return songs == 1 ? std::string("1 canto") : std::to_string(songs) + " canti";
}

// Both lines are cut at the same column so each chord stays above its syllable, and columns are
// raised to at least 8. Later parts are indented two blanks and so have two columns less room;
// with 8 columns, the first part takes 8 and each later one 6.
std::vector<BookPair> foldPair(const BookPair &pair, std::size_t columns)
{
    columns = std::max<std::size_t>(columns, 8);
    const std::vector<std::string_view> chords = characters(pair.chords);
    const std::vector<std::string_view> lyrics = characters(pair.lyrics);
    std::vector<BookPair> out;
    std::size_t from = 0; // both lines are cut at the same column
    std::string indent;
    while (true) {
        // room is the number of columns this part may use after its indent.
        const std::size_t room = columns - indent.size();
        const std::size_t end = std::max(chords.size(), lyrics.size());
        if (end - from <= room) {
            out.push_back({joined(chords, from, end), joined(lyrics, from, end)});
            break;
        }
        std::size_t cut = 0;
        // Searches from the right edge back to a third of the room for a column where both lines
        // part between words. For example, with room 30 from column 0 it tries columns 30 down to
        // 11.
        for (std::size_t c = from + room; c > from + room / 3; --c) {
            if (cutsClean(chords, c) && cutsClean(lyrics, c)) {
                cut = c;
                break;
            }
        }
        // With no clean column in reach, the words are cut at the full room. 0 works as the marker
        // because every tried column is at least 1.
        if (cut == 0)
            cut = from + room;
        out.push_back({joined(chords, from, cut), joined(lyrics, from, cut)});
        // Skips the blanks the two lines share at the cut, so the next part does not start with a
        // gap.
        const std::size_t lead = std::min(leadingBlanks(chords, cut), leadingBlanks(lyrics, cut));
        from = cut + (lead == std::numeric_limits<std::size_t>::max() ? 0 : lead);
        indent = "  ";
    }
    // Empty parts are left without the indent, so empty chord rows stay empty.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (!out[i].chords.empty())
            out[i].chords.insert(0, indent);
        if (!out[i].lyrics.empty())
            out[i].lyrics.insert(0, indent);
    }
    return out;
}

// The character is case-folded through caseFoldKey and loses its accent; anything from U+0100 up
// counts as a letter.
std::u32string indexSortKey(std::string_view text)
{
    std::u32string key;
    for (const char32_t c : caseFoldKey(text)) {
        const char32_t plain = withoutAccent(c);
        const bool letterOrDigit =
            (plain >= U'a' && plain <= U'z') || (plain >= U'0' && plain <= U'9') || plain >= 0x100;
        // Quotes, dashes and brackets in front say nothing of where a title stands.
        if (key.empty() && !letterOrDigit)
            continue;
        key += plain;
    }
    return key;
}

BookLayout layOutBook(const Book &book, const BookOptions &options, const BookMetrics &metrics)
{
    BookLayout layout;
    const bool chords = options.edition == BookEdition::Chords;
    // The body size makes the widest line just fill the width, held between the minimum and the
    // normal size. For example, width 400, 0.6 per point and 50 columns give 400 / 30 ≈ 13.3
    // points before the clamp.
    const std::size_t widest = std::max<std::size_t>(1, widestLine(book, options.edition));
    layout.bodyPoints = std::clamp(metrics.width / (metrics.cellPerPoint * double(widest)),
                                   metrics.minBodyPoints, metrics.bodyPoints);
    layout.cell = layout.bodyPoints * metrics.cellPerPoint;
    layout.line = layout.bodyPoints * metrics.linePerPoint;
    layout.columns = std::max<std::size_t>(
        8, static_cast<std::size_t>(std::floor(metrics.width / layout.cell + 1e-6)));
    // Content may go down to just above the footer.
    const double limit = metrics.height - metrics.footer;
    const std::size_t songCount = book.songs.size();
    layout.hasIndex = songCount > SongsWithoutIndex;

    auto newPage = [&layout] { layout.pages.emplace_back(); };
    auto put = [&layout](Kind kind, double top, std::string text, std::size_t song = 0) {
        PageItem item;
        item.kind = kind;
        item.top = top;
        item.text = std::move(text);
        item.song = song;
        layout.pages.back().items.push_back(std::move(item));
    };

    // The cover.
    newPage();
    double y = metrics.height * 0.3;
    put(Kind::CoverTitle, y, book.title);
    y += metrics.coverTitle;
    put(Kind::CoverLine, y, songCountText(songCount));
    put(Kind::CoverLine, y + metrics.coverLine, chords ? "Con accordi" : "Solo testo");

    // The contents, filled in once the songs have their pages.
    const std::size_t contentsEntries = songCount + (layout.hasIndex ? 1 : 0);
    // At least one entry per page, even when the title leaves no room.
    const std::size_t perPage = std::max<std::size_t>(
        1, static_cast<std::size_t>((limit - metrics.pageTitle) / metrics.entry));
    const std::size_t contentsPages =
        std::max<std::size_t>(1, (contentsEntries + perPage - 1) / perPage);
    const std::size_t firstContents = layout.pages.size();
    for (std::size_t p = 0; p < contentsPages; ++p) {
        newPage();
        put(Kind::PageTitle, 0, "Indice");
    }

    // The songs.
    const std::size_t perRow = std::max<std::size_t>(
        1, static_cast<std::size_t>((metrics.width + metrics.diagramGap) /
                                    (metrics.diagramWidth + metrics.diagramGap)));
    newPage();
    y = 0;
    for (std::size_t s = 0; s < songCount; ++s) {
        const BookSong &song = book.songs[s];
        SongBlock block;
        double h = 0;
        // Heading items take tops from the heading's own top; h adds up their heights.
        auto heading = [&](Kind kind, std::string text, double height) {
            PageItem item;
            item.kind = kind;
            item.top = h;
            item.text = std::move(text);
            item.song = s;
            block.heading.push_back(std::move(item));
            h += height;
        };
        heading(Kind::SongTitle, song.title, metrics.songTitle);
        if (!song.author.empty())
            heading(Kind::Author, song.author, metrics.author);
        if (chords) {
            std::string keyLine = song.keyLine;
            if (!song.capoLine.empty())
                keyLine += (keyLine.empty() ? "" : "   ") + song.capoLine;
            if (!keyLine.empty())
                heading(Kind::KeyLine, keyLine, metrics.keyLine);
            for (std::size_t first = 0; first < song.diagrams.size(); first += perRow) {
                PageItem row;
                row.kind = Kind::Diagrams;
                // The first diagram row has half a gap above it; every row adds half a gap below.
                row.top = h + (first > 0 ? 0 : metrics.diagramGap / 2);
                row.song = s;
                row.first = first;
                row.count = std::min(perRow, song.diagrams.size() - first);
                block.heading.push_back(row);
                h = row.top + metrics.diagramHeight + metrics.diagramGap / 2;
            }
        }
        block.headingHeight = h + metrics.headingGap;
        block.units = unitsOf(song, options.edition, layout.columns);

        // The song's full height if nothing breaks it.
        double total = block.headingHeight;
        for (const Unit &unit : block.units)
            total += unit.spacer ? layout.line : double(unit.rows.size()) * layout.line;
        const bool fits = total <= limit;
        const bool pageEmpty = layout.pages.back().items.empty();
        // On an empty page the song starts at its top. Otherwise only a song that fits one page
        // may share it, after the gap between songs.
        if (!pageEmpty) {
            if (options.sharePages && fits && y + metrics.songGap + total <= limit) {
                y += metrics.songGap;
            } else {
                newPage();
                y = 0;
            }
        }
        const std::size_t firstPage = layout.pages.size() - 1;
        // Page numbers count from 1, with the cover as page 1.
        layout.songPages.push_back(int(firstPage + 1));
        for (PageItem item : block.heading) {
            item.top += y;
            layout.pages.back().items.push_back(std::move(item));
        }
        const double start = y + block.headingHeight;
        // A song that fits runs to its end on this page.
        const std::vector<std::vector<RowPlace>> places = placeRows(
            block.units, start, fits ? std::numeric_limits<double>::max() : limit, layout.line);
        std::size_t lastPage = 0;
        double end = start;
        for (std::size_t u = 0; u < block.units.size(); ++u) {
            const Unit &unit = block.units[u];
            for (std::size_t r = 0; r < places[u].size(); ++r) {
                const RowPlace &place = places[u][r];
                if (!place.shown)
                    continue;
                // Pages are added as the song's rows reach them.
                while (firstPage + place.page >= layout.pages.size())
                    newPage();
                lastPage = place.page;
                end = place.top + layout.line;
                if (unit.spacer)
                    continue;
                PageItem item;
                item.kind = unit.rows[r].kind;
                item.top = place.top;
                item.text = unit.rows[r].text;
                item.song = s;
                layout.pages[firstPage + place.page].items.push_back(std::move(item));
            }
        }
        // A song with no lines ends under its heading; otherwise y is the bottom of its last
        // placed line, on the newest page.
        y = lastPage == 0 && block.units.empty() ? start : end;
    }

    // The alphabetical index: every title and first line with its page.
    if (layout.hasIndex) {
        struct Entry {
            std::u32string key;
            Kind kind;
            std::string text;
            int page;
        };
        std::vector<Entry> entries;
        for (std::size_t s = 0; s < songCount; ++s) {
            const BookSong &song = book.songs[s];
            entries.push_back(
                {indexSortKey(song.title), Kind::IndexTitle, song.title, layout.songPages[s]});
            if (!song.firstLine.empty() && !equalIgnoringCase(song.firstLine, song.title))
                entries.push_back({indexSortKey(song.firstLine), Kind::IndexFirstLine,
                                   song.firstLine, layout.songPages[s]});
        }
        // Ties in the key put entries in Kind's order, then by page; stable_sort keeps book order
        // for full ties.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return std::tie(a.key, a.kind, a.page) < std::tie(b.key, b.kind, b.page);
        });
        // The number of the page the first index entry will open.
        const int indexPage = int(layout.pages.size()) + 1;
        // Starting at the limit makes the first entry open a page.
        double top = limit; // a new page first
        for (Entry &entry : entries) {
            if (top + metrics.entry > limit) {
                newPage();
                put(Kind::PageTitle, 0, "Indice alfabetico");
                top = metrics.pageTitle;
            }
            put(entry.kind, top, std::move(entry.text));
            // put has just added this entry's item, so it is the page's last.
            layout.pages.back().items.back().page = entry.page;
            top += metrics.entry;
        }
        // The contents' last line points to it.
        layout.songPages.push_back(indexPage);
    }

    for (std::size_t e = 0; e < contentsEntries; ++e) {
        // Entry e goes on contents page e / perPage, in row e % perPage.
        const std::size_t p = firstContents + e / perPage;
        const double top = metrics.pageTitle + double(e % perPage) * metrics.entry;
        const bool index = e == songCount;
        PageItem item;
        item.kind = Kind::ContentsEntry;
        item.top = top;
        item.text = index ? std::string("Indice alfabetico") : book.songs[e].title;
        item.page = layout.songPages[e];
        // The index's own entry gets song number songCount.
        item.song = e;
        layout.pages[p].items.push_back(std::move(item));
    }
    if (layout.hasIndex)
        layout.songPages.pop_back();
    return layout;
}

} // namespace melvora
