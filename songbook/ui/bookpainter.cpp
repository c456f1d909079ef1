// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/ui/bookpainter.h"

#include "melvoraversion.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace melvora {

namespace {

using Kind = PageItem::Kind;

// The book's texts are UTF-8, and the size is passed with them.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The first family installed; the system's choice for the hint when none is.
QString familyOf(std::initializer_list<const char *> families, QFont::StyleHint hint)
{
    // Families are tried in the order given; the first installed one wins.
    for (const char *family : families) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    QFont font;
    font.setStyleHint(hint);
    return font.defaultFamily();
}

QColor chordColour()
{
    return QColor(0xa1, 0x1d, 0x1d);
}

QColor quietColour()
{
    return QColor(0x44, 0x44, 0x44);
}

// Sizes scale with the paper: an A5 book is a smaller book, not a cramped one.
double paperScale(BookPaper paper)
{
    // Every font size and gap below is multiplied by this, so a 30-point cover title becomes 24.6
    // points on A5.
    return paper == BookPaper::A5 ? 0.82 : 1.0;
}

QPageSize pageSizeOf(BookPaper paper)
{
    switch (paper) {
    case BookPaper::A5:
        return QPageSize(QPageSize::A5);
    case BookPaper::Letter:
        return QPageSize(QPageSize::Letter);
    case BookPaper::A4:
        break;
    }
    return QPageSize(QPageSize::A4);
}

class BookPainter {
public:
    // m_factor converts points to device pixels: a 1200 dpi writer gives 1200 / 72 ≈ 16.7 pixels
    // per point.
    BookPainter(QPagedPaintDevice &device, const BookOptions &options)
        : m_device(device), m_scale(paperScale(options.paper)),
          m_factor(device.logicalDpiY() / 72.0)
    {
        const QString mono =
            familyOf({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, QFont::TypeWriter);
        const QString sans =
            familyOf({"Liberation Sans", "DejaVu Sans", "Arial"}, QFont::SansSerif);
        // The monospace font is sized at 100 points only to be measured; paint gives the body its
        // real size.
        m_mono = font(mono, 100);
        // Kerning would move a chord off its column.
        m_mono.setKerning(false);
        m_coverTitle = font(sans, 30, QFont::Bold);
        m_coverLine = font(sans, 13);
        m_pageTitle = font(sans, 18, QFont::Bold);
        m_entry = font(sans, 11);
        m_entryItalic = font(sans, 11, QFont::Normal, true);
        m_songTitle = font(sans, 16, QFont::Bold);
        m_author = font(sans, 10, QFont::Normal, true);
        m_keyLine = font(sans, 10);
        m_footer = font(sans, 9);
        m_diagramName = font(sans, 8.5, QFont::Bold);
        m_diagramMark = font(sans, 6, QFont::Normal, true);
        m_fretNumber = font(sans, 7);
    }

    BookMetrics metrics() const
    {
        // The page less its margins, in points; every position in the layout counts from its
        // top-left corner.
        const QRectF area = m_device.pageLayout().paintRect(QPageLayout::Point);
        BookMetrics m;
        m.width = area.width();
        m.height = area.height();
        m.footer = spacing(m_footer) * 2;
        m.coverTitle = spacing(m_coverTitle) * 1.6;
        m.coverLine = spacing(m_coverLine) * 1.3;
        m.pageTitle = spacing(m_pageTitle) * 1.8;
        m.entry = spacing(m_entry) * 1.15;
        m.songTitle = spacing(m_songTitle);
        m.author = spacing(m_author);
        m.keyLine = spacing(m_keyLine) * 1.15;
        m.headingGap = 6 * m_scale;
        m.diagramWidth = diagramWidth();
        m.diagramHeight = diagramHeight();
        m.diagramGap = 8 * m_scale;
        m.songGap = 18 * m_scale;
        const QFontMetricsF mono(m_mono, &m_device);
        // The width of one monospace column per point of font size. If 'M' is 60 points wide at
        // 100 points, this is 0.6, so an 11-point body has columns 6.6 points wide.
        m.cellPerPoint = mono.horizontalAdvance(QLatin1Char('M')) / m_factor / 100;
        m.linePerPoint = mono.lineSpacing() / m_factor / 100;
        // The preferred body size is scaled with the paper (9.02 on A5); the lower bound of 6.5
        // points is not.
        m.bodyPoints = 11 * m_scale;
        m.minBodyPoints = 6.5;
        return m;
    }

    bool paint(const Book &book, const BookLayout &layout)
    {
        QPainter painter;
        if (!painter.begin(&m_device))
            return false;
        // The drawing helpers all go through m_painter, so they work only while paint runs; it is
        // cleared again before painter.end().
        m_painter = &painter;
        m_body = m_mono;
        m_body.setPointSizeF(layout.bodyPoints);
        // The chord font is the body font in bold, so chord columns fall over the same cells as
        // the lyrics; kerning stays off from m_mono.
        m_chords = m_body;
        m_chords.setBold(true);
        const BookMetrics m = metrics();
        m_width = m.width;
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            // The first page comes with begin; every later page needs newPage, and a failure stops
            // the book with false.
            if (p > 0 && !m_device.newPage())
                return false;
            for (const PageItem &item : layout.pages[p].items)
                draw(book, item, m);
            painter.setPen(quietColour());
            // The footer band is twice the footer font's spacing s, so the number's top sits 1.1·s
            // above the bottom of the area, and the number ends 0.1·s above it.
            centred(m_footer, QString::number(p + 1), m.height - m.footer * 0.55);
        }
        m_painter = nullptr;
        return painter.end();
    }

private:
    QFont font(const QString &family, double points, QFont::Weight weight = QFont::Normal,
               bool italic = false) const
    {
        QFont f(family);
        f.setPointSizeF(points * m_scale);
        f.setWeight(weight);
        f.setItalic(italic);
        return f;
    }

