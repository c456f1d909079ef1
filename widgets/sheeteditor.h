// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// moc cannot read the standard library's concepts, and the buffer has nothing for it.
#ifndef Q_MOC_RUN
#include "text/sheetbuffer.h"
#endif

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextLayout>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDrag;

namespace melvora {

// The plain-text editor behind the song sheet and the hidden work editors. The text is kept as
// UTF-8 lines, so the chord engine works on them as they stand and only the lines in view are
// ever laid out: a command on a sheet of ten thousand lines costs little more than the engine.
class SheetEditor : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollBars { None, Vertical, Both };
    using Blocks = melvora::SheetBuffer::Lines;

    explicit SheetEditor(QWidget *parent = nullptr);
    ~SheetEditor() override;

    QString toPlainText() const;
    // Starts a new text with no undo history, the caret at the top.
    void setPlainText(const QString &text);

    // A final line break opens no further line; an empty text has no lines.
    int lineCount() const;
    // The whole line without its break; beyond the last line, the empty text.
    QString line(int index) const;
    QStringList lines() const;
    // The lines as UTF-8 bytes, for the chord engine.
    Blocks sheetLines() const;
    // The same without a copy; a text ending in a line break has one empty block more.
    const Blocks &blocks() const { return m_buffer.blocks(); }

    void appendLine(const QString &text);
    void deleteLine(int index);
    void clearLines();
    // These replace the whole text in one edit, so it is one step of the undo history; the
    // caret keeps its line and column as far as the new text reaches.
    void assignText(const QString &text);
    void assignLines(const QStringList &lines);
    void assignSheetLines(Blocks lines);
    // The text of blocks as they stand, as one edit: an empty last block is a final line break,
    // and without one the text ends with no break.
    void assignBlocks(Blocks blocks);
    // A command that rewrites lines where they stand, pass by pass: one undo step for all its
    // passes, and nothing copied of the lines it leaves alone. The caret stays as with
    // assignSheetLines.
    void beginRewrite();
    // Blocks first, first + stride, ... before end go through rewrite.
    void rewriteLines(int first, int stride, int end,
                      const melvora::SheetBuffer::LineRewrite &rewrite);
    void endRewrite();
    // Puts back what the passes so far changed.
    void cancelRewrite();
    // While linesReplaced is told: the only blocks of the range that changed, in order, when an
    // edit kept the others where they stand; empty when any of them may have changed.
    const std::vector<int> &changedLines() const { return m_changedLines; }

    // Positions count UTF-16 units over the whole text, a line break counting one.
    int selectionStart() const;
    int selectionEnd() const;
    int caretPosition() const;
    void setCaretPosition(int position, bool keepAnchor = false);
    void moveCaretToEnd();
    bool hasSelection() const;
    QString selectedText() const;
    int lineFromPosition(int position) const;
    int lineStartPosition(int line) const;
    int lineLengthAt(int position) const;

    bool isUndoAvailable() const { return m_buffer.canUndo(); }
    // The text's place in the history (SheetBuffer::stateStamp).
    std::uint64_t stateStamp() const { return m_buffer.stateStamp(); }
    bool isRedoAvailable() const { return m_buffer.canRedo(); }
    void clearUndoRedoStacks();
    // The history drops its oldest steps beyond this many bytes.
    void setHistoryBudget(std::size_t bytes) { m_buffer.setHistoryBudget(bytes); }
    std::size_t historyBytes() const { return m_buffer.historyBytes(); }

    // Tab and Shift+Tab move the focus on, as in a read-only text, and no tab is ever typed.
    void setTabChangesFocus(bool changes);
    bool tabChangesFocus() const { return m_tabChangesFocus; }

    void setScrollBars(ScrollBars bars);
    ScrollBars scrollBars() const { return m_scrollBars; }

    // Points as the user set them; sizes below 1 are kept but shown at the smallest size.
    int pointSize() const;
    void setPointSize(int points);
    // The layout's proportional scaling: the size grows or shrinks with the window.
    void rescaleFont(double ratio);

