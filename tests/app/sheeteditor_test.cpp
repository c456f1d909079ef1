// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/linebreakcases.h"
#include "widgets/sheeteditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace melvora;

using namespace Qt::StringLiterals;

namespace {

// A key or a typed text, as a user gives them.
struct Step {
    // A step with empty text is a key press; a step with text types that text, and its key is
    // ignored.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

Step key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return {k, m, {}};
}

Step type(const QString &text)
{
    // Key_unknown marks a typed step, though play() decides by the text alone.
    return {Qt::Key_unknown, Qt::NoModifier, text};
}

using Steps = QList<Step>;

// Steps run in order; keyClicks sends the text one character at a time, as typing would.
void play(SheetEditor &editor, const Steps &steps)
{
    for (const Step &s : steps) {
        if (s.text.isEmpty())
            QTest::keyClick(&editor, s.key, s.modifiers);
        else
            QTest::keyClicks(&editor, s.text);
    }
}

// Collects the parts of a widget that are repainted.
class PaintRecorder : public QObject {
public:
    // The filter is installed as soon as the recorder exists, so it sees only paints that happen
    // after that point.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Returning false lets every paint through unchanged; the filter only watches.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Each line ends in "\n", so count is also the number of lines; for example, 2 gives "Do Re Mi
// 0\nDo Re Mi 1\n".
QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"Do Re Mi %1\n"_s.arg(i);
    return text;
}

// The text with the caret shown as "|".
QString withCaret(const SheetEditor &editor)
{
    // The bar is inserted at the caret's UTF-16 offset, so "Do\nla" with the caret at 2 reads
    // "Do|\nla". A selection is not shown.
    return editor.toPlainText().insert(editor.caretPosition(), u'|');
}

} // namespace

// Registering Steps lets it be a QTest data column.
Q_DECLARE_METATYPE(Steps)

class SheetEditorTest : public QObject {
    Q_OBJECT
private slots:
    void lineBreaksAsEveryWayIn_data();
    void lineBreaksAsEveryWayIn();
    void lineModel_data();
    void lineModel();
    void appendAndDelete();
    void longLineReadWhole();
    void fontBelowOnePoint();
    void keys_data();
    void keys();
    void undoGroupsTyping();
    void commandsKeepTheCaretAndUndoWhole();
    void clipboardAndLineBreaks();
    void positionsCountUtf16();
    void mouseSelects();
    void scrollsToTheCaret();
    void inputMethodAndScreenReader();
    void screenReaderHearsSelections();
    void screenReaderGetsExtentsAndFont();
    void screenReaderWordsKeepChordsWhole_data();
    void screenReaderWordsKeepChordsWhole();
    void tabMovesTheFocusWhenAsked();
    void typingLaysOutAndRepaintsOneLine();
    void arrowsMoveAsRightToLeftTextIsDrawn();
    void preeditDrawnWithItsAttributes();
    void tripleClickSelectsTheLine();
    void selectionDragsToMoveOrCopy_data();
    void selectionDragsToMoveOrCopy();
    void ctrlWheelSizesTheFont();
    void commandKeepsTheView();
    void historyIsBounded();
};

void SheetEditorTest::lineModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty text has no lines") << QString() << QStringList{};
    QTest::newRow("one line without break") << "A" << QStringList{"A"};
    // A final break closes the last line rather than opening a new empty one; only a second break
    // adds the empty line in the next row.
    QTest::newRow("final break opens no line") << "A\n" << QStringList{"A"};
    QTest::newRow("two breaks, second line empty") << "A\n\n" << QStringList{"A", ""};
    QTest::newRow("lone break is one empty line") << "\n" << QStringList{""};
    QTest::newRow("blank line is not empty") << "Do\n \nla" << QStringList{"Do", " ", "la"};
}

void SheetEditorTest::lineModel()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    SheetEditor editor;
    editor.setPlainText(text);
    QCOMPARE(editor.lineCount(), lines.size());
    QCOMPARE(editor.lines(), lines);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(editor.line(i), lines[i]);
    // Indexes at or past the end give an empty string rather than failing.
    QCOMPARE(editor.line(int(lines.size())), QString());
    QCOMPARE(editor.line(int(lines.size()) + 5), QString());
}