    // A font's line spacing, in points.
    double spacing(const QFont &f) const
    {
        // Metrics taken on the device are in pixels; dividing by m_factor gives points.
        return QFontMetricsF(f, &m_device).lineSpacing() / m_factor;
    }

    double px(double points) const { return points * m_factor; }

    double advance(const QFont &f, const QString &text) const
    {
        return QFontMetricsF(f, &m_device).horizontalAdvance(text) / m_factor;
    }

    // Text whose top is at top, in points from the margins.
    void text(const QFont &f, const QString &line, double x, double top)
    {
        m_painter->setFont(f);
        const QFontMetricsF metrics(f, &m_device);
        // drawText places a baseline, so the ascent is added to turn the top into one.
        m_painter->drawText(QPointF(px(x), px(top) + metrics.ascent()), line);
    }

    QString elided(const QFont &f, const QString &line, double width) const
    {
        return QFontMetricsF(f, &m_device).elidedText(line, Qt::ElideRight, px(width));
    }

    void centred(const QFont &f, const QString &line, double top)
    {
        // The line is elided first, and the shown text's own width centres it.
        const QString shown = elided(f, line, m_width);
        text(f, shown, (m_width - advance(f, shown)) / 2, top);
    }

    // A line of the contents or the index: the text, dot leaders, the page number at the right.
    void entry(const QFont &f, const QString &line, int page, double top)
    {
        const QString number = QString::number(page);
        // The number and the dots are always measured and drawn in the regular entry font, even
        // when the line itself is italic.
        const double numberWidth = advance(m_entry, number);
        const QString dot = QStringLiteral(" .");
        const double dotWidth = advance(m_entry, dot);
        const QString shown = elided(f, line, m_width - numberWidth - 4 * dotWidth);
        const double textEnd = advance(f, shown);
        // Example: width 400, number 10, text 200, dot 5 gives (400−10−200−5)/5 = 37 dots. They
        // start at 400−10−37.5·5 = 202.5 and end at 387.5, leaving half a dot on each side.
        const int dots = int((m_width - numberWidth - textEnd - dotWidth) / dotWidth);
        m_painter->setPen(Qt::black);
        text(f, shown, 0, top);
        if (dots > 0)
            text(m_entry, dot.repeated(dots), m_width - numberWidth - (dots + 0.5) * dotWidth, top);
        text(m_entry, number, m_width - numberWidth, top);
    }

