// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/sheeteditor.h"

#include "text/utf8.h"
#include "widgets/fixedfont.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace melvora {

namespace {

// The blank pixels between the viewport's edge and the text, on the left and the top; lineRect,
// rectAt, hitTest, the scroll ranges and paintEvent all offset by it.
constexpr int Margin = 4;

using melvora::SheetBuffer;

// The text reaches the buffer as UTF-8; the QByteArray holds the bytes the string_view points into
// until blocksOf has returned.
SheetEditor::Blocks splitBlocks(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return SheetBuffer::blocksOf(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Copying with an explicit length keeps embedded NUL characters, which a conversion through a C
// string would cut off.
std::string toStd(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

// The reverse of toStd: a UTF-8 block from the buffer becomes a QString.
QString fromBlock(const std::string &block)
{
    return QString::fromUtf8(block.data(), static_cast<qsizetype>(block.size()));
}

// Chord names are single words for a screen reader ("Fa#m", "Sib7", "Re-/La", "Sol7+"), and so
// are lyrics cut into syllables or elided ("A-ve", "l'amore").
bool inWord(const QString &text, qsizetype i)
{
    // i must lie inside text; combining marks count as word characters, so a letter and its accent
    // stay in one word.
    const QChar c = text.at(i);
    if (c.isLetterOrNumber() || c.isMark())
        return true;
    if (c == u'#' || c == u'-' || c == u'/' || c == u'+')
        return true;
    // An apostrophe joins a word only between two letters: it does in "l'amore", but not at the
    // start of a line or next to a blank.
    return c == u'\'' && i > 0 && i + 1 < text.size() && text.at(i - 1).isLetter() &&
           text.at(i + 1).isLetter();
}

// Runs of word characters, runs of blanks, and every other character alone.
std::pair<int, int> segmentAround(const QString &text, int offset)
{
    // Kind 0 is a word character, kind 1 is a blank other than a line break, and kind 2 is
    // anything else; offset must lie inside text.
    const auto kind = [&text](qsizetype i) {
        if (inWord(text, i))
            return 0;
        const QChar c = text.at(i);
        return c.isSpace() && c != u'\n' ? 1 : 2;
    };
    const int k = kind(offset);
    if (k == 2)
        return {offset, offset + 1};
    // A run grows both ways while the kind stays the same: in "Do  Re", offset 3 is a blank and
    // gives {2, 4}.
    int start = offset, end = offset + 1;
    while (start > 0 && kind(start - 1) == k)
        --start;
    while (end < text.size() && kind(end) == k)
        ++end;
    return {start, end};
}

// What a screen reader reads and edits: the whole text, positions as the editor counts them.
class SheetEditorAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    // The widget reports the editable-text role; the text and editable-text interfaces are this
    // same object, handed out by interface_cast.
    explicit SheetEditorAccessible(SheetEditor *editor)
        : QAccessibleWidget(editor, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // These flags tell assistive technology it may type, select and expect line breaks in the
    // text.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // The value read out is the whole text, with lines joined by \n.
        if (t == QAccessible::Value)
            return editor()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // Only index 0 exists; any other index, or no selection, reports the range 0 to 0.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && editor()->hasSelection()) {
            *start = editor()->selectionStart();
            *end = editor()->selectionEnd();
        }
    }
    int selectionCount() const override { return editor()->hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Setting the caret where it already is, without keeping the anchor, drops the selection and
    // leaves the caret in place.
    void removeSelection(int) override { editor()->setCaretPosition(editor()->caretPosition()); }
    // The anchor goes to start and the caret to end, so the caret lands on whichever side was
    // passed last.
    void setSelection(int, int start, int end) override
    {
        editor()->setCaretPosition(start);
        editor()->setCaretPosition(end, true);
    }
    int cursorPosition() const override { return editor()->caretPosition(); }
    void setCursorPosition(int position) override { editor()->setCaretPosition(position); }
    // Offsets index the string toPlainText returns, as caretPosition and the selection calls count
    // them.
    QString text(int start, int end) const override
    {
        return editor()->toPlainText().mid(start, end - start);
    }
    // The whole text is built again on every call.
    int characterCount() const override { return int(editor()->toPlainText().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override
    {
        // The step argument picks the segment: 0 for the one at the offset, -1 for the one before
        // it, 1 for the one after it.
        return wordAt(offset, type, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override
    {
        return wordAt(offset, type, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                            int *end) const override
    {
        return wordAt(offset, type, 1, start, end);
    }
    QRect characterRect(int offset) const override
    {
        const QRect r = editor()->characterRect(offset);
        // Assistive technology expects screen coordinates, and characterRect gives editor
        // coordinates.
        return QRect(editor()->mapToGlobal(r.topLeft()), r.size());
    }
    // The character under the point, not the caret place nearest to it.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = editor()->mapFromGlobal(point);
        const int position = editor()->positionAt(local);
        // positionAt finds the nearest caret place, which lies after a character when the point is
        // on its right half; the box test then returns the character itself.
        if (position > 0 && editor()->characterRect(position - 1).contains(local))
            return position - 1;
        return position;
    }
    // Moving the caret to start brings it into view through ensureCaretVisible; the end of the
    // range is not used.
    void scrollToSubstring(int start, int) override { editor()->setCaretPosition(start); }
    // One font and one colour over the whole text, in the keys Qt's bridges translate for AT-SPI.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        // The whole text is reported as one run with a single set of attributes.
        const QFont f = editor()->font();
        const QPalette &pal = editor()->palette();
        auto rgb = [](const QColor &c) {
            return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        };
        QString family = f.family();
        // Double quotes in the family name are replaced, so they cannot close the quoted value
        // early.
        family.replace(QLatin1Char('"'), QLatin1Char(' '));
        // The size given is the editor's own rounded point size, not the one read from the QFont.
        return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;"
                              "color:%5;background-color:%6;")
            .arg(family)
            .arg(editor()->pointSize())
            .arg(f.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
            .arg(f.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
            .arg(rgb(pal.color(QPalette::Text)))
            .arg(rgb(pal.color(QPalette::Base)));
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    // The range is selected first and the text sent as an input-method commit, so it goes down the
    // same path as typing, including keyboardText's filtering and the undo history.
    void replaceText(int start, int end, const QString &text) override
    {
        editor()->setCaretPosition(start);
        editor()->setCaretPosition(end, true);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(editor(), &commit);
    }

private:
    SheetEditor *editor() const { return static_cast<SheetEditor *>(widget()); }

    // The word segment at offset, or the one before or after it; other boundaries as Qt finds them.
    QString wordAt(int offset, QAccessible::TextBoundaryType type, int step, int *start,
                   int *end) const
    {
        // Boundaries other than words use the interface's default implementation.
        if (type != QAccessible::WordBoundary) {
            if (step < 0)
                return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
            if (step > 0)
                return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        }
        const QString text = editor()->toPlainText();
        const int length = int(text.size());
        // -2 stands for the caret, in the convention the bridges pass on.
        if (offset == -2)
            offset = editor()->caretPosition();
        *start = *end = -1;
        // An offset outside the text gives an empty string, with start and end set to -1.
        if (offset < 0 || offset > length)
            return QString();
        // At the very end of the text the segment is empty, from length to length.
        std::pair<int, int> segment =
            offset < length ? segmentAround(text, offset) : std::pair{length, length};
        // Blanks form segments too: in "Do Re", offset 3 sits in {3, 5}; the segment before it is
        // the blank {2, 3}, not "Do".
        if (step < 0 && segment.first > 0)
            segment = segmentAround(text, segment.first - 1);
        else if (step > 0 && segment.second < length)
            segment = segmentAround(text, segment.second);
        else if (step != 0 || segment.first == segment.second) {
            *start = *end = step < 0 ? 0 : length;
            return QString();
        }
        *start = segment.first;
        *end = segment.second;
        return text.mid(*start, *end - *start);
    }
};

// Qt asks the factory with class names; only SheetEditor's name gets this interface, and nullptr
// leaves the lookup to other factories.
QAccessibleInterface *accessibleFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(SheetEditor::staticMetaObject.className()))
        return new SheetEditorAccessible(static_cast<SheetEditor *>(object));
    return nullptr;
}

} // namespace

SheetEditor::SheetEditor(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The static's initializer runs once, in the first editor built, so the factory is installed
    // only once per process.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute inputMethodEvent would not receive composed text.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    // Drops land on the view, in the coordinates the text is laid out in.
    viewport()->setAcceptDrops(true);
    // The cursor and the background belong to the viewport, because the viewport is what paints
    // the text.
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Fixed pitch is requested as well as the typewriter hint, so a substitute face is still
    // monospaced and chords keep their columns.
    QFont mono(courierFamily());
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    setFont(mono);
    // applyFont sets the font to the point size held in m_points.
    applyFont();
    setScrollBars(ScrollBars::Both);
}

SheetEditor::~SheetEditor() = default;

QString SheetEditor::toPlainText() const
{
    return QString::fromStdString(m_buffer.text());
}

void SheetEditor::setPlainText(const QString &text)
{
    // The history flags are taken first, so signals go out only when resetting the buffer changed
    // whether undo or redo is available.
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    const int removed = m_buffer.blockCount();
    m_buffer.reset(splitBlocks(text));
    // The caret, the anchor and any composed text are cleared before textChanged, so no layout is
    // rebuilt around stale text being composed.
    m_caret = m_anchor = Pos{};
    m_preedit.clear();
    announceHistory(hadUndo, hadRedo);
    textChanged({0, removed, m_buffer.blockCount(), {}, {}, {}});
    setCaret(Pos{}, false);
    emit wholeTextReplaced();
}

int SheetEditor::lineCount() const
{
    return m_buffer.lineCount();
}

QString SheetEditor::line(int index) const
{
    // An index out of range gives an empty string.
    if (index < 0 || index >= lineCount())
        return {};
    return blockText(index);
}

QStringList SheetEditor::lines() const
{
    QStringList result;
    const int count = lineCount();
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(blockText(i));
    return result;
}

SheetEditor::Blocks SheetEditor::sheetLines() const
{
    // The blocks after the first lineCount are left out.
    return Blocks(blocks().begin(), blocks().begin() + lineCount());
}

void SheetEditor::appendLine(const QString &text)
{
    const Pos end = m_buffer.endPos();
    // If the last block holds text, a break comes first so the new text starts its own line: "Do"
    // plus "Re" gives "Do\nRe\n".
    const QString prefix = blocks().back().empty() ? QString() : QStringLiteral("\n");
    const Pos caret = m_caret;
    const Pos anchor = m_anchor;
    replaceRange(end, end, prefix + text + QLatin1Char('\n'), EditKind::Other);
    // replaceRange moved the caret after the insertion, so the caret and anchor are put back, with
    // the anchor clamped to the new text.
    m_anchor = clamp(anchor);
    setCaret(caret, true);
}

void SheetEditor::deleteLine(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    Pos from{index, 0};
    Pos to{index + 1, 0};
    // Usually the line goes together with its own break, from its start up to the start of the
    // next line.
    if (index + 1 > lastBlock()) {
        // The last line has no break of its own: take the one before it.
        from = index > 0 ? Pos{index - 1, blockLength(index - 1)} : Pos{0, 0};
        to = Pos{index, blockLength(index)};
    }
    const Pos caret = m_caret;
    replaceRange(from, to, QString(), EditKind::Other);
    // The caret returns to its old line and column, clamped; after the lines below moved up, that
    // place may hold another line's text.
    setCaret(caret, false);
}

void SheetEditor::clearLines()
{
    // Clearing goes through assignText, so it is one replacement in the history and emits
    // wholeTextReplaced.
    assignText(QString());
}

void SheetEditor::assignText(const QString &text)
{
    // Unlike setPlainText, which resets the buffer, this goes through the buffer's assign with the
    // current caret and anchor.
    replaceBlocks(splitBlocks(text));
    emit wholeTextReplaced();
}

void SheetEditor::assignLines(const QStringList &lines)
{
    QString text;
    // Every line gets a break, so the text ends with an empty block.
    for (const QString &l : lines) {
        text += l;
        text += QLatin1Char('\n');
    }
    assignText(text);
}

void SheetEditor::assignBlocks(Blocks blocks)
{
    // An empty list becomes one empty block, so the buffer always has a last block for appendLine
    // to read.
    if (blocks.empty())
        blocks.emplace_back();
    replaceBlocks(std::move(blocks));
}

void SheetEditor::assignSheetLines(Blocks lines)
{
    // Each line ends with its break, so the text ends with an empty last block.
    lines.emplace_back();
    replaceBlocks(std::move(lines));
}

int SheetEditor::selectionStart() const
{
    // Both ends of the selection are counted from the start of the text, whichever of caret and
    // anchor comes first.
    return positionOf(std::min(m_caret, m_anchor));
}

int SheetEditor::selectionEnd() const
{
    return positionOf(std::max(m_caret, m_anchor));
}

int SheetEditor::caretPosition() const
{
    return positionOf(m_caret);
}

void SheetEditor::setCaretPosition(int position, bool keepAnchor)
{
    // posAt turns the offset into a line and column; with keepAnchor the selection runs from the
    // old anchor to there.
    setCaret(posAt(position), keepAnchor);
}

void SheetEditor::moveCaretToEnd()
{
    setCaret(m_buffer.endPos(), false);
}

bool SheetEditor::hasSelection() const
{
    return m_caret != m_anchor;
}

QString SheetEditor::selectedText() const
{
    return textBetween(std::min(m_caret, m_anchor), std::max(m_caret, m_anchor));
}

int SheetEditor::lineFromPosition(int position) const
{
    return posAt(position).line;
}

int SheetEditor::lineStartPosition(int line) const
{
    if (line < 0 || line > lastBlock())
        return -1;
    return positionOf(Pos{line, 0});
}

int SheetEditor::lineLengthAt(int position) const
{
    return blockLength(posAt(position).line);
}

void SheetEditor::clearUndoRedoStacks()
{
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    // Signals go out only for the flags that clearing actually changed.
    m_buffer.clearHistory();
    announceHistory(hadUndo, hadRedo);
}

void SheetEditor::setScrollBars(ScrollBars bars)
{
    m_scrollBars = bars;
    // The vertical bar is turned off only for None; the horizontal bar appears only for Both.
    setVerticalScrollBarPolicy(bars == ScrollBars::None ? Qt::ScrollBarAlwaysOff
                                                        : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
}

int SheetEditor::pointSize() const
{
    // m_points keeps fractions, so repeated rescaling does not drift; callers get it rounded.
    return static_cast<int>(std::lround(m_points));
}

void SheetEditor::setPointSize(int points)
{
    m_points = points;
    applyFont();
}

void SheetEditor::rescaleFont(double ratio)
{
    // A ratio or size of zero or below leaves the size as it is. 11 pt times 1.1 keeps 12.1 here,
    // and 12 is shown.
    if (ratio > 0 && m_points > 0)
        m_points *= ratio;
    applyFont();
}

void SheetEditor::applyFont()
{
    QFont f = font();
    // The font gets whole points, at least 1; setFont then causes the FontChange that changeEvent
    // answers by dropping the laid-out lines.
    f.setPointSizeF(std::max(1.0, std::round(m_points)));
    setFont(f);
}

void SheetEditor::setChordLineTint(const QColor &color)
{
    m_tint = color;
    // The tint is painted under the text, so no layout needs rebuilding.
    viewport()->update();
}

QRectF SheetEditor::lineRect(int line) const
{
    if (line < 0 || line > lastBlock())
        return {};
    const int h = lineHeight();
    return QRectF(0, Margin + (line - firstVisibleLine()) * h, viewport()->width(), h);
}

QRect SheetEditor::caretRect() const
{
    // While composing, the caret stands where the input method puts it inside its text.
    if (!m_preedit.isEmpty())
        return rectAt(Pos{m_caret.line, m_caret.column + m_preeditCursor});
    return rectAt(m_caret);
}

QRect SheetEditor::positionRect(int position) const
{
    return rectAt(posAt(position));
}

QRect SheetEditor::characterRect(int position) const
{
    const Pos pos = posAt(position);
    const QRect start = rectAt(pos);
    // A line break, or the end of the text, is as wide as a space.
    double width = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    if (pos.column < blockLength(pos.line)) {
        const QString text = blockText(pos.line);
        int next = pos.column + 1;
        // A surrogate pair is one character, so its box covers both halves.
        if (text.at(pos.column).isHighSurrogate() && next < text.size())
            ++next;
        // The width is the distance between two caret places, which is negative for right-to-left
        // text.
        width = columnX(Pos{pos.line, next}) - columnX(pos);
    }
    // Right-to-left characters end left of where they start.
    const int w = static_cast<int>(std::lround(std::abs(width)));
    const int x = width < 0 ? start.left() - w : start.left();
    return QRect(x, start.top(), std::max(1, w), start.height());
}

int SheetEditor::positionAt(const QPoint &point) const
{
    // The point is in editor coordinates; hitTest works in the viewport's, so the viewport's
    // offset is taken off first.
    return positionOf(hitTest(point - viewport()->geometry().topLeft()));
}

QRect SheetEditor::rectAt(Pos pos) const
{
    const QRectF row = lineRect(pos.line);
    // The caret place is one pixel wide and a line high, in editor coordinates, after the
    // horizontal scroll.
    const int x =
        static_cast<int>(std::lround(Margin + columnX(pos))) - horizontalScrollBar()->value();
    return QRect(x, static_cast<int>(row.top()), 1, static_cast<int>(row.height()))
        .translated(viewport()->geometry().topLeft());
}

QVariant SheetEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Input methods see only the caret's line as surrounding text, so positions are columns in
        // that line.
        return m_caret.column;
    case Qt::ImAnchorPosition:
        // A selection that spans lines looks like no selection: the anchor is given at the caret.
        return m_anchor.line == m_caret.line ? m_anchor.column : m_caret.column;
    case Qt::ImSurroundingText:
        return blockText(m_caret.line);
    case Qt::ImCurrentSelection:
        return m_anchor.line == m_caret.line ? selectedText() : QString();
    case Qt::ImHints:
        // Multi-line tells the input method that Enter is text here, not a submit.
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void SheetEditor::undo()
{
    step(true);
}

void SheetEditor::redo()
{
    step(false);
}

void SheetEditor::step(bool undoing)
{
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    melvora::SheetBuffer::Change change;
    // When there is nothing to undo or redo, the buffer fills nothing and no signal goes out.
    if (!(undoing ? m_buffer.undo(change) : m_buffer.redo(change)))
        return;
    textChanged(change);
    // The change carries the selection to restore, and restoring it as a user move ends the typing
    // run.
    setSelection(change.anchor, change.caret, CaretMove::User);
    announceHistory(hadUndo, hadRedo);
}

void SheetEditor::announceHistory(bool hadUndo, bool hadRedo)
{
    // Callers read both flags before changing the buffer and call this afterwards, so a signal
    // marks only a real change.
    if (hadUndo != isUndoAvailable())
        emit undoAvailable(isUndoAvailable());
    if (hadRedo != isRedoAvailable())
        emit redoAvailable(isRedoAvailable());
}

void SheetEditor::selectAll()
{
    setSelection(Pos{}, m_buffer.endPos(), CaretMove::User);
    // A select-all also fills the primary selection on systems that have one.
    publishSelection();
}

void SheetEditor::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void SheetEditor::cut()
{
    if (!hasSelection())
        return;
    copy();
    // Replacing the selection with nothing deletes it, as one step of its own in the history.
    insertTyped(QString(), EditKind::Other);
}

void SheetEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard does nothing and leaves any selection in place.
    if (!text.isEmpty())
        insertTyped(text, EditKind::Other);
}

QString SheetEditor::blockText(int index) const
{
    return fromBlock(m_buffer.block(index));
}

QString SheetEditor::textBetween(Pos from, Pos to) const
{
    return QString::fromStdString(m_buffer.textBetween(from, to));
}

void SheetEditor::replaceRange(Pos from, Pos to, const QString &text, EditKind kind)
{
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    // The removed text and its offset are worked out only when assistive technology is listening.
    const bool reporting = QAccessible::isActive();
    const QString removedText =
        reporting ? textBetween(std::min(from, to), std::max(from, to)) : QString();
    // The offset is taken before the edit, while from and to still name the old text.
    const int at = reporting ? positionOf(std::min(clamp(from), clamp(to))) : 0;
    const melvora::SheetBuffer::Change change =
        m_buffer.replace(from, to, toStd(text), kind, m_caret, m_anchor);
    announceHistory(hadUndo, hadRedo);
    textChanged(change);
    // As an edit move, the caret leaves the buffer's typing run open; every other kind of move
    // ends it.
    setCaret(change.caret, false, CaretMove::Edit);
    if (reporting) {
        QAccessibleTextUpdateEvent update(this, at, removedText, text);
        QAccessible::updateAccessibility(&update);
    }
}

void SheetEditor::replaceBlocks(Blocks blocks)
{
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    const bool reporting = QAccessible::isActive();
    // The whole text is reported as replaced, so the old text is kept to send with the new.
    const QString before = reporting ? toPlainText() : QString();
    const melvora::SheetBuffer::Change change =
        m_buffer.assign(std::move(blocks), m_caret, m_anchor);
    announceHistory(hadUndo, hadRedo);
    textChanged(change);
    // A command leaves the view where the user scrolled it.
    setCaret(change.caret, false, CaretMove::KeepView);
    if (reporting) {
        QAccessibleTextUpdateEvent update(this, 0, before, toPlainText());
        QAccessible::updateAccessibility(&update);
    }
}

void SheetEditor::beginRewrite()
{
    // Calls go beginRewrite, then rewriteLines any number of times, then endRewrite or
    // cancelRewrite; the text before the first change is kept for that final report.
    m_textBeforeRewrite = QAccessible::isActive() ? toPlainText() : QString();
    m_buffer.beginRewrite(m_caret, m_anchor);
}

void SheetEditor::rewriteLines(int first, int stride, int end,
                               const melvora::SheetBuffer::LineRewrite &rewrite)
{
    // Nothing is repainted or signalled here; endRewrite reports all the rewritten lines as one
    // change.
    m_buffer.rewriteLines(first, stride, end, rewrite);
}

void SheetEditor::cancelRewrite()
{
    // Nothing was reported yet, so cancelling sends no signal.
    m_buffer.cancelRewrite();
    m_textBeforeRewrite.clear();
}

void SheetEditor::endRewrite()
{
    const bool hadUndo = isUndoAvailable();
    const bool hadRedo = isRedoAvailable();
    const melvora::SheetBuffer::Change change = m_buffer.endRewrite();
    announceHistory(hadUndo, hadRedo);
    textChanged(change);
    setCaret(change.caret, false, CaretMove::KeepView);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(this, 0, m_textBeforeRewrite, toPlainText());
        QAccessible::updateAccessibility(&update);
    }
    m_textBeforeRewrite.clear();
}

void SheetEditor::textChanged(const melvora::SheetBuffer::Change &change)
{
    // Laid-out lines outside the edit stay, and those the edit left as they were; those below
    // it move with their lines.
    const int end = change.first + change.removed;
    const int shift = change.added - change.removed;
    const auto rewritten = [&change](int line) {
        return change.rows.empty() ||
               std::binary_search(change.rows.begin(), change.rows.end(), line);
    };
    std::map<int, std::unique_ptr<QTextLayout>> kept;
    // The map gives its lines in ascending order, so each new entry goes at the hint at the end.
    for (auto &[line, layout] : m_layouts) {
        if (line < change.first)
            kept.emplace_hint(kept.end(), line, std::move(layout));
        else if (line >= end)
            kept.emplace_hint(kept.end(), line + shift, std::move(layout));
        else if (!rewritten(line))
            kept.emplace_hint(kept.end(), line, std::move(layout));
    }
    m_layouts = std::move(kept);
    // When one line replaced one line, only that row is repainted; otherwise the widest drawn
    // width is forgotten and the next paint measures it again.
    const bool oneLine = change.removed == 1 && change.added == 1;
    if (!oneLine)
        m_drawnWidth = 0;
    updateScrollBars();
    if (oneLine)
        updateLines(change.first, change.first);
    else
        viewport()->update();
    // The rewritten rows are held only while linesReplaced is being emitted, so slots connected
    // directly can read them.
    m_changedLines = change.rows;
    emit linesReplaced(change.first, change.removed, change.added);
    m_changedLines.clear();
    emit changed();
}

void SheetEditor::insertTyped(const QString &text, EditKind kind)
{
    // Typing over a selection never joins a typing run.
    if (hasSelection())
        kind = EditKind::Other;
    // The anchor is passed first and the caret second, whichever comes first in the text.
    replaceRange(m_anchor, m_caret, text, kind);
}

void SheetEditor::setTabChangesFocus(bool changes)
{
    m_tabChangesFocus = changes;
}

QString SheetEditor::keyboardText(QString text) const
{
    // With Tab moving focus, tabs are dropped from typed keys and from input-method commits alike.
    if (m_tabChangesFocus)
        text.remove(QLatin1Char('\t'));
    return text;
}

void SheetEditor::updateLines(int first, int last)
{
    const QRectF top = lineRect(first);
    const QRectF bottom = lineRect(last);
    // lineRect is null for a line outside the text, and the whole viewport is repainted then.
    if (top.isNull() || bottom.isNull()) {
        viewport()->update();
        return;
    }
    const int h = viewport()->height();
    // The band is clamped to the viewport; lines scrolled out of view leave an empty band and
    // nothing is repainted.
    const int y0 = std::clamp(static_cast<int>(std::floor(top.top())), 0, h);
    const int y1 = std::clamp(static_cast<int>(std::ceil(bottom.bottom())), 0, h);
    if (y1 > y0)
        viewport()->update(QRect(0, y0, viewport()->width(), y1 - y0));
}

void SheetEditor::setSelection(Pos anchor, Pos caret, CaretMove how)
{
    m_anchor = clamp(anchor);
    setCaret(caret, true, how);
}

void SheetEditor::setCaret(Pos caret, bool keepAnchor, CaretMove how)
{
    // The lines of the old selection are recorded before it changes, so they can be repainted
    // without it.
    const int oldFirst = std::min(m_caret, m_anchor).line;
    const int oldLast = std::max(m_caret, m_anchor).line;
    const Pos oldCaret = m_caret;
    m_caret = clamp(caret);
    if (!keepAnchor)
        m_anchor = m_caret;
    else
        m_anchor = clamp(m_anchor);
    // Text being composed is laid out inside the caret's line.
    if (!m_preedit.isEmpty() && oldCaret != m_caret) {
        // Both lines are laid out again, the old one without the composed text and the new one
        // with it.
        m_layouts.erase(oldCaret.line);
        m_layouts.erase(m_caret.line);
    }
    // Any move other than an edit ends the buffer's typing run.
    if (how != CaretMove::Edit)
        m_buffer.endTypingRun();
    // The x kept for vertical moves is forgotten; the vertical key handler sets it again after
    // calling this.
    m_wantedX = -1;
    const int hBefore = horizontalScrollBar()->value();
    const int vBefore = verticalScrollBar()->value();
    if (how != CaretMove::KeepView)
        ensureCaretVisible();
    restartBlink();
    // When the view scrolled, scrollContentsBy has already repainted the whole viewport.
    if (hBefore == horizontalScrollBar()->value() && vBefore == verticalScrollBar()->value()) {
        // Only the lines the caret and the selection left and reached change.
        updateLines(oldFirst, oldLast);
        updateLines(std::min(m_caret, m_anchor).line, std::max(m_caret, m_anchor).line);
    }
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    if (QAccessible::isActive()) {
        // A screen reader speaks a selection only when told it changed; the caret alone is not
        // enough.
        std::optional<std::pair<Pos, Pos>> selection;
        // The selection is compared as an ordered pair, so a drag that only swaps caret and anchor
        // is not announced again.
        if (m_anchor != m_caret)
            selection = std::minmax(m_anchor, m_caret);
        if (selection != m_announcedSelection) {
            m_announcedSelection = selection;
            QAccessibleTextSelectionEvent selected(this, selectionStart(), selectionEnd());
            QAccessible::updateAccessibility(&selected);
        }
        // The caret event goes out on every call, even when the caret did not move.
        QAccessibleTextCursorEvent moved(this, caretPosition());
        QAccessible::updateAccessibility(&moved);
    }
    emit caretMoved();
}

void SheetEditor::ensureCaretVisible()
{
    // A hidden editor measures no font: the hidden work editors never need to, and the sheet
    // does it once when it is first shown.
    if (!isVisible()) {
        // showEvent finishes the measuring later, when the pending flag is set.
        m_measurePending = true;
        return;
    }
    QScrollBar *v = verticalScrollBar();
    const int visible = visibleLineCount();
    if (m_caret.line < v->value())
        v->setValue(m_caret.line);
    else if (m_caret.line >= v->value() + visible)
        v->setValue(m_caret.line - visible + 1);

    QScrollBar *h = horizontalScrollBar();
    const int x = static_cast<int>(std::ceil(columnX(m_caret)));
    // The room is the viewport width less both margins and the caret's own pixel.
    const int room = viewport()->width() - 2 * Margin - 1;
    if (x < h->value()) {
        h->setValue(x);
    } else if (room > 0 && x > h->value() + room) {
        // The maximum is raised first, because the range may not yet reach a line that is drawn
        // wider than its counted columns.
        h->setMaximum(std::max(h->maximum(), x - room));
        h->setValue(x - room);
    }
}

void SheetEditor::restartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // A flash time under 2 means no blinking, so the caret stays shown; otherwise it toggles every
    // half period.
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void SheetEditor::updateScrollBars()
{
    if (!isVisible()) {
        m_measurePending = true;
        return;
    }
    const int h = lineHeight();
    const int visible = visibleLineCount();
    QScrollBar *v = verticalScrollBar();
    v->setSingleStep(1);
    // The vertical bar counts lines, so the last line can reach the bottom: 100 blocks with 20
    // visible give 0 to 80.
    v->setPageStep(visible);
    v->setRange(0, std::max(0, m_buffer.blockCount() - visible));
    Q_UNUSED(h);

    const double advance = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    // The width is estimated as columns times a space's advance, unless paint measured more, plus
    // both margins and the caret pixel: 80 columns at 7.2 px give 576 + 9 = 585.
    const int content =
        std::max(static_cast<int>(std::ceil(m_buffer.widestColumns() * advance)), m_drawnWidth) +
        2 * Margin + 1;
    QScrollBar *hbar = horizontalScrollBar();
    hbar->setSingleStep(std::max(1, static_cast<int>(advance)));
    hbar->setPageStep(std::max(1, viewport()->width()));
    hbar->setRange(0, std::max(0, content - viewport()->width()));
}

int SheetEditor::lineHeight() const
{
    // The height of a row is the font's height rounded up, at least 1 pixel.
    return std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
}

int SheetEditor::visibleLineCount() const
{
    // A 300 px viewport with rows of 15 px holds (300 - 4) / 15 = 19 lines, and at least 1.
    return std::max(1, (viewport()->height() - Margin) / lineHeight());
}

int SheetEditor::firstVisibleLine() const
{
    // The vertical scroll value is a line index.
    return verticalScrollBar()->value();
}

const QTextLayout &SheetEditor::layoutOf(int line) const
{
    if (const auto found = m_layouts.find(line); found != m_layouts.end())
        return *found->second;
    // Scrolling through a long sheet must not keep every line it passed.
    if (m_layouts.size() > 512)
        m_layouts.clear();
    // Tab stops fall every TabColumns space advances, matching the blanks that printing puts in
    // their place.
    auto layout = std::make_unique<QTextLayout>(blockText(line), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) *
                              double(TabColumns));
    layout->setTextOption(option);
    // The composed text is placed only in the caret line's layout, at the caret column; its
    // formats count from the start of that text, so they are shifted to line columns.
    if (!m_preedit.isEmpty() && line == m_caret.line) {
        layout->setPreeditArea(m_caret.column, m_preedit);
        QList<QTextLayout::FormatRange> formats = m_preeditFormats;
        for (QTextLayout::FormatRange &f : formats)
            f.start += m_caret.column;
        layout->setFormats(formats);
    }
    layout->setCacheEnabled(true);
    // Every layout built is counted.
    ++m_layoutsMade;
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    if (textLine.isValid()) {
        // Lines never wrap; the width only has to stay inside the layout's fixed-point range.
        textLine.setLineWidth(1e6);
        textLine.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    // The map owns the layout; a caller must not keep the returned reference across another
    // layoutOf call, which may clear the cache.
    return *m_layouts.emplace(line, std::move(layout)).first->second;
}

double SheetEditor::columnX(Pos pos) const
{
    const QTextLine textLine = layoutOf(pos.line).lineAt(0);
    // The x is measured from the start of the line, before the margin and the scroll are applied.
    return textLine.isValid() ? textLine.cursorToX(pos.column) : 0;
}

SheetEditor::Pos SheetEditor::hitTest(const QPoint &point) const
{
    const int h = lineHeight();
    // The floor makes a point just above the first row give row -1, so the line above the view is
    // chosen; the clamp keeps the line inside the text, and points below the text give the last
    // block.
    const int row = static_cast<int>(std::floor(double(point.y() - Margin) / h));
    const int line = std::clamp(firstVisibleLine() + row, 0, lastBlock());
    const QTextLine textLine = layoutOf(line).lineAt(0);
    // The x is turned into a line position by taking off the margin and adding back the horizontal
    // scroll.
    const double x = point.x() - Margin + horizontalScrollBar()->value();
    return Pos{line, textLine.isValid() ? textLine.xToCursor(x) : 0};
}

SheetEditor::Pos SheetEditor::moveHorizontally(Pos pos, int direction, bool byWord) const
{
    const int length = blockLength(pos.line);
    // At either end of a line, the move crosses the break into the neighbouring line.
    if (direction < 0 && pos.column == 0)
        return pos.line > 0 ? Pos{pos.line - 1, blockLength(pos.line - 1)} : pos;
    if (direction > 0 && pos.column >= length)
        return pos.line < lastBlock() ? Pos{pos.line + 1, 0} : pos;
    const QTextLayout &layout = layoutOf(pos.line);
    const auto mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // The move follows logical order, by whole character clusters or by words as the layout finds
    // them.
    pos.column = direction < 0 ? layout.previousCursorPosition(pos.column, mode)
                               : layout.nextCursorPosition(pos.column, mode);
    return pos;
}

SheetEditor::Pos SheetEditor::moveVisually(Pos pos, int direction) const
{
    const QTextLayout &layout = layoutOf(pos.line);
    // The move follows screen order, so in right-to-left text Left moves forward through the
    // characters.
    const int next = direction < 0 ? layout.leftCursorPosition(pos.column)
                                   : layout.rightCursorPosition(pos.column);
    if (next != pos.column)
        return Pos{pos.line, next};
    // At the edge of the line as drawn: on to the line above or below.
    if (direction < 0)
        return pos.line > 0 ? Pos{pos.line - 1, blockLength(pos.line - 1)} : pos;
    return pos.line < lastBlock() ? Pos{pos.line + 1, 0} : pos;
}

SheetEditor::Pos SheetEditor::wordStart(Pos pos) const
{
    const QString text = blockText(pos.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(pos.column);
    // When the position is not already at a word's start, it goes back to the previous boundary; a
    // missing boundary returns -1, which is raised to 0.
    if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        pos.column = std::max<qsizetype>(0, finder.toPreviousBoundary());
    return pos;
}

SheetEditor::Pos SheetEditor::wordEnd(Pos pos) const
{
    const QString text = blockText(pos.line);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(pos.column);
    const qsizetype next = finder.toNextBoundary();
    // The next boundary, or the end of the line when there is none; on a blank it ends the run of
    // blanks.
    pos.column = next < 0 ? static_cast<int>(text.size()) : static_cast<int>(next);
    return pos;
}

void SheetEditor::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The primary selection is filled only on systems that have one.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

bool SheetEditor::handleKey(QKeyEvent *e, bool dryRun)
{
    // In a dry run nothing happens, and run only reports that the key is the editor's;
    // ShortcutOverride uses this to keep keys away from window shortcuts.
    const auto run = [&](auto action) {
        if (!dryRun)
            action();
        return true;
    };
    const auto move = [&](Pos to, bool select) {
        return run([&, to, select] {
            setCaret(to, select);
            if (select)
                publishSelection();
        });
    };
    const Pos selFirst = std::min(m_caret, m_anchor);
    const Pos selLast = std::max(m_caret, m_anchor);
    const int last = lastBlock();
    const auto vertical = [&](int lines, bool select) {
        return run([&, lines, select] {
            // Moving down from a long line through a short one and on to another long line returns
            // the caret to the same x, because the first x is kept after setCaret clears it.
            const double x = m_wantedX >= 0 ? m_wantedX : columnX(m_caret);
            const int target = std::clamp(m_caret.line + lines, 0, last);
            Pos to = m_caret;
            if (target != m_caret.line) {
                to = Pos{target, layoutOf(target).lineAt(0).xToCursor(x)};
            } else if (lines < 0) {
                to = Pos{0, 0};
            } else {
                to = Pos{last, blockLength(last)};
            }
            setCaret(to, select);
            m_wantedX = x;
            if (select)
                publishSelection();
        });
    };

    if (e->matches(QKeySequence::Undo))
        return run([this] { undo(); });
    // Ctrl+Y is also taken as redo on platforms whose standard redo keys differ.
    if (e->matches(QKeySequence::Redo) ||
        (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier))
        return run([this] { redo(); });
    if (e->matches(QKeySequence::SelectAll))
        return run([this] { selectAll(); });
    if (e->matches(QKeySequence::Copy))
        return run([this] { copy(); });
    if (e->matches(QKeySequence::Cut))
        return run([this] { cut(); });
    if (e->matches(QKeySequence::Paste))
        return run([this] { paste(); });

    // With a selection, Left and Right collapse it to its first or last end without moving any
    // further.
    if (e->matches(QKeySequence::MoveToPreviousChar))
        return move(hasSelection() ? selFirst : moveVisually(m_caret, -1), false);
    if (e->matches(QKeySequence::MoveToNextChar))
        return move(hasSelection() ? selLast : moveVisually(m_caret, 1), false);
    if (e->matches(QKeySequence::SelectPreviousChar))
        return move(moveVisually(m_caret, -1), true);
    if (e->matches(QKeySequence::SelectNextChar))
        return move(moveVisually(m_caret, 1), true);
    if (e->matches(QKeySequence::MoveToPreviousWord))
        return move(moveHorizontally(m_caret, -1, true), false);
    if (e->matches(QKeySequence::MoveToNextWord))
        return move(moveHorizontally(m_caret, 1, true), false);
    if (e->matches(QKeySequence::SelectPreviousWord))
        return move(moveHorizontally(m_caret, -1, true), true);
    if (e->matches(QKeySequence::SelectNextWord))
        return move(moveHorizontally(m_caret, 1, true), true);
    // Lines never wrap, so the start and end of a line are those of the caret's block.
    if (e->matches(QKeySequence::MoveToStartOfLine) || e->matches(QKeySequence::MoveToStartOfBlock))
        return move(Pos{m_caret.line, 0}, false);
    if (e->matches(QKeySequence::MoveToEndOfLine) || e->matches(QKeySequence::MoveToEndOfBlock))
        return move(Pos{m_caret.line, blockLength(m_caret.line)}, false);
    if (e->matches(QKeySequence::SelectStartOfLine) || e->matches(QKeySequence::SelectStartOfBlock))
        return move(Pos{m_caret.line, 0}, true);
    if (e->matches(QKeySequence::SelectEndOfLine) || e->matches(QKeySequence::SelectEndOfBlock))
        return move(Pos{m_caret.line, blockLength(m_caret.line)}, true);
    if (e->matches(QKeySequence::MoveToStartOfDocument))
        return move(Pos{}, false);
    if (e->matches(QKeySequence::MoveToEndOfDocument))
        return move(Pos{last, blockLength(last)}, false);
    if (e->matches(QKeySequence::SelectStartOfDocument))
        return move(Pos{}, true);
    if (e->matches(QKeySequence::SelectEndOfDocument))
        return move(Pos{last, blockLength(last)}, true);
    if (e->matches(QKeySequence::MoveToPreviousLine))
        return vertical(-1, false);
    if (e->matches(QKeySequence::MoveToNextLine))
        return vertical(1, false);
    if (e->matches(QKeySequence::SelectPreviousLine))
        return vertical(-1, true);
    if (e->matches(QKeySequence::SelectNextLine))
        return vertical(1, true);
    // A page is the number of lines visible now.
    if (e->matches(QKeySequence::MoveToPreviousPage))
        return vertical(-visibleLineCount(), false);
    if (e->matches(QKeySequence::MoveToNextPage))
        return vertical(visibleLineCount(), false);
    if (e->matches(QKeySequence::SelectPreviousPage))
        return vertical(-visibleLineCount(), true);
    if (e->matches(QKeySequence::SelectNextPage))
        return vertical(visibleLineCount(), true);

    if (e->matches(QKeySequence::DeleteStartOfWord))
        return run([&] {
            // Without a selection, the anchor goes to the previous word start, so replacing the
            // range deletes the word.
            if (!hasSelection())
                m_anchor = moveHorizontally(m_caret, -1, true);
            insertTyped(QString(), EditKind::Other);
        });
    if (e->matches(QKeySequence::DeleteEndOfWord))
        return run([&] {
            if (!hasSelection())
                m_anchor = moveHorizontally(m_caret, 1, true);
            insertTyped(QString(), EditKind::Other);
        });
    if (e->matches(QKeySequence::Delete))
        return run([&] {
            // Without a selection, Delete removes one cluster forward, and at the end of a line it
            // joins the next line.
            if (hasSelection())
                insertTyped(QString(), EditKind::Other);
            else
                replaceRange(m_caret, moveHorizontally(m_caret, 1, false), QString(),
                             EditKind::Erasing);
        });
    // The keypad flag is ignored, so the keypad's Enter matches the main one.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Shift with Backspace still erases; with any other modifier the key falls through to the
    // later checks.
    if (e->key() == Qt::Key_Backspace && !(mods & ~Qt::ShiftModifier))
        return run([&] {
            if (hasSelection()) {
                insertTyped(QString(), EditKind::Other);
                return;
            }
            // One character back, not a whole cluster, so an accent typed apart goes alone.
            Pos from = m_caret;
            if (from.column > 0) {
                const QString text = blockText(from.line);
                // The two halves of a surrogate pair go together, so no character is left half
                // deleted.
                const bool pair = from.column > 1 && text.at(from.column - 1).isLowSurrogate() &&
                                  text.at(from.column - 2).isHighSurrogate();
                from.column -= pair ? 2 : 1;
            } else {
                // At column 0 the caret goes back across the break, joining this line to the one
                // above.
                from = moveHorizontally(from, -1, false);
            }
            replaceRange(from, m_caret, QString(), EditKind::Erasing);
        });
    // Shift with Enter also inserts a line break.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(mods & ~Qt::ShiftModifier))
        return run([this] { insertTyped(QStringLiteral("\n"), EditKind::Other); });
    if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier && !m_tabChangesFocus)
        return run([this] { insertTyped(QStringLiteral("\t")); });

    const QString text = keyboardText(e->text());
    // On many layouts AltGr arrives as Ctrl+Alt, so text typed with both is inserted; Ctrl alone
    // is a command.
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    // Only printable characters and tabs are inserted, so control characters carried by a key's
    // text are ignored.
    if (!text.isEmpty() && !control && !(mods & Qt::MetaModifier) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == u'\t'; }))
        return run([&] { insertTyped(text); });
    // false lets the base class and the window's shortcuts have the key.
    return false;
}

bool SheetEditor::event(QEvent *e)
{
    // A key handleKey would act on is claimed here, before any shortcut bound to it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (handleKey(key, true)) {
            key->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Sheets use tabs, so Tab types one unless it moves the focus; Ctrl+Tab always leaves.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && !m_tabChangesFocus) {
                // The key goes straight to keyPressEvent, because QWidget's own handling would
                // move the focus on Tab first.
                keyPressEvent(key);
                return true;
            }
            if ((mods & Qt::ControlModifier) || m_tabChangesFocus) {
                // Shift with Tab, or Backtab, moves the focus backwards.
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(e);
}

void SheetEditor::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int h = lineHeight();
    const int width = viewport()->width();
    const QRect dirty = event->rect();
    // The damaged band ends at the viewport's bottom, or earlier.
    const int bottom = std::min(viewport()->height(), dirty.bottom() + 1);
    // Lines above the damaged band are neither laid out nor drawn.
    const int skipped = std::max(0, (dirty.top() - Margin) / h);
    const int lines = lineCount();
    const int xOffset = horizontalScrollBar()->value();
    const Pos selFirst = std::min(m_caret, m_anchor);
    const Pos selLast = std::max(m_caret, m_anchor);
    const QPalette &pal = palette();
    painter.setPen(pal.color(QPalette::Text));
    int widest = m_drawnWidth;
    for (int i = firstVisibleLine() + skipped, y = Margin + skipped * h;
         i <= lastBlock() && y < bottom; ++i, y += h) {
        // Only even-indexed lines within lineCount are tinted, so a final empty block stays plain.
        if (m_tint.isValid() && i < lines && i % 2 == 0)
            painter.fillRect(QRect(0, y, width, h), m_tint);
        const QTextLayout &layout = layoutOf(i);
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection() && selFirst.line <= i && i <= selLast.line) {
            QTextLayout::FormatRange range;
            range.start = i == selFirst.line ? selFirst.column : 0;
            // Every line before the selection's last is selected to its end.
            const int end = i == selLast.line ? selLast.column : int(layout.text().size());
            range.length = end - range.start;
            range.format.setBackground(pal.brush(QPalette::Highlight));
            range.format.setForeground(pal.brush(QPalette::HighlightedText));
            if (range.length > 0)
                selections.append(range);
            // A selected line break shows as a little selected space after the line.
            if (i < selLast.line) {
                // The break's mark starts where the line's text ends and is half a row wide.
                const double x = Margin - xOffset + layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(x, y, h / 2.0, h), pal.brush(QPalette::Highlight));
            }
        }
        const QPointF origin(Margin - xOffset, y);
        layout.draw(&painter, origin, selections);
        // The widest line drawn so far is tracked, because wide characters can reach past the
        // counted columns.
        widest = std::max(widest, static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth())));
        // The caret is drawn only with focus, in the shown half of a blink, and when the input
        // method has not hidden it.
        if (i == m_caret.line && hasFocus() && m_caretShown && m_preeditCursorShown)
            layout.drawCursor(&painter, origin, m_caret.column + m_preeditCursor, 1);
    }
    if (widest > m_drawnWidth) {
        // Wide characters can reach past the counted columns: the scroll range follows.
        m_drawnWidth = widest;
        // The queued call changes the scroll ranges after this paint, not while it is running.
        QMetaObject::invokeMethod(this, &SheetEditor::updateScrollBars, Qt::QueuedConnection);
    }
}