void SheetEditorTest::appendAndDelete()
{
    SheetEditor editor;
    editor.setPlainText(QStringLiteral("A"));
    editor.appendLine(QStringLiteral("B"));
    editor.appendLine(QString());
    QCOMPARE(editor.lines(), (QStringList{"A", "B", ""}));
    editor.deleteLine(2);
    QCOMPARE(editor.lines(), (QStringList{"A", "B"}));
    editor.setPlainText(QStringLiteral("A\nB"));
    editor.deleteLine(1);
    QCOMPARE(editor.lines(), (QStringList{"A"}));
    // Deleting the only line leaves no lines at all, not one empty line.
    editor.deleteLine(0);
    QCOMPARE(editor.lineCount(), 0);
    editor.assignLines({"x", "", "y"});
    QCOMPARE(editor.lines(), (QStringList{"x", "", "y"}));
    editor.clearLines();
    QCOMPARE(editor.lineCount(), 0);
}

void SheetEditorTest::longLineReadWhole()
{
    SheetEditor editor;
    // 2000 repeats make a 12000-character line, read back whole.
    const QString chords = QStringLiteral("Do Re ").repeated(2000);
    editor.setPlainText(chords + QStringLiteral("\nla"));
    QCOMPARE(editor.line(0), chords);
}

void SheetEditorTest::fontBelowOnePoint()
{
    SheetEditor editor;
    editor.setPointSize(1);
    editor.setPointSize(-2);
    // The stored size keeps the requested value, even below one point, while the font used is held
    // at one point or more. Stepping up from -2 gives -1, not 2.
    QCOMPARE(editor.pointSize(), -2);
    QVERIFY(editor.font().pointSizeF() >= 1.0);
    editor.setPointSize(editor.pointSize() + 1);
    QCOMPARE(editor.pointSize(), -1);
    editor.setPointSize(3);
    QCOMPARE(editor.font().pointSizeF(), 3.0);
}

void SheetEditorTest::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("expected");
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Caret offsets in these rows count UTF-16 units from the start of the text.
    QTest::newRow("typing at the caret") << "Do\nla" << 2 << Steps{type("7+")} << "Do7+|\nla";
    QTest::newRow("enter splits the line")
        << "Dola" << 2 << Steps{key(Qt::Key_Return)} << "Do\n|la";
    QTest::newRow("tab types a tab") << "Do" << 0 << Steps{key(Qt::Key_Tab)} << "\t|Do";
    // Caret 3 is the start of "la", so Backspace removes the break before it.
    QTest::newRow("backspace joins lines")
        << "Do\nla" << 3 << Steps{key(Qt::Key_Backspace)} << "Do|la";
    QTest::newRow("delete joins lines") << "Do\nla" << 2 << Steps{key(Qt::Key_Delete)} << "Do|la";
    QTest::newRow("backspace at the start does nothing")
        << "Do" << 0 << Steps{key(Qt::Key_Backspace)} << "|Do";
    // The clef is a surrogate pair, so caret 3 lies after 'a' and both of the pair's units; one
    // Backspace removes both units.
    QTest::newRow("backspace takes a whole surrogate pair")
        << u"a\U0001D11Eb"_s << 3 << Steps{key(Qt::Key_Backspace)} << "a|b";
    QTest::newRow("arrows cross line ends")
        << "Do\nla" << 2 << Steps{key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Left)}
        << "Do\n|la";
    // The caret starts at column 7 of the first line. "la" has only two columns, so it stops at
    // column 2, but the next Down goes back to column 7, before "Si".
    QTest::newRow("up and down keep the column")
        << "Do Re Mi\nla\nSol La Si" << 7 << Steps{key(Qt::Key_Down), key(Qt::Key_Down), type("x")}
        << "Do Re Mi\nla\nSol La x|Si";
    QTest::newRow("up on the first line goes to its start")
        << "Do Re" << 3 << Steps{key(Qt::Key_Up)} << "|Do Re";
    QTest::newRow("home and end") << "Do Re\nla" << 1
                                  << Steps{key(Qt::Key_End), type("!"), key(Qt::Key_Home),
                                           type("<")}
                                  << "<|Do Re!\nla";
    // The text ends in a break, so Ctrl+End goes to the empty line after it, where x is typed.
    QTest::newRow("ctrl+end and ctrl+home")
        << "Do\nla\n"
        << 1 << Steps{key(Qt::Key_End, ctrl), type("x"), key(Qt::Key_Home, ctrl)} << "|Do\nla\nx";
    QTest::newRow("typing replaces a selection")
        << "Do Re" << 5 << Steps{key(Qt::Key_Left, shift), key(Qt::Key_Left, shift), type("Mi")}
        << "Do Mi|";
    // Shift+Down from column 1 reaches column 1 of "la", so "o\nl" is selected and removed.
    QTest::newRow("backspace removes a selection across lines")
        << "Do\nla\nRe" << 1 << Steps{key(Qt::Key_Down, shift), key(Qt::Key_Backspace)}
        << "D|a\nRe";
    // Left with a selection collapses it to its start instead of moving one more place.
    QTest::newRow("left on a selection goes to its start")
        << "Do Re" << 5 << Steps{key(Qt::Key_Home, shift), key(Qt::Key_Left), type("x")}
        << "x|Do Re";
    QTest::newRow("ctrl+backspace takes the word")
        << "Do Re" << 5 << Steps{key(Qt::Key_Backspace, ctrl)} << "Do |";
    QTest::newRow("select all then type")
        << "Do\nla" << 0 << Steps{key(Qt::Key_A, ctrl), type("x")} << "x|";
    // Ctrl+B has a control modifier, so the letter is not typed.
    QTest::newRow("control letters type nothing")
        << "Do" << 2 << Steps{key(Qt::Key_B, ctrl)} << "Do|";
}