    double stringGap() const { return 6.8 * m_scale; }
    double fretGap() const { return 8.4 * m_scale; }
    double nameBand() const { return spacing(m_diagramName); }
    double markerBand() const { return 6 * m_scale; }
    // The five gaps between six strings, plus 7 scaled points on each side: gridLeft starts 7
    // points in.
    double diagramWidth() const { return 5 * stringGap() + 14 * m_scale; }
    double diagramHeight() const
    {
        // From top to bottom: the name, the open and muted marks, five fret rows, a line for the
        // "derivato" mark, and 2 points to spare.
        return nameBand() + markerBand() + 5 * fretGap() + spacing(m_diagramMark) + 2 * m_scale;
    }

    // A path knows no device: its font is sized in the device's pixels.
    QFont deviceSized(const QFont &f) const
    {
        QFont sized = f;
        // Pixel sizes are whole numbers and at least 1.
        sized.setPixelSize(std::max(1, int(std::lround(px(f.pointSizeF())))));
        return sized;
    }

    // Drawn as an outline, not text: the fret number belongs to the picture, and the text of the
    // page reads title, key, chords and lyrics without it.
    void outline(const QFont &f, const QString &line, double x, double baseline)
    {
        QPainterPath path;
        path.addText(QPointF(px(x), px(baseline)), deviceSized(f), line);
        m_painter->fillPath(path, m_painter->pen().color());
    }

    double outlineWidth(const QFont &f, const QString &line) const
    {
        QPainterPath path;
        path.addText(QPointF(0, 0), deviceSized(f), line);
        // Measured from the glyph outline itself, so the fret number can end exactly 2 points left
        // of the grid.
        return path.boundingRect().width() / m_factor;
    }

