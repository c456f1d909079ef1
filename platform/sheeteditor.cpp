#include "sheeteditor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

SheetEditor::SheetEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    setFont(mono);
    applyFont();
    connect(this, &QPlainTextEdit::textChanged, this, &SheetEditor::changed);
    setScrollBars(ScrollBars::Both);
}

int SheetEditor::lineCount() const
{
    const QTextDocument *doc = document();
    int count = doc->blockCount();
    if (doc->lastBlock().length() <= 1)
        --count;
    return count;
}

QString SheetEditor::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    return document()->findBlockByNumber(index).text();
}

QStringList SheetEditor::lines() const
{
    QStringList result;
    const int count = lineCount();
    result.reserve(count);
    QTextBlock block = document()->begin();
    for (int i = 0; i < count; ++i, block = block.next())
        result.append(block.text());
    return result;
}

void SheetEditor::appendLine(const QString &text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (document()->lastBlock().length() > 1)
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(text + QLatin1Char('\n'));
    cursor.endEditBlock();
}

void SheetEditor::deleteLine(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    const QTextBlock block = document()->findBlockByNumber(index);
    QTextCursor cursor(document());
    if (block.next().isValid()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line has no break of its own: take the one before it.
        cursor.setPosition(qMax(0, block.position() - 1));
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void SheetEditor::clearLines()
{
    assignText(QString());
}

void SheetEditor::assignText(const QString &text)
{
    // The caret stays where it was, as far as the new text reaches.
    const int caret = textCursor().position();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
    cursor.endEditBlock();
    QTextCursor placed(document());
    placed.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(placed);
}

void SheetEditor::assignLines(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QLatin1Char('\n');
    }
    assignText(text);
}

int SheetEditor::selectionStart() const
{
    return textCursor().selectionStart();
}

int SheetEditor::lineFromPosition(int position) const
{
    return document()->findBlock(position).blockNumber();
}

int SheetEditor::lineStartPosition(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

int SheetEditor::lineLengthAt(int position) const
{
    return document()->findBlock(position).length() - 1;
}

void SheetEditor::setScrollBars(ScrollBars bars)
{
    m_scrollBars = bars;
    setVerticalScrollBarPolicy(bars == ScrollBars::None ? Qt::ScrollBarAlwaysOff
                                                        : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
}

int SheetEditor::pointSize() const
{
    return static_cast<int>(std::lround(m_points));
}

void SheetEditor::setPointSize(int points)
{
    m_points = points;
    applyFont();
}

void SheetEditor::rescaleFont(double ratio)
{
    if (ratio > 0 && m_points > 0)
        m_points *= ratio;
    applyFont();
}

void SheetEditor::applyFont()
{
    QFont f = font();
    f.setPointSizeF(std::max(1.0, std::round(m_points)));
    setFont(f);
    // A tab reaches the next multiple of 8 columns at every size.
    setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 8);
}

void SheetEditor::setChordLineTint(const QColor &color)
{
    m_tint = color;
    viewport()->update();
}

QRectF SheetEditor::lineRect(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return {};
    return blockBoundingGeometry(block).translated(contentOffset());
}

void SheetEditor::paintEvent(QPaintEvent *event)
{
    if (m_tint.isValid()) {
        QPainter painter(viewport());
        const int lines = lineCount();
        const int bottom = viewport()->height();
        for (QTextBlock block = firstVisibleBlock(); block.isValid() && block.blockNumber() < lines;
             block = block.next()) {
            const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
            if (r.top() > bottom)
                break;
            if (block.blockNumber() % 2 == 0)
                painter.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), m_tint);
        }
    }
    // The text goes on top of the tint.
    QPlainTextEdit::paintEvent(event);
}

void SheetEditor::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased(event);
}

void SheetEditor::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    emit mouseDown(event);
}