void SheetEditorTest::keys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Steps, steps);
    SheetEditor editor;
    // The editor is shown and focused so QTest's key events reach it.
    editor.show();
    editor.setFocus();
    editor.setPlainText(text);
    editor.setCaretPosition(caret);
    play(editor, steps);
    QTEST(withCaret(editor), "expected");
}

void SheetEditorTest::undoGroupsTyping()
{
    SheetEditor editor;
    editor.show();
    editor.setPlainText(u"Do\nla"_s);
    // setPlainText leaves no undo step.
    QVERIFY(!editor.isUndoAvailable());
    editor.moveCaretToEnd();
    // A run of typing is one step, a run of erasing another, a line break a third.
    QTest::keyClicks(&editor, u" la"_s);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, u"Re"_s);
    QCOMPARE(editor.toPlainText(), u"Do\nla \nRe"_s);
    // Undo steps from the newest back: the typed "Re", the line break, the two erased characters
    // together, then the typed " la".
    const QStringList history{u"Do\nla \n"_s, u"Do\nla "_s, u"Do\nla la"_s, u"Do\nla"_s};
    for (const QString &before : history) {
        editor.undo();
        QCOMPARE(editor.toPlainText(), before);
    }
    QVERIFY(!editor.isUndoAvailable());
    QCOMPARE(withCaret(editor), u"Do\nla|"_s);
    // Ctrl+Shift+Z redoes the first step.
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.toPlainText(), u"Do\nla la"_s);
    // Moving the caret ends a run.
    QTest::keyClicks(&editor, u"x"_s);
    QTest::keyClick(&editor, Qt::Key_Left);
    // The caret moved between x and y, so y is its own step: undoing it leaves "la lax" and keeps
    // the x.
    QTest::keyClicks(&editor, u"y"_s);
    editor.undo();
    QCOMPARE(editor.toPlainText(), u"Do\nla lax"_s);
    QVERIFY(editor.isRedoAvailable());
}

void SheetEditorTest::commandsKeepTheCaretAndUndoWhole()
{
    SheetEditor editor;
    QSignalSpy undo(&editor, &SheetEditor::undoAvailable);
    editor.setPlainText(u"Do Re\nla la\nSol\n"_s);
    editor.setCaretPosition(8);
    editor.assignSheetLines({"Do# Re#", "la la", "Sol#"});
    QCOMPARE(editor.lines(), (QStringList{u"Do# Re#"_s, u"la la"_s, u"Sol#"_s}));
    QCOMPARE(editor.lineFromPosition(editor.caretPosition()), 1);
    QCOMPARE(editor.caretPosition() - editor.lineStartPosition(1), 2);
    editor.assignText(u"x"_s);
    // assignText puts the caret at the end of the new text.
    QCOMPARE(withCaret(editor), u"x|"_s);
    editor.undo();
    editor.undo();
    // Two undos take back both commands, including the original trailing break.
    QCOMPARE(editor.toPlainText(), u"Do Re\nla la\nSol\n"_s);
    editor.redo();
    QCOMPARE(editor.sheetLines(), (SheetEditor::Blocks{"Do# Re#", "la la", "Sol#"}));
    QCOMPARE(undo.count(), 3); // available, gone after the second undo, back with the redo
    QCOMPARE(undo.last().first().toBool(), true);
}

