#include "sheeteditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A key or a typed text, as a user gives them.
struct Step {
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
    return {Qt::Key_unknown, Qt::NoModifier, text};
}

using Steps = QList<Step>;

void play(SheetEditor &editor, const Steps &steps)
{
    for (const Step &s : steps) {
        if (s.text.isEmpty())
            QTest::keyClick(&editor, s.key, s.modifiers);
        else
            QTest::keyClicks(&editor, s.text);
    }
}

// The text with the caret shown as "|".
QString withCaret(const SheetEditor &editor)
{
    return editor.toPlainText().insert(editor.caretPosition(), u'|');
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class SheetEditorTest : public QObject {
    Q_OBJECT
private slots:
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
};

void SheetEditorTest::lineModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty text has no lines") << QString() << QStringList{};
    QTest::newRow("one line without break") << "A" << QStringList{"A"};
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
    const QString chords = QStringLiteral("Do Re ").repeated(2000);
    editor.setPlainText(chords + QStringLiteral("\nla"));
    QCOMPARE(editor.line(0), chords);
}

void SheetEditorTest::fontBelowOnePoint()
{
    SheetEditor editor;
    editor.setPointSize(1);
    editor.setPointSize(-2);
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
    QTest::newRow("typing at the caret") << "Do\nla" << 2 << Steps{type("7+")} << "Do7+|\nla";
    QTest::newRow("enter splits the line")
        << "Dola" << 2 << Steps{key(Qt::Key_Return)} << "Do\n|la";
    QTest::newRow("tab types a tab") << "Do" << 0 << Steps{key(Qt::Key_Tab)} << "\t|Do";
    QTest::newRow("backspace joins lines")
        << "Do\nla" << 3 << Steps{key(Qt::Key_Backspace)} << "Do|la";
    QTest::newRow("delete joins lines") << "Do\nla" << 2 << Steps{key(Qt::Key_Delete)} << "Do|la";
    QTest::newRow("backspace at the start does nothing")
        << "Do" << 0 << Steps{key(Qt::Key_Backspace)} << "|Do";
    QTest::newRow("backspace takes a whole surrogate pair")
        << u"a\U0001D11Eb"_s << 3 << Steps{key(Qt::Key_Backspace)} << "a|b";
    QTest::newRow("arrows cross line ends")
        << "Do\nla" << 2 << Steps{key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Left)}
        << "Do\n|la";
    QTest::newRow("up and down keep the column")
        << "Do Re Mi\nla\nSol La Si" << 7 << Steps{key(Qt::Key_Down), key(Qt::Key_Down), type("x")}
        << "Do Re Mi\nla\nSol La x|Si";
    QTest::newRow("up on the first line goes to its start")
        << "Do Re" << 3 << Steps{key(Qt::Key_Up)} << "|Do Re";
    QTest::newRow("home and end") << "Do Re\nla" << 1
                                  << Steps{key(Qt::Key_End), type("!"), key(Qt::Key_Home),
                                           type("<")}
                                  << "<|Do Re!\nla";
    QTest::newRow("ctrl+end and ctrl+home")
        << "Do\nla\n"
        << 1 << Steps{key(Qt::Key_End, ctrl), type("x"), key(Qt::Key_Home, ctrl)} << "|Do\nla\nx";
    QTest::newRow("typing replaces a selection")
        << "Do Re" << 5 << Steps{key(Qt::Key_Left, shift), key(Qt::Key_Left, shift), type("Mi")}
        << "Do Mi|";
    QTest::newRow("backspace removes a selection across lines")
        << "Do\nla\nRe" << 1 << Steps{key(Qt::Key_Down, shift), key(Qt::Key_Backspace)}
        << "D|a\nRe";
    QTest::newRow("left on a selection goes to its start")
        << "Do Re" << 5 << Steps{key(Qt::Key_Home, shift), key(Qt::Key_Left), type("x")}
        << "x|Do Re";
    QTest::newRow("ctrl+backspace takes the word")
        << "Do Re" << 5 << Steps{key(Qt::Key_Backspace, ctrl)} << "Do |";
    QTest::newRow("select all then type")
        << "Do\nla" << 0 << Steps{key(Qt::Key_A, ctrl), type("x")} << "x|";
    QTest::newRow("control letters type nothing")
        << "Do" << 2 << Steps{key(Qt::Key_B, ctrl)} << "Do|";
}

