#include "sheeteditor.h"

#include <QTest>

class SheetEditorTest : public QObject {
    Q_OBJECT
private slots:
    void lineModel_data();
    void lineModel();
    void appendAndDelete();
    void longLineReadWhole();
    void fontBelowOnePoint();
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

QTEST_MAIN(SheetEditorTest)
#include "sheeteditor_test.moc"