void SheetEditorTest::clipboardAndLineBreaks()
{
    SheetEditor editor;
    editor.show();
    // Breaks from any system end lines alike; the text keeps only "\n".
    QApplication::clipboard()->setText(u"Do\r\nla\rRe\u2029mi\u2028Fa"_s);
    editor.setPlainText(QString());
    editor.paste();
    QCOMPARE(editor.lines(), (QStringList{u"Do"_s, u"la"_s, u"Re"_s, u"mi"_s, u"Fa"_s}));
    // In "Do\nla\nRe\nmi\nFa", position 3 is the 'l' and position 10 the 'i' of "mi", so the
    // selection spans two breaks.
    editor.setCaretPosition(3);
    editor.setCaretPosition(10, true);
    QCOMPARE(editor.selectedText(), u"la\nRe\nm"_s);
    editor.cut();
    QCOMPARE(QApplication::clipboard()->text(), u"la\nRe\nm"_s);
    // The cut leaves "Do\n" joined to the rest of "mi".
    QCOMPARE(editor.toPlainText(), u"Do\ni\nFa"_s);
    editor.selectAll();
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), u"Do\ni\nFa"_s);
}

void SheetEditorTest::positionsCountUtf16()
{
    SheetEditor editor;
    editor.setPlainText(u"perch\u00e9\n\U0001D11E Do\nla"_s);
    QCOMPARE(editor.lineStartPosition(1), 7);
    QCOMPARE(editor.lineStartPosition(2), 13);
    QCOMPARE(editor.lineLengthAt(9), 5);
    QCOMPARE(editor.lineFromPosition(12), 1);
    QCOMPARE(editor.lineFromPosition(13), 2);
    // A line that does not exist has the start -1.
    QCOMPARE(editor.lineStartPosition(3), -1);
    // Position 10 lies after the clef and the blank, so x lands before "Do".
    editor.setCaretPosition(10);
    QTest::keyClicks(&editor, u"x"_s);
    QCOMPARE(editor.line(1), u"\U0001D11E xDo"_s);
    // sheetLines gives UTF-8 bytes, so é becomes two bytes.
    QCOMPARE(editor.sheetLines().at(0), "perch\xc3\xa9");
}