void SheetEditorTest::keys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Steps, steps);
    SheetEditor editor;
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
    QVERIFY(!editor.isUndoAvailable());
    editor.moveCaretToEnd();
    // A run of typing is one step, a run of erasing another, a line break a third.
    QTest::keyClicks(&editor, u" la"_s);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, u"Re"_s);
    QCOMPARE(editor.toPlainText(), u"Do\nla \nRe"_s);
    const QStringList history{u"Do\nla \n"_s, u"Do\nla "_s, u"Do\nla la"_s, u"Do\nla"_s};
    for (const QString &before : history) {
        editor.undo();
        QCOMPARE(editor.toPlainText(), before);
    }
    QVERIFY(!editor.isUndoAvailable());
    QCOMPARE(withCaret(editor), u"Do\nla|"_s);
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.toPlainText(), u"Do\nla la"_s);
    // Moving the caret ends a run.
    QTest::keyClicks(&editor, u"x"_s);
    QTest::keyClick(&editor, Qt::Key_Left);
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
    QCOMPARE(withCaret(editor), u"x|"_s);
    editor.undo();
    editor.undo();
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
    editor.setCaretPosition(3);
    editor.setCaretPosition(10, true);
    QCOMPARE(editor.selectedText(), u"la\nRe\nm"_s);
    editor.cut();
    QCOMPARE(QApplication::clipboard()->text(), u"la\nRe\nm"_s);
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
    QCOMPARE(editor.lineStartPosition(3), -1);
    editor.setCaretPosition(10);
    QTest::keyClicks(&editor, u"x"_s);
    QCOMPARE(editor.line(1), u"\U0001D11E xDo"_s);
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
    lines << QStringLiteral("Do ").repeated(300);
    editor.assignLines(lines);
    editor.moveCaretToEnd();
    QCOMPARE(editor.verticalScrollBar()->value(), editor.verticalScrollBar()->maximum());
    QVERIFY(editor.verticalScrollBar()->maximum() > 9900);
    // The empty line after the last break is the caret's, and it stands in view.
    QVERIFY(editor.viewport()->rect().contains(editor.lineRect(10001).toRect().topLeft()));
    editor.setCaretPosition(editor.lineStartPosition(10000) + 900);
    QVERIFY(editor.horizontalScrollBar()->value() > 0);
    QVERIFY(editor.viewport()->rect().contains(
        editor.caretRect().translated(-editor.viewport()->pos()).center()));
    editor.setCaretPosition(0);
    QCOMPARE(editor.verticalScrollBar()->value(), 0);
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
    QCOMPARE(editor.toPlainText(), u"perch\nla"_s);
    QInputMethodEvent commit;
    commit.setCommitString(u"\u00e9"_s);
    QApplication::sendEvent(&editor, &commit);
    QCOMPARE(withCaret(editor), u"perch\u00e9|\nla"_s);
    QCOMPARE(editor.inputMethodQuery(Qt::ImSurroundingText).toString(), u"perch\u00e9"_s);
    QCOMPARE(editor.inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(a && a->textInterface() && a->editableTextInterface());
    QCOMPARE(a->role(), QAccessible::EditableText);
    QCOMPARE(a->textInterface()->characterCount(), 9);
    QCOMPARE(a->textInterface()->text(0, 9), u"perch\u00e9\nla"_s);
    QCOMPARE(a->textInterface()->cursorPosition(), 6);
    // Asking where a character stands moves nothing.
    const QRect second = a->textInterface()->characterRect(8);
    QCOMPARE(a->textInterface()->cursorPosition(), 6);
    QCOMPARE(a->textInterface()->offsetAtPoint(second.center() + QPoint(1, 0)), 8);
    a->editableTextInterface()->insertText(7, u"tra "_s);
    QCOMPARE(editor.line(1), u"tra la"_s);
}

QTEST_MAIN(SheetEditorTest)
#include "sheeteditor_test.moc"