void SheetEditor::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The pending flag was set by ensureCaretVisible or updateScrollBars while the editor was
    // hidden.
    if (m_measurePending) {
        m_measurePending = false;
        updateScrollBars();
        ensureCaretVisible();
    }
}

void SheetEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void SheetEditor::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Cached layouts and the drawn width all depend on the font, so they are dropped and
        // measured again.
        m_layouts.clear();
        m_drawnWidth = 0;
        updateScrollBars();
        viewport()->update();
    }
}

void SheetEditor::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The flag is cleared so that the release of the Tab that brought focus here is not reported.
    m_keyPressedHere = false;
    restartBlink();
    viewport()->update();
}

void SheetEditor::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void SheetEditor::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Only the caret's box is repainted; caretRect is in editor coordinates, so it is moved
        // back into the viewport's.
        viewport()->update(caretRect().translated(-viewport()->geometry().topLeft()));
    } else if (event->timerId() == m_autoScroll.timerId()) {
        // While a drag-select is outside the viewport, every 50 ms the caret follows the pointer,
        // and ensureCaretVisible scrolls toward it.
        setCaret(hitTest(viewport()->mapFromGlobal(QCursor::pos())), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void SheetEditor::keyPressEvent(QKeyEvent *event)
{
    // The flag is set before handling, so the matching release is reported even for a Tab.
    m_keyPressedHere = true;
    if (handleKey(event, false))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void SheetEditor::keyReleaseEvent(QKeyEvent *event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    // The release of the Tab that brought focus here is no key of the sheet's.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Every release is reported except a Tab whose press did not arrive in this editor.
    if (m_keyPressedHere || !tab)
        emit keyReleased(event);
}

void SheetEditor::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A left press within the double-click time and the drag distance of the last double click
    // counts as a third click.
    if (event->button() == Qt::LeftButton && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // A third click takes the whole line with its break, as Qt's own text fields do.
        m_sinceDoubleClick.invalidate();
        const int line = hitTest(at).line;
        // The last line has no break, so its selection runs to the end of the text.
        setSelection(Pos{line, 0}, line < lastBlock() ? Pos{line + 1, 0} : m_buffer.endPos(),
                     CaretMove::User);
        publishSelection();
    } else if (event->button() == Qt::LeftButton && !shift && hasSelection() &&
               std::min(m_caret, m_anchor) <= hitTest(at) &&
               hitTest(at) < std::max(m_caret, m_anchor)) {
        // The selection may be about to be dragged: the caret waits for the release.
        m_dragPress = at;
    } else if (event->button() == Qt::LeftButton) {
        // Shift with a click extends the selection from the existing anchor.
        setCaret(hitTest(at), shift);
        m_selecting = true;
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // A middle click moves the caret to the point, dropping any selection, then pastes the
        // primary selection there.
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        setCaret(hitTest(at), false);
        if (!text.isEmpty())
            insertTyped(text, EditKind::Other);
    }
    // mouseDown is emitted for every press, of any button, after it has been handled.
    event->accept();
    emit mouseDown(event);
}

void SheetEditor::mouseMoveEvent(QMouseEvent *event)
{
    // A press inside the selection starts a drag only after the pointer has moved the drag
    // distance.
    if (m_dragPress && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - *m_dragPress).manhattanLength() >=
            QApplication::startDragDistance()) {
            // The press is forgotten first, so a later release is not read as a click inside the
            // selection.
            m_dragPress.reset();
            startDrag();
        }
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    setCaret(hitTest(at), true);
    // The auto-scroll timer runs only while the pointer is outside the viewport.
    if (viewport()->rect().contains(at))
        m_autoScroll.stop();
    else
        m_autoScroll.start(50, this);
}

void SheetEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragPress) {
        m_dragPress.reset();
        // A press inside the selection that never became a drag places the caret on release, as a
        // plain click.
        setCaret(hitTest(event->position().toPoint()), false);
    } else if (event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_autoScroll.stop();
        // A selection made with the mouse is published once, on release.
        publishSelection();
    }
}

void SheetEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Pos at = hitTest(event->position().toPoint());
    // A double click selects by Unicode word boundaries, not by the word rules given to screen
    // readers.
    setSelection(wordStart(at), wordEnd(at), CaretMove::User);
    publishSelection();
    // The time and place are kept, to recognise a third click.
    m_sinceDoubleClick.start();
    m_doubleClickAt = event->position().toPoint();
}

void SheetEditor::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Scrolling without Ctrl drops any part notch left over from zooming.
        m_wheelZoom = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl with the wheel sizes the font a point a notch, as "Font +" and "Font -" do.
    m_wheelZoom += event->angleDelta().y();
    // Touchpad steps of 40 add up to 120 on the third step, which is one notch with nothing left;
    // -150 gives -1 notch and keeps -30.
    const int notches = m_wheelZoom / QWheelEvent::DefaultDeltasPerStep;
    m_wheelZoom -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        setPointSize(pointSize() + notches);
    event->accept();
}

Qt::DropAction SheetEditor::runDrag(QDrag *drag)
{
    // Both copy and move are offered, with move as the default; exec returns when the drop has
    // ended.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void SheetEditor::startDrag()
{
    const Pos first = std::min(m_caret, m_anchor);
    const Pos last = std::max(m_caret, m_anchor);
    auto *data = new QMimeData;
    data->setText(selectedText());
    QDrag drag(this);
    drag.setMimeData(data);
    // A drop on this editor clears m_dragged through dropSelection, which tells startDrag the text
    // has already moved.
    m_dragged = std::make_pair(first, last);
    const Qt::DropAction action = runDrag(&drag);
    // Dropped elsewhere as a move: the text left the sheet. A drop here has taken it already.
    if (m_dragged && action == Qt::MoveAction) {
        setSelection(m_dragged->first, m_dragged->second, CaretMove::User);
        insertTyped(QString(), EditKind::Other);
    }
    m_dragged.reset();
}

void SheetEditor::dropSelection(Pos at, bool copy)
{
    // Only called while a drag from this editor is running, after dropEvent has checked m_dragged.
    const auto [first, last] = *m_dragged;
    m_dragged.reset();
    const QString moved = textBetween(first, last);
    const int length = int(moved.size());
    if (copy) {
        setCaret(at, false);
        insertTyped(moved, EditKind::Other);
        // The copy is inserted at the drop point, which stays valid, and the copy is then
        // selected.
        setSelection(posAt(positionOf(at)), posAt(positionOf(at) + length), CaretMove::User);
        return;
    }
    // A drop inside its own selection moves nothing, and the selection is restored.
    if (first <= at && at <= last) {
        setSelection(first, last, CaretMove::User);
        return;
    }
    // One replacement over the span from the selection to the drop, so one undo step.
    const int start = positionOf(std::min(first, at));
    if (at < first) {
        const QString between = textBetween(at, first);
        setSelection(at, last, CaretMove::User);
        insertTyped(moved + between, EditKind::Other);
        setSelection(posAt(start), posAt(start + length), CaretMove::User);
    } else {
        const QString between = textBetween(last, at);
        // Dropped at 5 instead: "cde" becomes "e" + "cd", giving "abecdf", and 3 to 5 ("cd") is
        // selected.
        setSelection(first, at, CaretMove::User);
        insertTyped(between + moved, EditKind::Other);
        const int movedStart = start + int(between.size());
        setSelection(posAt(movedStart), posAt(movedStart + length), CaretMove::User);
    }
}

void SheetEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // The replacement range is given relative to the caret's column and becomes the selection, so
    // the commit replaces it; an existing selection takes priority.
    if (event->replacementLength() > 0 && !hasSelection()) {
        m_anchor = clamp(Pos{m_caret.line, m_caret.column + event->replacementStart()});
        m_caret = clamp(Pos{m_caret.line, m_anchor.column + event->replacementLength()});
    }
    const QString commit = keyboardText(event->commitString());
    // An empty commit over a selection still deletes the selection.
    if (!commit.isEmpty() || hasSelection())
        insertTyped(commit);
    // A repaint is needed when composing starts, goes on or ends, so both the old and the new
    // composed text count.
    const bool composing = !m_preedit.isEmpty() || !event->preeditString().isEmpty();
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    // The composed text's cursor defaults to its end, and is hidden only when the input method
    // sends a cursor of length 0.
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorShown = true;
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::TextFormat) {
            // Formats count from the start of the composed text; layoutOf shifts them to line
            // columns.
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid() && a.length > 0)
                m_preeditFormats.append({a.start, a.length, format});
        } else if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
            m_preeditCursorShown = a.length != 0;
        }
    }
    if (composing) {
        // The caret line is laid out again, with the composed text in it.
        m_layouts.erase(m_caret.line);
        updateLines(m_caret.line, m_caret.line);
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    }
    event->accept();
}

void SheetEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // Text from anywhere is accepted, from this editor or another program.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void SheetEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void SheetEditor::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    const Pos at = hitTest(event->position().toPoint());
    if (m_dragged) {
        // Ctrl held at the drop copies instead of moving.
        const bool copy = event->modifiers() & Qt::ControlModifier;
        dropSelection(at, copy);
        // The source sees a move, but m_dragged is already cleared, so startDrag does not delete
        // the text a second time.
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        setCaret(at, false);
        // Text from elsewhere is inserted at the drop point, in place of any selection moved
        // there.
        insertTyped(event->mimeData()->text(), EditKind::Other);
        event->acceptProposedAction();
    }
    // The focus comes here, so typing goes on where the text landed.
    setFocus();
}

void SheetEditor::scrollContentsBy(int, int)
{
    // Rows are placed from the scroll values at paint time, so the whole viewport is drawn again
    // and no pixels are shifted.
    viewport()->update();
}

} // namespace melvora