void SheetEditorTest::mouseSelects()
{
    SheetEditor editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(u"Do Re Mi\nla la\nSol La"_s);
    const QFontMetricsF metrics(editor.font());
    // Points are placed column by column in space widths, after a 4-pixel margin plus one pixel so
    // they fall inside the cell, at the vertical centre of the line.
    const auto at = [&](int line, int column) {
        const QRectF row = editor.lineRect(line);
        return QPoint(int(4 + metrics.horizontalAdvance(u' ') * column + 1), int(row.center().y()));
    };
    QWidget *view = editor.viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, at(2, 4));
    QCOMPARE(withCaret(editor), u"Do Re Mi\nla la\nSol |La"_s);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, at(0, 3));
    QCOMPARE(editor.selectedText(), u"Re Mi\nla la\nSol "_s);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(0, 7));
    QCOMPARE(editor.selectedText(), u"Mi"_s);
    QTest::mousePress(view, Qt::LeftButton, {}, at(1, 0));
    QTest::mouseMove(view, at(1, 2));
    QMouseEvent move(QEvent::MouseMove, at(1, 2), view->mapToGlobal(at(1, 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(1, 2));
    QCOMPARE(editor.selectedText(), u"la"_s);
}

void SheetEditorTest::scrollsToTheCaret()
{
    SheetEditor editor;
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines << QString::number(i);
    // 300 repeats of "Do " make a 900-character line after the 10000 numbered ones.
    lines << QStringLiteral("Do ").repeated(300);
    editor.assignLines(lines);
    editor.moveCaretToEnd();
    QCOMPARE(editor.verticalScrollBar()->value(), editor.verticalScrollBar()->maximum());
    QVERIFY(editor.verticalScrollBar()->maximum() > 9900);
    // The empty line after the last break is the caret's, and it stands in view.
    QVERIFY(editor.viewport()->rect().contains(editor.lineRect(10001).toRect().topLeft()));
    // Column 900 is the end of the long line, which lies past the right edge, so the view must
    // scroll sideways to show the caret.
    editor.setCaretPosition(editor.lineStartPosition(10000) + 900);
    QVERIFY(editor.horizontalScrollBar()->value() > 0);
    QVERIFY(editor.viewport()->rect().contains(
        editor.caretRect().translated(-editor.viewport()->pos()).center()));
    editor.setCaretPosition(0);
    QCOMPARE(editor.verticalScrollBar()->value(), 0);
    // Going back to position 0 resets both scroll bars.
    QCOMPARE(editor.horizontalScrollBar()->value(), 0);
}

void SheetEditorTest::inputMethodAndScreenReader()
{
    SheetEditor editor;
    editor.show();
    editor.setPlainText(u"perch\nla"_s);
    editor.setCaretPosition(5);
    QInputMethodEvent compose(u"`"_s, {});
    QApplication::sendEvent(&editor, &compose);
    // A preedit alone does not change the text; only the commit inserts é.
    QCOMPARE(editor.toPlainText(), u"perch\nla"_s);
    QInputMethodEvent commit;
    commit.setCommitString(u"\u00e9"_s);
    QApplication::sendEvent(&editor, &commit);
    QCOMPARE(withCaret(editor), u"perch\u00e9|\nla"_s);
    // The input method sees only the caret's line as surrounding text, and the cursor as its
    // offset in that line.
    QCOMPARE(editor.inputMethodQuery(Qt::ImSurroundingText).toString(), u"perch\u00e9"_s);
    QCOMPARE(editor.inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(a && a->textInterface() && a->editableTextInterface());
    QCOMPARE(a->role(), QAccessible::EditableText);
    // Nine characters: six in "perché", the break, and two in "la".
    QCOMPARE(a->textInterface()->characterCount(), 9);
    QCOMPARE(a->textInterface()->text(0, 9), u"perch\u00e9\nla"_s);
    QCOMPARE(a->textInterface()->cursorPosition(), 6);
    // Asking where a character stands moves nothing.
    const QRect second = a->textInterface()->characterRect(8);
    QCOMPARE(a->textInterface()->cursorPosition(), 6);
    // A point just right of the centre of character 8 still maps to offset 8.
    QCOMPARE(a->textInterface()->offsetAtPoint(second.center() + QPoint(1, 0)), 8);
    a->editableTextInterface()->insertText(7, u"tra "_s);
    QCOMPARE(editor.line(1), u"tra la"_s);
}

void SheetEditorTest::screenReaderWordsKeepChordsWhole_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // "Fa#m Sib7 Re-/La#\nA-ve, l'amore"
    QTest::newRow("sharp and minor") << 2 << u"Fa#m"_s << QString() << u" "_s;
    QTest::newRow("flat and seventh") << 6 << u"Sib7"_s << u" "_s << u" "_s;
    QTest::newRow("minus and bass") << 12 << u"Re-/La#"_s << u" "_s << u"\n"_s;
    QTest::newRow("blank between chords") << 4 << u" "_s << u"Fa#m"_s << u"Sib7"_s;
    QTest::newRow("syllables of a lyric") << 19 << u"A-ve"_s << u"\n"_s << u","_s;
    QTest::newRow("elision") << 26 << u"l'amore"_s << u" "_s << QString();
    QTest::newRow("after the last word") << 31 << QString() << u"l'amore"_s << QString();
}

void SheetEditorTest::screenReaderWordsKeepChordsWhole()
{
    QFETCH(int, offset);
    QFETCH(QString, at);
    QFETCH(QString, before);
    QFETCH(QString, after);
    SheetEditor editor;
    editor.setPlainText(u"Fa#m Sib7 Re-/La#\nA-ve, l'amore"_s);
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(&editor)->textInterface();
    int start = -1, end = -1;
    const QString word = text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end);
    QCOMPARE(word, at);
    if (!at.isEmpty()) {
        // The reported range must hold the offset and cover exactly the word's text.
        QVERIFY(start <= offset && offset < end);
        QCOMPARE(editor.toPlainText().mid(start, end - start), at);
    }
    QCOMPARE(text->textBeforeOffset(offset, QAccessible::WordBoundary, &start, &end), before);
    QCOMPARE(text->textAfterOffset(offset, QAccessible::WordBoundary, &start, &end), after);
    // The caret's word, as the bridges ask for it.
    editor.setCaretPosition(offset);
    QCOMPARE(text->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), at);
    // Lines are still Qt's.
    QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
             u"Fa#m Sib7 Re-/La#\n"_s);
}

void SheetEditorTest::tabMovesTheFocusWhenAsked()
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *editor = new SheetEditor(&window);
    auto *last = new QLineEdit(&window);
    QWidget::setTabOrder(first, editor);
    QWidget::setTabOrder(editor, last);
    editor->setPlainText(u"Do\nla"_s);
    // With tab changing focus, Tab and Backtab leave the editor and type nothing.
    editor->setTabChangesFocus(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(editor->toPlainText(), u"Do\nla"_s);

    // Without it, the sheet's own way: Tab types a tab, and Ctrl+Tab or Shift+Tab leave, as
    // the guide says.
    editor->setTabChangesFocus(false);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor);
    QVERIFY(editor->toPlainText().contains(u'\t'));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), last);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
    // Only the plain Tab typed a tab; Ctrl+Tab and Shift+Tab typed nothing.
    QCOMPARE(editor->toPlainText().count(u'\t'), 1);
}

// Selections as the update handler heard them, start and end.
QList<std::pair<int, int>> g_selections;

