#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// The plain-text editor behind the song sheet and the hidden work editors: lines counted as the
// sheet counts them, positions, font size in points, and the events the window listens to.
class SheetEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class ScrollBars { None, Vertical, Both };

    explicit SheetEditor(QWidget *parent = nullptr);

    // A final line break opens no further line; an empty text has no lines.
    int lineCount() const;
    // The whole line without its break; beyond the last line, the empty text.
    QString line(int index) const;
    QStringList lines() const;

    void appendLine(const QString &text);
    void deleteLine(int index);
    void clearLines();
    // Replaces the whole text in one edit, so it is one step of the undo history.
    void assignText(const QString &text);
    void assignLines(const QStringList &lines);

    int selectionStart() const;
    int lineFromPosition(int position) const;
    int lineStartPosition(int line) const;
    int lineLengthAt(int position) const;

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

signals:
    void changed();
    void keyReleased(QKeyEvent *event);
    // Sent after the editor has placed its caret for the press.
    void mouseDown(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyFont();

    double m_points = 9;
    QColor m_tint;
    ScrollBars m_scrollBars = ScrollBars::Both;
};