    void diagram(const BookDiagram &d, double left, double top)
    {
        const double sg = stringGap();
        const double fg = fretGap();
        const double gridLeft = left + 7 * m_scale;
        const double gridWidth = 5 * sg;
        const QString name = fromStd(d.name);
        const QString shownName = elided(m_diagramName, name, diagramWidth());
        m_painter->setPen(Qt::black);
        text(m_diagramName, shownName,
             gridLeft + gridWidth / 2 - advance(m_diagramName, shownName) / 2, top);
        const double gridTop = top + nameBand() + markerBand();
        // Example: a highest fret of 7 gives a shift of 2. Fret 7 falls on row 5, fret 3 on row 1,
        // and "3" is written beside the first row. With a highest fret of 5 or less, the shift is
        // 0 or below and every fret is its own row.
        int highest = 0;
        for (const int f : d.frets)
            highest = std::max(highest, f);
        // As the window's diagram: a fingering above the fifth fret is drawn with its highest
        // fret on the fifth row and the number of the first row beside it.
        const int shift = highest - 5;

        // Each kind of stroke as one path: a book holds hundreds of diagrams, and every
        // separate line or ellipse is more for the PDF to hold and compress.
        const QPen thin(Qt::black, px(0.6));
        QPainterPath grid;
        for (int i = 0; i < 6; ++i) {
            const double x = gridLeft + i * sg;
            grid.moveTo(px(x), px(gridTop));
            grid.lineTo(px(x), px(gridTop + 5 * fg));
        }
        // Unshifted, the top line is left out because the thick nut drawn later takes its place;
        // shifted, there is no nut and the top line is drawn thin.
        for (int j = shift <= 0 ? 1 : 0; j < 6; ++j) {
            grid.moveTo(px(gridLeft), px(gridTop + j * fg));
            grid.lineTo(px(gridLeft + gridWidth), px(gridTop + j * fg));
        }
        // The radius of a dot; the round-capped pen below is twice it wide, so each stroke fills a
        // dot of that diameter.
        const double dot = std::min(sg, fg) * 0.36;
        const double mark = 1.5 * m_scale;
        QPainterPath dots, rings;
        for (int i = 0; i < 6; ++i) {
            const int f = d.frets[std::size_t(i)];
            const double x = gridLeft + i * sg;
            const double markY = gridTop - markerBand() / 2;
            if (f > 0) {
                // With a shift of 2, fret 3 lands on row 1.
                const int row = shift > 0 ? f - shift : f;
                // A fingering wider than the grid keeps only the dots that fall on it.
                if (row < 1 || row > 5)
                    continue;
                // A round-capped stroke of almost no length: a filled dot in a few bytes.
                const double y = gridTop + (row - 0.5) * fg;
                dots.moveTo(px(x), px(y));
                dots.lineTo(px(x + 0.01), px(y));
            } else if (f == 0) {
                rings.moveTo(px(x), px(markY));
                rings.lineTo(px(x + 0.01), px(markY));
            } else {
                grid.moveTo(px(x - mark), px(markY - mark));
                grid.lineTo(px(x + mark), px(markY + mark));
                grid.moveTo(px(x - mark), px(markY + mark));
                grid.lineTo(px(x + mark), px(markY - mark));
            }
        }
        m_painter->setBrush(Qt::NoBrush);
        m_painter->strokePath(grid, thin);
        if (shift <= 0)
            m_painter->strokePath(
                [&] {
                    QPainterPath nut;
                    // The nut sits 0.6 points above the grid, overhangs it by 0.3 points on each
                    // side, and has flat caps so it ends where it is drawn.
                    nut.moveTo(px(gridLeft - 0.3), px(gridTop - 0.6));
                    nut.lineTo(px(gridLeft + gridWidth + 0.3), px(gridTop - 0.6));
                    return nut;
                }(),
                QPen(Qt::black, px(1.8), Qt::SolidLine, Qt::FlatCap));
        m_painter->strokePath(dots, QPen(Qt::black, px(2 * dot), Qt::SolidLine, Qt::RoundCap));
        // An open string's ring: a black dot with a white one inside, above the nut.
        m_painter->strokePath(rings,
                              QPen(Qt::black, px(2 * mark + 0.6), Qt::SolidLine, Qt::RoundCap));
        // The white stroke must come after the black one; their widths differ by 1.2 points, which
        // leaves a black ring 0.6 points wide.
        m_painter->strokePath(rings,
                              QPen(Qt::white, px(2 * mark - 0.6), Qt::SolidLine, Qt::RoundCap));
        if (shift > 0) {
            // The fret of the first row: a shift of 2 labels it "3".
            const QString number = QString::number(shift + 1);
            m_painter->setPen(Qt::black);
            const QFontMetricsF metrics(m_fretNumber, &m_device);
            outline(m_fretNumber, number,
                    gridLeft - 2 * m_scale - outlineWidth(m_fretNumber, number),
                    gridTop + 0.5 * fg + metrics.capHeight() / m_factor / 2);
        }
        if (d.derived) {
            // The window marks a fingering the table lacks the same way. As text: its outline
            // drawn under every such diagram made the book's PDF several times larger.
            const QString derived = QStringLiteral("derivato");
            m_painter->setPen(quietColour());
            // Placed 1 point under the grid, in the line diagramHeight keeps for it.
            text(m_diagramMark, derived,
                 gridLeft + gridWidth / 2 - advance(m_diagramMark, derived) / 2,
                 gridTop + 5 * fg + 1 * m_scale);
        }
    }