void SheetEditorTest::screenReaderHearsSelections()
{
    SheetEditor editor;
    editor.show();
    editor.setPlainText(u"Do Re\nla"_s);
    editor.setFocus();
    g_selections.clear();
    // As a screen reader turns it on; no event is sent to anyone otherwise.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    // The handler is a capture-less lambda, which is why the selections it hears go to a global
    // list.
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::TextSelectionChanged) {
            const auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
            g_selections.append({e->selectionStart(), e->selectionEnd()});
        }
    });
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    // A caret moving without a selection says nothing about selections.
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    editor.selectAll();
    QAccessible::installUpdateHandler(previous);
    platform->setActive(false);
    // "Do Re\nla": two Shift+Right give 0–1, then 0–2. The first plain Right collapses the
    // selection to an empty one at 2, and the second moves the caret without a selection, so
    // nothing is heard. Shift+Down from 3 stops at 8, the end of the shorter "la". Select all
    // gives 0–8.
    const QList<std::pair<int, int>> expected{{0, 1}, {0, 2}, {2, 2}, {3, 8}, {0, 8}};
    QCOMPARE(g_selections, expected);
}

void SheetEditorTest::screenReaderGetsExtentsAndFont()
{
    SheetEditor editor;
    editor.setPointSize(12);
    editor.show();
    editor.setPlainText(u"Mi\nla"_s);
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(&editor)->textInterface();
    const QRect m = text->characterRect(0);
    const QRect i = text->characterRect(1);
    // Allowing one pixel below the rounded width of M absorbs rounding.
    const int cell = qRound(QFontMetricsF(editor.font()).horizontalAdvance(u'M'));
    QVERIFY2(m.width() >= cell - 1 && m.width() > 1, qPrintable(QString::number(m.width())));
    // Cells follow one another without a gap or an overlap.
    QCOMPARE(i.left(), m.right() + 1);
    QCOMPARE(text->offsetAtPoint(i.center()), 1);
    // The line break and the end of the text have room too.
    QVERIFY(text->characterRect(2).width() > 1);
    QVERIFY(text->characterRect(5).width() > 1);

    int start = -1, end = -1;
    const QString attributes = text->attributes(3, &start, &end);
    // Offset 3 lies in a run that covers the whole five-unit text, since one font is used
    // throughout.
    QCOMPARE(start, 0);
    QCOMPARE(end, 5);
    QVERIFY2(attributes.contains(u"font-size:12pt;"_s), qPrintable(attributes));
    QVERIFY2(attributes.contains(u"font-family:\""_s + editor.font().family() + u'"'),
             qPrintable(attributes));
}

void SheetEditorTest::typingLaysOutAndRepaintsOneLine()
{
    SheetEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(numberedLines(2000));
    editor.setCaretPosition(editor.lineStartPosition(5) + 3);
    // The waits let queued layouts and paints happen before counting and after typing.
    QTest::qWait(20);
    PaintRecorder recorder(editor.viewport());
    const int laidOut = editor.layoutsMade();
    QTest::keyClicks(&editor, u"x"_s);
    QTest::qWait(20);
    QCOMPARE(editor.line(5), u"Do xRe Mi 5"_s);
    // Typing one character lays out exactly one line again, not the 2000-line sheet.
    QCOMPARE(editor.layoutsMade() - laidOut, 1);
    const QRect line = editor.lineRect(5).toAlignedRect();
    QVERIFY(!recorder.painted.isEmpty());
    QVERIFY2(line.contains(recorder.painted.boundingRect()),
             qPrintable(u"painted %1 px high"_s.arg(recorder.painted.boundingRect().height())));
}

void SheetEditorTest::arrowsMoveAsRightToLeftTextIsDrawn()
{
    SheetEditor editor;
    editor.resize(500, 200);
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // "shalom" in Hebrew between two chords: the caret must not jump back inside it.
    const QString text = u"Do \u05E9\u05DC\u05D5\u05DD Re"_s;
    editor.setPlainText(text + u"\nla"_s);
    // Inside the word, between its second and third letters (columns 5 and 4 as typed).
    editor.setCaretPosition(5);
    const int start = editor.caretRect().x();
    QTest::keyClick(&editor, Qt::Key_Right);
    QCOMPARE(editor.caretPosition(), 4);
    // In right-to-left text, Right moves the caret to an earlier offset yet further right on
    // screen.
    QVERIFY(editor.caretRect().x() > start);
    QTest::keyClick(&editor, Qt::Key_Left);
    QTest::keyClick(&editor, Qt::Key_Left);
    QCOMPARE(editor.caretPosition(), 6);
    QVERIFY(editor.caretRect().x() < start);
    // Across the whole line, Right always reaches its right end.
    editor.setCaretPosition(0);
    // The bound on i stops the loop if Right never reaches the end, and the QCOMPARE after it then
    // fails.
    for (int i = 0; i < text.size() && editor.caretPosition() != text.size(); ++i)
        QTest::keyClick(&editor, Qt::Key_Right);
    QCOMPARE(editor.caretPosition(), text.size());
    QTest::keyClick(&editor, Qt::Key_Right);
    QCOMPARE(editor.lineFromPosition(editor.caretPosition()), 1);
}