    // Lines in chord position (1st, 3rd, ...) drawn on this colour, behind the text; an invalid
    // colour draws none.
    void setChordLineTint(const QColor &color);
    QColor chordLineTint() const { return m_tint; }
    // Where a line stands in the viewport, for drawing and for tests.
    QRectF lineRect(int line) const;
    // In the editor's own coordinates: a position's one-pixel-wide place, and the reverse.
    QRect caretRect() const;
    QRect positionRect(int position) const;
    // The room the character at a position takes on screen, in the editor's coordinates.
    QRect characterRect(int position) const;
    int positionAt(const QPoint &point) const;
    // Lines laid out so far, for tests and benchmarks that count the work of a key press.
    int layoutsMade() const { return m_layoutsMade; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void undo();
    void redo();
    void selectAll();
    void copy();
    void cut();
    void paste();

signals:
    // Blocks [first, first + removed) were replaced by `added` blocks; changed() follows.
    void linesReplaced(int first, int removed, int added);
    void changed();
    // setPlainText or assignText put another text in place of the whole one; changed() came first.
    void wholeTextReplaced();
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void caretMoved();
    // A key released here; not the release of the Tab that moved focus here.
    void keyReleased(QKeyEvent *event);
    // Sent after the editor has placed its caret for the press.
    void mouseDown(QMouseEvent *event);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The platform's drag loop; tests stand in for it, as no offscreen platform runs one.
    virtual Qt::DropAction runDrag(QDrag *drag);

private:
    using Pos = melvora::TextPos;
    using EditKind = melvora::SheetBuffer::EditKind;
    // How a caret move treats the view and a run of typing.
    enum class CaretMove { User, Edit, KeepView };

    QString blockText(int index) const;
    int blockLength(int index) const { return m_buffer.blockLength(index); }
    int lastBlock() const { return m_buffer.blockCount() - 1; }
    Pos clamp(Pos pos) const { return m_buffer.clamp(pos); }
    Pos posAt(int position) const { return m_buffer.posAt(position); }
    int positionOf(Pos pos) const { return m_buffer.positionOf(pos); }

    QString textBetween(Pos from, Pos to) const;
    void replaceRange(Pos from, Pos to, const QString &text, EditKind kind);
    void replaceBlocks(Blocks blocks);
    void step(bool undoing);
    // Tells of a change in what can be undone or redone since the given state.
    void announceHistory(bool hadUndo, bool hadRedo);
    void textChanged(const melvora::SheetBuffer::Change &change);
    void insertTyped(const QString &text, EditKind kind = EditKind::Typing);
    // Text typed or composed, less what the editor takes no more from the keyboard.
    QString keyboardText(QString text) const;
    // Moves the selection to the place, or copies it there, in one step.
    void dropSelection(Pos at, bool copy);
    void startDrag();

    void setCaret(Pos caret, bool keepAnchor, CaretMove how = CaretMove::User);
    void setSelection(Pos anchor, Pos caret, CaretMove how);
    // Schedules a repaint of lines [first, last] only.
    void updateLines(int first, int last);
    void ensureCaretVisible();
    void restartBlink();
    void updateScrollBars();
    void applyFont();

    int lineHeight() const;
    int visibleLineCount() const;
    int firstVisibleLine() const;
    const QTextLayout &layoutOf(int line) const;
    double columnX(Pos pos) const;
    QRect rectAt(Pos pos) const;
    Pos hitTest(const QPoint &viewportPoint) const;
    Pos moveHorizontally(Pos pos, int direction, bool byWord) const;
    // Left and right as the line is drawn, so right-to-left text moves the way the arrow points.
    Pos moveVisually(Pos pos, int direction) const;
    Pos wordStart(Pos pos) const;
    Pos wordEnd(Pos pos) const;
    bool handleKey(QKeyEvent *event, bool dryRun);
    void publishSelection();

    melvora::SheetBuffer m_buffer;
    std::vector<int> m_changedLines;
    QString m_textBeforeRewrite; // for screen readers
    int m_drawnWidth = 0;
    bool m_measurePending = false;
    // Lines laid out for drawing and for the caret, until their line, the font or the composition
    // changes; an edit keeps the others, moved with their lines.
    mutable std::map<int, std::unique_ptr<QTextLayout>> m_layouts;
    mutable int m_layoutsMade = 0;

    Pos m_caret;
    Pos m_anchor;
    // The selection screen readers were last told of.
    std::optional<std::pair<Pos, Pos>> m_announcedSelection;
    double m_wantedX = -1; // kept over vertical moves through shorter lines

    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats; // from the preedit's start
    int m_preeditCursor = 0;
    bool m_preeditCursorShown = true;
    QBasicTimer m_blink;
    QBasicTimer m_autoScroll;
    bool m_caretShown = true;
    bool m_selecting = false;
    // A press inside the selection may start dragging it; a release without a drag places the
    // caret.
    std::optional<QPoint> m_dragPress;
    // Whether a key was pressed since focus came, so a Tab released belongs to the sheet.
    bool m_keyPressedHere = false;
    // The selection being dragged, until a drop inside the editor takes it.
    std::optional<std::pair<Pos, Pos>> m_dragged;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
    int m_wheelZoom = 0; // eighths of a degree turned with Ctrl, not yet a whole notch

    double m_points = 9;
    QColor m_tint;
    ScrollBars m_scrollBars = ScrollBars::Both;
    bool m_tabChangesFocus = false;
};

} // namespace melvora