    void draw(const Book &book, const PageItem &item, const BookMetrics &m)
    {
        const QString line = fromStd(item.text);
        // Black for every item; the kinds drawn in another colour set their pen after this.
        m_painter->setPen(Qt::black);
        switch (item.kind) {
        case Kind::CoverTitle:
            centred(m_coverTitle, line, item.top);
            return;
        case Kind::CoverLine:
            m_painter->setPen(quietColour());
            centred(m_coverLine, line, item.top);
            return;
        case Kind::PageTitle:
            text(m_pageTitle, line, 0, item.top);
            return;
        case Kind::ContentsEntry:
        case Kind::IndexTitle:
            entry(m_entry, line, item.page, item.top);
            return;
        case Kind::IndexFirstLine:
            entry(m_entryItalic, line, item.page, item.top);
            return;
        case Kind::SongTitle:
            text(m_songTitle, elided(m_songTitle, line, m_width), 0, item.top);
            return;
        case Kind::Author:
            m_painter->setPen(quietColour());
            text(m_author, elided(m_author, line, m_width), 0, item.top);
            return;
        case Kind::KeyLine:
            m_painter->setPen(quietColour());
            text(m_keyLine, elided(m_keyLine, line, m_width), 0, item.top);
            return;
        case Kind::Diagrams: {
            // A Diagrams item points into book.songs by index and into the song's diagrams by
            // first and count, so the book must be the one the layout was made from. Diagrams run
            // left to right, one diagram width plus gap apart.
            const BookSong &song = book.songs[item.song];
            for (std::size_t k = 0; k < item.count; ++k)
                diagram(song.diagrams[item.first + k], double(k) * (m.diagramWidth + m.diagramGap),
                        item.top);
            return;
        }
        case Kind::Chords:
            m_painter->setPen(chordColour());
            text(m_chords, line, 0, item.top);
            return;
        case Kind::Lyrics:
            text(m_body, line, 0, item.top);
            return;
        }
    }

    QPagedPaintDevice &m_device;
    double m_scale;
    double m_factor; // device pixels per point
    QPainter *m_painter = nullptr;
    // Set from the metrics at the start of paint; centring, eliding and the entries all measure
    // against it.
    double m_width = 0;
    QFont m_mono, m_body, m_chords;
    QFont m_coverTitle, m_coverLine, m_pageTitle, m_entry, m_entryItalic;
    QFont m_songTitle, m_author, m_keyLine, m_footer;
    QFont m_diagramName, m_diagramMark, m_fretNumber;
};

} // namespace

void setUpBookDevice(QPagedPaintDevice &device, const BookOptions &options, const QString &title)
{
    // Margins in millimetres: 12 on A5, 16 otherwise, and the bottom one 0.8 of the side (12.8 on
    // A4 and Letter).
    const double side = options.paper == BookPaper::A5 ? 12 : 16;
    device.setPageLayout(QPageLayout(pageSizeOf(options.paper), QPageLayout::Portrait,
                                     QMarginsF(side, side, side, side * 0.8),
                                     QPageLayout::Millimeter));
    // Only a PDF writer takes a title and a creator; any other paged device gets the page layout
    // alone.
    if (auto *pdf = dynamic_cast<QPdfWriter *>(&device)) {
        pdf->setTitle(title);
        pdf->setCreator(QStringLiteral("Melvora ") + QLatin1String(MelvoraVersion));
    }
}

bool paintBook(QPagedPaintDevice &device, const Book &book, const BookOptions &options,
               BookLayout *laidOut)
{
    // The same painter both measures and paints, so the layout is computed with the very fonts
    // that draw it. Its metrics read the device's page layout as the device holds it when this is
    // called.
    BookPainter painter(device, options);
    const BookLayout layout = layOutBook(book, options, painter.metrics());
    if (laidOut)
        *laidOut = layout;
    return painter.paint(book, layout);
}

} // namespace melvora