void SheetEditorTest::preeditDrawnWithItsAttributes()
{
    SheetEditor editor;
    editor.resize(300, 100);
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(u"Do\nla"_s);
    editor.setCaretPosition(2);
    using Attribute = QInputMethodEvent::Attribute;
    // Each call sends the preedit "abc" with its cursor at the given offset, optionally underlined
    // over all three characters, and returns what the viewport draws.
    const auto compose = [&](int cursor, bool underline) {
        QList<Attribute> attributes{Attribute(QInputMethodEvent::Cursor, cursor, 0)};
        if (underline) {
            QTextCharFormat format;
            format.setFontUnderline(true);
            attributes << Attribute(QInputMethodEvent::TextFormat, 0, 3, format);
        }
        QInputMethodEvent event(u"abc"_s, attributes);
        QApplication::sendEvent(&editor, &event);
        return editor.viewport()->grab().toImage();
    };
    const QImage plain = compose(3, false);
    const int atEnd = editor.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    const QImage underlined = compose(3, true);
    // The underline changes the drawing, so preedit formats are painted.
    QVERIFY(plain != underlined);
    compose(1, true);
    const int inside = editor.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    // A preedit cursor at 1 puts the caret rectangle left of where it sits at 3.
    QVERIFY2(inside < atEnd, qPrintable(u"%1 %2"_s.arg(inside).arg(atEnd)));
    // Nothing was committed, so the text is unchanged.
    QCOMPARE(editor.toPlainText(), u"Do\nla"_s);
}

void SheetEditorTest::tripleClickSelectsTheLine()
{
    SheetEditor editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(u"Do Re\nla la\nSol"_s);
    const QPoint at(10, int(editor.lineRect(1).center().y()));
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(editor.selectedText(), u"la"_s);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, at);
    // The third click, coming right after the double click, selects the whole line, break
    // included.
    QCOMPARE(editor.selectedText(), u"la la\n"_s);
    // A fourth click is a plain click again.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!editor.hasSelection());
}

// Drops its drags where the test says, with the keys the test holds.
class DroppingEditor : public SheetEditor {
public:
    // target and modifiers describe the drop to fake; elsewhere makes the drag end as if another
    // program took the text.
    QPoint target;
    Qt::KeyboardModifiers modifiers;
    bool elsewhere = false;

protected:
    // No platform drag is run: the drop is sent to the editor itself at target. A drag that ends
    // elsewhere reports MoveAction, so the source text is removed. A rejected drop reports
    // IgnoreAction.
    Qt::DropAction runDrag(QDrag *drag) override
    {
        if (elsewhere)
            return Qt::MoveAction;
        QDropEvent drop(target, Qt::CopyAction | Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
                        modifiers);
        dropEvent(&drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

void SheetEditorTest::selectionDragsToMoveOrCopy_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<double>("column");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("selected");
    QTest::newRow("dragging down moves")
        << Qt::KeyboardModifiers() << false << 2.2 << u"Do Mi\nlaRe "_s << u"Re "_s;
    QTest::newRow("ctrl copies") << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 2.2
                                 << u"Do Re Mi\nlaRe "_s << u"Re "_s;
    QTest::newRow("dragging up moves")
        << Qt::KeyboardModifiers() << false << -1.0 << u"Re Do Mi\nla"_s << u"Re "_s;
    QTest::newRow("dropped on itself stays")
        << Qt::KeyboardModifiers() << false << -2.0 << u"Do Re Mi\nla"_s << u"Re "_s;
    QTest::newRow("moved to another program leaves")
        << Qt::KeyboardModifiers() << true << 0.0 << u"Do Mi\nla"_s << QString();
}

void SheetEditorTest::selectionDragsToMoveOrCopy()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, elsewhere);
    QFETCH(double, column);
    DroppingEditor editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(u"Do Re Mi\nla"_s);
    editor.setCaretPosition(3);
    // The selection is "Re ", from offset 3 to 6.
    editor.setCaretPosition(6, true);
    const QFontMetricsF metrics(editor.font());
    // Negative columns stand for the first line, the others for the second.
    const auto at = [&](int line, double c) {
        return QPoint(int(4 + metrics.horizontalAdvance(u' ') * c + 1),
                      int(editor.lineRect(line).center().y()));
    };
    editor.target = column >= 0 ? at(1, column) : at(0, column == -1.0 ? 0 : 4.5);
    editor.modifiers = modifiers;
    editor.elsewhere = elsewhere;
    QWidget *view = editor.viewport();
    // Pressing inside the selection starts a drag rather than a new selection; the held-button
    // move then carries it.
    QTest::mousePress(view, Qt::LeftButton, {}, at(0, 4.5));
    QMouseEvent move(QEvent::MouseMove, at(0, 8), view->mapToGlobal(at(0, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(0, 8));
    QTEST(editor.toPlainText(), "expected");
    QTEST(editor.selectedText(), "selected");
    // Any change made by the drag is a single undo step.
    if (editor.toPlainText() != u"Do Re Mi\nla"_s) {
        editor.undo();
        QCOMPARE(editor.toPlainText(), u"Do Re Mi\nla"_s);
    }
}

void SheetEditorTest::ctrlWheelSizesTheFont()
{
    SheetEditor editor;
    editor.resize(300, 100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(numberedLines(100));
    editor.setPointSize(9);
    const auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(50, 50);
        // The wheel delta is vertical, in the usual eighths of a degree, so 120 is one notch.
        QWheelEvent wheel(at, editor.viewport()->mapToGlobal(at), {}, QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.viewport(), &wheel);
    };
    turn(120, Qt::ControlModifier);
    QCOMPARE(editor.pointSize(), 10);
    turn(-60, Qt::ControlModifier);
    // A half notch changes nothing on its own, but it is kept: with the next -180, the total is
    // -240, two notches, so 10 goes to 8.
    QCOMPARE(editor.pointSize(), 10);
    turn(-180, Qt::ControlModifier);
    QCOMPARE(editor.pointSize(), 8);
    // Without Ctrl, the wheel scrolls the view instead of sizing the font.
    turn(-120, Qt::NoModifier);
    QCOMPARE(editor.pointSize(), 8);
    QVERIFY(editor.verticalScrollBar()->value() > 0);
}

void SheetEditorTest::commandKeepsTheView()
{
    SheetEditor editor;
    editor.resize(300, 150);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(numberedLines(300));
    editor.verticalScrollBar()->setValue(150);
    SheetEditor::Blocks lines = editor.sheetLines();
    lines[0] = "Re Mi Fa# 0";
    editor.assignSheetLines(lines);
    // A command that rewrites lines keeps the scroll position and the caret where they were.
    QCOMPARE(editor.verticalScrollBar()->value(), 150);
    QCOMPARE(editor.caretPosition(), 0);
    // Taking the command back shows where it changed the sheet, as any undo does.
    editor.undo();
    QCOMPARE(editor.verticalScrollBar()->value(), 0);
}

void SheetEditorTest::historyIsBounded()
{
    SheetEditor editor;
    // The budget is 1 MiB; after every command, the stored history must fit within it.
    editor.setHistoryBudget(1 << 20);
    QString text = numberedLines(5000);
    for (int i = 0; i < 20; ++i) {
        text += u"x\n"_s;
        editor.assignText(text);
        QVERIFY(editor.historyBytes() <= 1u << 20);
    }
    QVERIFY(editor.isUndoAvailable());
    editor.undo();
    // The last command is still undoable: it added the twentieth "x", so undo leaves 5000 + 19
    // lines.
    QCOMPARE(editor.lineCount(), 5000 + 19);
}

// A paste splits as a file or standard input does in melvora-cli (the same table drives both).
void SheetEditorTest::lineBreaksAsEveryWayIn_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    // Each shared case gives a row name, the raw bytes and the lines expected.
    for (const LineBreakCase &c : lineBreakCases()) {
        QStringList lines;
        for (const std::string_view line : c.lines)
            lines.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
        QTest::newRow(std::string(c.name).c_str())
            << QByteArray(c.text.data(), qsizetype(c.text.size())) << lines;
    }
}

void SheetEditorTest::lineBreaksAsEveryWayIn()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    SheetEditor editor;
    // The bytes go in as one text, and the lines come back decoded from UTF-8 for comparison.
    editor.assignText(QString::fromUtf8(text));
    QStringList got;
    for (const std::string &line : editor.sheetLines())
        got.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
    QCOMPARE(got, lines);
}

QTEST_MAIN(SheetEditorTest)
#include "sheeteditor_test.moc"
