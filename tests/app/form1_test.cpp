// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "app/keypanel.h"
#include "catalogue/ui/form4.h"
#include "chords/agreement.h"
#include "chords/ui/agreementsita2.h"
#include "tests/catalogue_ui/catalogueui_fixture.h"
#include "tests/support/contrast.h"
#include "transpose/sheetcommands.h"
#include "widgets/colours.h"
#include "widgets/gradbutton.h"
#include "widgets/printing.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

using namespace melvora;
using namespace melvora::testsupport;

using namespace Qt::StringLiterals;

// Every slot builds its own TForm1, so no sheet, undo history or tick carries from one test to the
// next.
class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void popupMenu();
    void controlsAndColours();
    void chordCommandsThroughButtons_data();
    void chordCommandsThroughButtons();
    void selectorRules();
    void selectorTypedLetterByLetter();
    void selectorKeepsTheKeysTypedInIt();
    void printedSizeIgnoresTheWindowsSize();
    void statusFields_data();
    void statusFields();
    void editingCommands_data();
    void editingCommands();
    void clipboardRoundTrip();
    void resizeKeepsAccordiAtTopRight();
    void shownMaximisedFitsItsFinalSize();
    void chordPositionsTinted();
    void tabsInTheWindowAgreeWithTheEngine();
    void commandsUndoInOneStep_data();
    void commandsUndoInOneStep();
    void typingAndCommandsUndoInOrder();
    void keyboardAndAccessibleNames();
    void screenReaderRolesAndMenuKey();
    void captionsReadableInBothPalettes_data();
    void captionsReadableInBothPalettes();
    void captionsAndSheetFollowTheDesktopFontDpi();
    void arrowsAndFocusMarksStandOut_data();
    void arrowsAndFocusMarksStandOut();
    void catalogueCopyRefreshesTheCursorFields();
    void hiddenControlsOutOfTheAccessibilityTree();
    void shortcutInTheSheetRefreshesCursorFields();
    void alignItemBesideUndo();
    void placementWarningFollowsTheSheet_data();
    void placementWarningFollowsTheSheet();
    void mistypedChordNamedInTheWarning();
    void pastedCarolAlignedTransposedAndUndone();
    void alignOnAFittingSheetIsNoStep();
    void selectorBrowsingRunsNoStep_data();
    void selectorBrowsingRunsNoStep();
    void selectorChoiceRunsOneStep();
    void undoFromEveryControl_data();
    void undoFromEveryControl();
    void commandButtonGivesTheFocusBack();
    void restoreFromMaximisedGivesTheDesignSize();
    void diagramCoversNothing_data();
    void diagramCoversNothing();
    void selectorRightClickOpensTheWindowMenu();
    void qtMenusInItalian();
    void printDialogShowsThePages();
    void caretOnAChordShowsItsDiagram();
    void diagramFollowsTheSheet();
    void pasteAndCommandsLeaveTheSheetUsable();
    void chordCommandsGiveWhatTheEngineGives_data();
    void chordCommandsGiveWhatTheEngineGives();
    void chordCommandKeepsViewAndFollowsTheWarning();
};

// The colour at the right end of a line, where no text is drawn.
static QColor lineColour(SheetEditor *editor, int line)
{
    // The sample is taken 3 pixels in from the viewport's right edge at the vertical centre of the
    // line's rectangle, so it sees only background while the line's text is shorter than the
    // viewport.
    const QImage image = editor->viewport()->grab().toImage();
    const QRectF r = editor->lineRect(line);
    return image.pixelColor(image.width() - 3, int(r.center().y()));
}

static QList<int> tintedLines(SheetEditor *editor)
{
    // Indexes of the lines whose sample equals the chord-line tint exactly; lines drawn in the
    // Base colour are left out.
    QList<int> tinted;
    for (int i = 0; i < editor->lineCount(); ++i) {
        if (lineColour(editor, i) == editor->chordLineTint())
            tinted.append(i);
    }
    return tinted;
}

static void setSheet(TForm1 &form, const QString &text)
{
    // Replaces the whole sheet directly in the editor, without going through the clipboard or the
    // menu commands.
    form.RxRichEdit1->setPlainText(text);
}

// Chooses an item as a user does: opens the list and clicks the item.
static void pickStep(TForm1 &form, const QString &item)
{
    QComboBox *box = form.ComboBox1;
    // The popup is opened and clicked as a user would, instead of setting the current index, so
    // the choice goes through the same path as a real pick.
    box->showPopup();
    QAbstractItemView *view = box->view();
    // QTRY_VERIFY keeps processing events until the list is shown, up to its default timeout.
    QTRY_VERIFY(view->isVisible());
    // The item must be one of the box's texts; findText gives -1 otherwise and the index is then
    // invalid.
    const QModelIndex index = box->model()->index(box->findText(item), 0);
    // With 13 items the wanted one may lie outside the popup's visible rows; scrolling first makes
    // its visual rectangle a real place to click.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // Waiting for the popup to close confirms the click was taken as a choice and not lost.
    QTRY_VERIFY(!view->isVisible());
}

// The window's composite commands must give what the engine gives for the same passes.
static QString engineSteps(const QString &sheet, Direction direction, int n, bool english = false)
{
    // Runs the same passes on a copy of the sheet through the engine directly, giving the text the
    // window should show; for example "2 toni" in the window is compared with n = 4 semitone
    // passes up.
    Lines lines = splitLines(sheet.toStdString());
    // English chords take the English route instead of the semitone passes.
    if (english)
        englishRoute(lines, direction, n);
    else
        semitoneSteps(lines, direction, n);
    return QString::fromStdString(joinLines(lines));
}

void Form1Test::startState()
{
    // Checks the sample sheet and controls the window starts with: seven lines, no direction or
    // notation ticked, an empty step field and the helper buttons and extra editors hidden.
    TForm1 form;
    QCOMPARE(form.windowTitle(), u"Melvora 1.12  https://melvora.org"_s);
    QCOMPARE(form.RxRichEdit1->lineCount(), 7);
    QCOMPARE(form.RxRichEdit1->line(0), u"Re Mi"_s);
    QCOMPARE(form.RxRichEdit1->line(2), u"Fa#-"_s);
    QCOMPARE(form.RxRichEdit1->line(4), u"Solb7+"_s);
    // The seventh line is empty, so the counted lines end with an empty one.
    QCOMPARE(form.RxRichEdit1->line(6), QString());
    QCOMPARE(form.GradButton15->caption(), u"7 righe"_s);
    QVERIFY(form.GradButton5->caption().startsWith(u"Riga "_s));
    // 13 step items, from "2 toni" first to "10 semitoni" last.
    QCOMPARE(form.ComboBox1->count(), 13);
    QCOMPARE(form.ComboBox1->itemText(0), u"2 toni"_s);
    QCOMPARE(form.ComboBox1->itemText(12), u"10 semitoni"_s);
    QCOMPARE(form.ComboBox1->currentText(), QString());
    QVERIFY(!form.CheckBox1->isChecked() && !form.CheckBox2->isChecked());
    QVERIFY(!form.CheckBox3->isChecked());
    // The hidden buttons still exist; hiddenControlsOutOfTheAccessibilityTree checks that they
    // still do their work.
    for (QPushButton *b : {form.Button1, form.Button2, form.Button3, form.Button7})
        QVERIFY(b->isHidden());
    QVERIFY(form.RxRichEdit2->isHidden() && form.RxRichEdit3->isHidden());
}

void Form1Test::popupMenu()
{
    TForm1 form;
    // The first twelve actions are compared by position, so captions and shortcuts must line up
    // index for index.
    const QList<QAction *> actions = form.PopupMenu1->actions();
    const QStringList captions{"Copia in memoria",
                               "Copia in memoria solo il testo",
                               "Stampa",
                               "Stampa solo il testo",
                               "Stampa...",
                               "Copia dalla memoria",
                               "Pulisci",
                               "Font +",
                               "Font -",
                               "Inverti le righe",
                               "Elimina le righe vuote",
                               "Elimina l'ultima riga se vuota"};
    // An empty entry means no shortcut: the three line commands have none.
    const QList<QKeySequence> keys{
        Qt::Key_F3, Qt::Key_F4, Qt::Key_F7, Qt::Key_F8,  QKeySequence(Qt::CTRL | Qt::Key_P),
        Qt::Key_F2, Qt::Key_F5, Qt::Key_F9, Qt::Key_F10, {},
        {},         {}};
    // The menu may hold more actions after these twelve; alignItemBesideUndo checks the rest of
    // the list.
    QVERIFY(actions.size() >= captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(actions[i]->text(), captions[i]);
        QCOMPARE(actions[i]->shortcut(), keys[i]);
    }
}

void Form1Test::controlsAndColours()
{
    TForm1 form;
    // Each command button paired with the caption it must show.
    const QList<std::pair<GradButton *, QString>> buttons{
        {form.GradButton1, "+ 1 SEMITONO"},
        {form.GradButton12, "- 1 SEMITONO"},
        {form.GradButton19, "+ 1 TONO"},
        {form.GradButton20, "- 1 TONO"},
        {form.GradButton2, "ESCI"},
        {form.GradButton22, "m --> -"},
        {form.GradButton23, "- --> m"},
        {form.GradButton24, "b --> #"},
        {form.GradButton25, "# --> b"},
        {form.GradButton3, "ING --> ITA"},
        {form.GradButton11, "ITA --> ING"},
        {form.GradButton17, "+ 1 TONO (ING)"},
        {form.GradButton18, "- 1 TONO (ING)"},
        {form.GradButton4, "CANTI CON ACCORDI"},
        {form.GradButton8, "Cursore:"},
    };
    for (const auto &[button, caption] : buttons)
        QCOMPARE(button->caption(), caption);
    // Face colours are compared as exact RGB values, so any change of shade fails here.
    QCOMPARE(form.GradButton1->faceColor(), QColor(0, 128, 128));
    QCOMPARE(form.GradButton3->faceColor(), QColor(128, 128, 128));
    QCOMPARE(form.GradButton22->faceColor(), QColor(48, 152, 96));
    QCOMPARE(form.GradButton4->faceColor(), QColor(0, 128, 0));
    QCOMPARE(form.RxRichEdit1->palette().color(QPalette::Base), QColor(192, 220, 192));
    QCOMPARE(form.Altri->palette().color(QPalette::Window), QColor(240, 202, 166));
    QCOMPARE(form.GradButton3->toolTip(), u"Conversione dal formato A B C D E F G"_s);
    QCOMPARE(form.Label1->text(), u"TASTO DESTRO PER"_s);
    QCOMPARE(form.Label2->text(), u"LE ALTRE FUNZIONI"_s);
    // The sheet must use a fixed-pitch face, so chords written over a lyric keep their columns.
    QVERIFY(QFontInfo(form.RxRichEdit1->font()).fixedPitch());
    // The chord diagram's size on a form that was never shown or resized.
    QCOMPARE(form.Accordi->size(), QSize(154, 185));
}

void Form1Test::chordCommandsThroughButtons_data()
{
    // Columns: the object name of the button to click, the sheet before the click and the lines
    // expected after it.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("semitone up keeps lyrics") << "GradButton1"
                                              << "Mi\nla la\nSi7\n"
                                              << QStringList{"Fa", "la la", "Do7"};
    // The start sheet: "Re Mi" goes to "Re# Fa", "Fa#-" to "Sol-", "Solb7+" to "Sol7+", lyric
    // lines stay, and of the seven lines given only six come back, the empty one at the end
    // dropped.
    QTest::newRow("semitone up on the start sheet")
        << "GradButton1"
        << "Re Mi\na\nFa#-\nb\nSolb7+\nc\n\n"
        << QStringList{"Re# Fa", "a", "Sol-", "b", "Sol7+", "c"};
    // A tone is two semitone passes: Do to Re and Lam to Sim, with the spacing between them kept.
    QTest::newRow("tone up is two passes") << "GradButton19"
                                           << "Do      Lam\ntesto\n"
                                           << QStringList{"Re      Sim", "testo"};
    // The English tone button on English notation: Am7 becomes Bm7.
    QTest::newRow("english tone up") << "GradButton17"
                                     << "Am7\nx\n"
                                     << QStringList{"Bm7", "x"};
    // An empty sheet gives no lines at all, and the count field then reads "0 righe".
    QTest::newRow("empty sheet stays empty") << "GradButton1"
                                             << "" << QStringList{};
}

void Form1Test::chordCommandsThroughButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QStringList, expected);
    TForm1 form;
    setSheet(form, sheet);
    // Buttons are looked up by object name, so a renamed button makes findChild return null here.
    form.findChild<GradButton *>(button)->click();
    QCOMPARE(form.RxRichEdit1->lines(), expected);
    // The count caption uses "riga" only for exactly one line: 3 expected lines give "3 righe", 1
    // gives "1 riga", 0 gives "0 righe".
    QCOMPARE(form.GradButton15->caption(),
             QString::number(expected.size()) + (expected.size() == 1 ? u" riga"_s : u" righe"_s));
}

void Form1Test::selectorRules()
{
    TForm1 form;
    // The form is shown because pickStep needs a popup that can actually appear on screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    setSheet(form, u"Do\ntesto\n"_s);
    // No direction ticked: nothing happens whatever the item.
    pickStep(form, u"2 toni"_s);
    QCOMPARE(form.RxRichEdit1->line(0), u"Do"_s);

    // The click lands 5 pixels in from the left, on the check box's indicator.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(5, form.CheckBox1->height() / 2));
    QVERIFY(form.CheckBox1->isChecked());
    // Ticking a direction leaves the step field empty.
    QCOMPARE(form.ComboBox1->currentText(), QString());
    pickStep(form, u"2 toni"_s);
    // "2 toni" is four semitone passes up, worked out through the engine.
    const QString fourUp = engineSteps(u"Do\ntesto\n"_s, Direction::Up, 4);
    QCOMPARE(form.RxRichEdit1->toPlainText(), fourUp);

    // Ticking "-" unticks "+" and empties the text; the sheet stays.
    form.CheckBox2->click();
    QVERIFY(form.CheckBox2->isChecked());
    QVERIFY(!form.CheckBox1->isChecked());
    QCOMPARE(form.ComboBox1->currentText(), QString());
    QCOMPARE(form.RxRichEdit1->toPlainText(), fourUp);

    // Unticking keeps the text.
    form.ComboBox1->setEditText(u"xyz"_s);
    form.CheckBox2->click();
    QVERIFY(!form.CheckBox2->isChecked());
    QCOMPARE(form.ComboBox1->currentText(), u"xyz"_s);

    // The notation box empties the text and leaves the directions.
    form.CheckBox1->click();
    form.CheckBox3->click();
    QVERIFY(form.CheckBox1->isChecked());
    QCOMPARE(form.ComboBox1->currentText(), QString());
    setSheet(form, u"C       Am\nla\n"_s);
    // Typing an item and pressing Enter is the other way to choose; with the notation box ticked
    // the English route takes C to D and Am to Bm, two semitones.
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"2 semitoni"_s);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.RxRichEdit1->line(0), u"D       Bm"_s);
}

void Form1Test::selectorTypedLetterByLetter()
{
    TForm1 form;
    // Two lines: a chord line and its lyric.
    const QString sheet = u"Do\ntesto\n"_s;
    setSheet(form, sheet);
    form.CheckBox1->click();
    form.ComboBox1->setFocus();
    // A whole item typed is no choice yet: Enter makes it one.
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"4 toni"_s);
    QCOMPARE(form.ComboBox1->currentText(), u"4 toni"_s);
    QCOMPARE(form.RxRichEdit1->toPlainText(), sheet);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    // Eight semitones up from Do, once.
    const QString eightUp = engineSteps(sheet, Direction::Up, 8);
    // Guards the worked value: Do up eight semitones starts with Sol#.
    QVERIFY(eightUp.startsWith(u"Sol#"_s));
    QCOMPARE(form.RxRichEdit1->toPlainText(), eightUp);
    // A correction that brings the text back to an item runs nothing again.
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"x"_s);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(form.ComboBox1->currentText(), u"4 toni"_s);
    // The same with a space added and removed.
    QTest::keyClicks(form.ComboBox1->lineEdit(), u" "_s);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(form.RxRichEdit1->toPlainText(), eightUp);
    // Enter on a text that is no item runs nothing either.
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"x"_s);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.RxRichEdit1->toPlainText(), eightUp);
}

void Form1Test::selectorKeepsTheKeysTypedInIt()
{
    TForm1 form;
    // Shown and activated so that focus and key events behave as they do for a user.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    const QString sheet = u"Do\ntesto del canto\n"_s;
    setSheet(form, sheet);
    form.CheckBox1->click();
    form.ComboBox1->setFocus();
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"2 toni"_s);
    QCOMPARE(form.RxRichEdit1->toPlainText(), sheet);
    // The Enter that chooses and the Tab that leaves stay with the selector.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString fourUp = engineSteps(sheet, Direction::Up, 4);
    QCOMPARE(form.RxRichEdit1->toPlainText(), fourUp);
    // Enter chooses the step but leaves focus in the selector.
    QCOMPARE(QApplication::focusWidget(), form.ComboBox1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Lets the focus change finish before checking that leaving the field ran no second step.
    QCoreApplication::processEvents();
    QCOMPARE(form.RxRichEdit1->toPlainText(), fourUp);
    QVERIFY(QApplication::focusWidget() != form.ComboBox1);
    // A whole step with no direction ticked says so where the eye is and runs nothing.
    form.CheckBox1->click();
    QVERIFY(!form.CheckBox1->isChecked() && !form.CheckBox2->isChecked());
    form.ComboBox1->setFocus();
    // The field is emptied first so the typed text is exactly "3 semitoni".
    form.ComboBox1->lineEdit()->clear();
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"3 semitoni"_s);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    QCOMPARE(form.RxRichEdit1->toPlainText(), fourUp);
    // isVisibleTo(&form) checks the warning against the form itself, not against other windows.
    QVERIFY(form.placementWarning()->isVisibleTo(&form));
    QCOMPARE(form.placementWarning()->caption(),
             u"Spunta + o - per scegliere se trasportare in su o in giù"_s);
    // Ticking "-" supplies a direction, and the warning goes away.
    form.CheckBox2->click();
    QVERIFY(!form.placementWarning()->isVisibleTo(&form));
    // The English tick over Italian chords would write them in English: said before a step.
    form.CheckBox3->click();
    QCOMPARE(form.placementWarning()->caption(),
             u"Accordi in italiano: togli la spunta a «Notaz. anglosassone»"_s);
    setSheet(form, u"C   G   Am\nwords\n"_s);
    // The warning follows text changes through the event loop, so QTRY keeps polling until it
    // goes.
    QTRY_VERIFY(!form.placementWarning()->isVisibleTo(&form));
    form.CheckBox3->click();
    // With the English tick removed again, an Italian sheet gives no warning either.
    setSheet(form, u"Do   Sol\nparole\n"_s);
    QTRY_VERIFY(!form.placementWarning()->isVisibleTo(&form));
}

void Form1Test::printedSizeIgnoresTheWindowsSize()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Processes pending events so the resizer has rescaled, then takes the smaller of the two
    // scales as the zoom and asks printFont for the size it would print at.
    auto printedPoints = [&form] {
        QCoreApplication::processEvents();
        const double zoom =
            std::min(form.NoBDEResizerPanel1->scaleX(), form.NoBDEResizerPanel1->scaleY());
        return printFont(*form.RxRichEdit1, zoom).pointSizeF();
    };
    // The scaled design size is the reference for both the printed and the on-screen size.
    form.resize(form.NoBDEResizerPanel1->scaledDesignSize());
    const double restored = printedPoints();
    const double restoredScreen = QFontInfo(form.RxRichEdit1->font()).pointSizeF();
    form.resize(form.NoBDEResizerPanel1->scaledDesignSize() * 2);
    // Doubling the window must grow the on-screen font by more than half, which shows the resize
    // did take effect.
    QVERIFY(QFontInfo(form.RxRichEdit1->font()).pointSizeF() > restoredScreen * 1.5);
    // The printed size must stay within 15% of the size it had at the design size.
    QVERIFY(std::abs(printedPoints() - restored) < restored * 0.15);
}

void Form1Test::statusFields_data()
{
    // Columns: sheet text, caret position, then the expected captions of the count, row, column
    // and length fields.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("length");
    QTest::newRow("empty sheet") << "" << 0 << "0 righe"
                                 << "Riga 1"
                                 << "Colonna 1"
                                 << "0 caratteri nella riga";
    QTest::newRow("one line") << "A" << 0 << "1 riga"
                              << "Riga 1"
                              << "Colonna 1"
                              << "1 carattere nella riga";
    // The text ends in a break and the caret sits after it: the count stays "1 riga", yet the
    // caret is reported on row 2 with an empty line.
    QTest::newRow("final break, cursor after it") << "A\n"
                                                  << 2 << "1 riga"
                                                  << "Riga 2"
                                                  << "Colonna 1"
                                                  << "0 caratteri nella riga";
    // Position 12 lies just after the twelfth letter, so the column, counted from 1, is 13.
    QTest::newRow("end of a 12-character line") << "abcdefghijkl\nx" << 12 << "2 righe"
                                                << "Riga 1"
                                                << "Colonna 13"
                                                << "12 caratteri nella riga";
    // Position 2 is the start of the empty middle line: row 2, column 1, no characters.
    QTest::newRow("empty line") << "a\n\nb" << 2 << "3 righe"
                                << "Riga 2"
                                << "Colonna 1"
                                << "0 caratteri nella riga";
}

void Form1Test::statusFields()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    TForm1 form;
    setSheet(form, text);
    form.RxRichEdit1->setCaretPosition(cursor);
    // The fields are read after a key release in the sheet, the event a user's keystroke would end
    // with.
    QTest::keyRelease(form.RxRichEdit1, Qt::Key_Shift);
    QTEST(form.GradButton15->caption(), "count");
    QTEST(form.GradButton5->caption(), "row");
    QTEST(form.GradButton6->caption(), "column");
    QTEST(form.GradButton7->caption(), "length");
}

void Form1Test::editingCommands_data()
{
    // Columns: the object name of the menu action, the lines before it runs and the lines after.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sheet");
    QTest::addColumn<QStringList>("expected");
    // Inverting swaps lines two by two; a last line without a partner is paired with a new empty
    // line, so {"A"} becomes {"", "A"} and {"A", "B", "C"} becomes {"B", "A", "", "C"}.
    QTest::newRow("invert one line")
        << "Invertilerighe1" << QStringList{"A"} << QStringList{"", "A"};
    QTest::newRow("invert even") << "Invertilerighe1" << QStringList{"A", "B", "C", "D"}
                                 << QStringList{"B", "A", "D", "C"};
    QTest::newRow("invert odd") << "Invertilerighe1" << QStringList{"A", "B", "C"}
                                << QStringList{"B", "A", "", "C"};
    QTest::newRow("invert empty") << "Invertilerighe1" << QStringList{} << QStringList{};
    // Only exactly empty lines go, so the lines after them shift one place in the chord and lyric
    // pairing.
    QTest::newRow("delete empty lines shifts pairing")
        << "Eliminalerighevuote1" << QStringList{"Do", "", "Re", "la"}
        << QStringList{"Do", "Re", "la"};
    // A line holding just a space is not empty and stays.
    QTest::newRow("blank line survives")
        << "Eliminalerighevuote1" << QStringList{" ", ""} << QStringList{" "};
    QTest::newRow("all empty becomes empty")
        << "Eliminalerighevuote1" << QStringList{"", ""} << QStringList{};
    // Only one empty line goes from the end: {"A", "", ""} becomes {"A", ""}.
    QTest::newRow("last empty removed once")
        << "Eliminalultimarigasevuota1" << QStringList{"A", "", ""} << QStringList{"A", ""};
    // A last line holding a space is not empty and is kept.
    QTest::newRow("last blank kept")
        << "Eliminalultimarigasevuota1" << QStringList{"A", " "} << QStringList{"A", " "};
    QTest::newRow("clear") << "Pulisci1" << QStringList{"A", "B"} << QStringList{};
}

void Form1Test::editingCommands()
{
    QFETCH(QString, action);
    QFETCH(QStringList, sheet);
    QFETCH(QStringList, expected);
    TForm1 form;
    form.RxRichEdit1->assignLines(sheet);
    // Actions are looked up by object name; a wrong name makes findChild return null.
    form.findChild<QAction *>(action)->trigger();
    QCOMPARE(form.RxRichEdit1->lines(), expected);
}

void Form1Test::clipboardRoundTrip()
{
    TForm1 form;
    const QStringList sheet{"Do", "la la", "Sol", ""};
    form.RxRichEdit1->assignLines(sheet);
    form.Copiainmemoria1->trigger();
    // Copying selects the whole text: the selection is as long as the plain text.
    QCOMPARE(form.RxRichEdit1->selectedText().size(), form.RxRichEdit1->toPlainText().size());
    form.Pulisci1->trigger();
    QCOMPARE(form.RxRichEdit1->lineCount(), 0);
    form.Copiadallamemoria1->trigger();
    // The paste brings back every line exactly, the empty one at the end included.
    QCOMPARE(form.RxRichEdit1->lines(), sheet);

    // Lines at odd indexes are lyric positions: "l1" and the empty line.
    form.RxRichEdit1->assignLines({"c1", "l1", "c2", "", "c3"});
    form.Ricavailtesto1->trigger();
    // Only the lyric lines are copied, each followed by a break: "l1" and the empty line give
    // "l1\n\n".
    QCOMPARE(QApplication::clipboard()->text(), u"l1\n\n"_s);

    // Pasting an empty clipboard leaves an empty sheet with no lines.
    QApplication::clipboard()->clear();
    form.Copiadallamemoria1->trigger();
    QCOMPARE(form.RxRichEdit1->lineCount(), 0);
}

void Form1Test::resizeKeepsAccordiAtTopRight()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The three sizes cover larger, design size and in between.
    for (QSize size : {QSize(1200, 800), QSize(537, 377), QSize(900, 700)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        // The diagram's right edge stays on the window's last pixel column and its top on row 0,
        // at a fixed 154 by 185 whatever the window's size.
        QCOMPARE(form.Accordi->geometry().right(), form.width() - 1);
        QCOMPARE(form.Accordi->y(), 0);
        QCOMPARE(form.Accordi->size(), QSize(154, 185));
        // The command button is 92 wide at the design width of 537 and grows in proportion: at
        // 1200 wide, sx is about 2.235 and the width about 205.6, within 1.5 pixels.
        const double sx = double(form.width()) / 537;
        QVERIFY(qAbs(form.GradButton1->width() - 92 * sx) <= 1.5);
    }
}

// The window takes the screen's size before its first showing. It must still end up maximised,
// its controls and fonts scaled to that size, the step field in the selector's font.
void Form1Test::shownMaximisedFitsItsFinalSize()
{
    // showMaximized is called on a form never shown before, which is the case the comment above
    // describes.
    TForm1 form;
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QVERIFY(form.isMaximized());
    // Both scales are taken against the 537 by 377 design size.
    const double sx = double(form.width()) / 537;
    const double sy = double(form.height()) / 377;
    QVERIFY(qAbs(form.GradButton1->width() - 92 * sx) <= 1.5);
    // The button font is 12 pixels at design size scaled by the smaller of the two scales; for
    // example a 1074 by 754 window gives sx = sy = 2 and 24 pixels.
    QCOMPARE(form.GradButton1->font().pixelSize(), qRound(12 * std::min(sx, sy)));
    QLineEdit *field = form.ComboBox1->lineEdit();
    QCOMPARE(field->font(), form.ComboBox1->font());
    // The caret's x position in the step field, from the input-method query.
    const auto caretX = [field] {
        return field->inputMethodQuery(Qt::ImCursorRectangle).toRectF().x();
    };
    const double start = caretX();
    QTest::keyClicks(field, u"4 toni"_s);
    // The width the typed text takes in the field's own font.
    const double advance = QFontMetricsF(field->font()).horizontalAdvance(u"4 toni"_s);
    // The caret must move by that width within 1 pixel, which holds only if the field lays its
    // text out in the font it reports.
    QVERIFY(qAbs(caretX() - start - advance) <= 1);
    QCOMPARE(form.ComboBox1->currentText(), u"4 toni"_s);
}

void Form1Test::chordPositionsTinted()
{
    TForm1 form;
    // A fixed size wide enough that the typed lines stay shorter than the viewport, so lineColour
    // samples background.
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SheetEditor *sheet = form.RxRichEdit1;
    QVERIFY(sheet->chordLineTint().isValid());
    // The tint must be distinguishable from the plain background, or tintedLines would count every
    // line.
    QVERIFY(sheet->chordLineTint() != sheet->palette().color(QPalette::Base));

    // Clears the sample sheet so only the typed lines are checked.
    form.Pulisci1->trigger();
    sheet->setFocus();
    const QStringList typed{"Do", "la", "Re", "mi", "Fa"};
    // Return goes between the words, never before the first, giving exactly five lines.
    for (int i = 0; i < typed.size(); ++i) {
        if (i > 0)
            QTest::keyClick(sheet, Qt::Key_Return);
        QTest::keyClicks(sheet, typed[i]);
    }
    QCOMPARE(tintedLines(sheet), (QList<int>{0, 2, 4}));
    QCOMPARE(lineColour(sheet, 1), sheet->palette().color(QPalette::Base));

    // Inverting five lines gives six ({"la", "Do", "mi", "Re", "", "Fa"}), and the tint stays on
    // positions 0, 2 and 4 whatever they now hold.
    form.Invertilerighe1->trigger();
    QCOMPARE(sheet->lineCount(), 6);
    QCOMPARE(tintedLines(sheet), (QList<int>{0, 2, 4}));

    sheet->deleteLine(0);
    QCOMPARE(sheet->line(0), u"Do"_s);
    QCOMPARE(tintedLines(sheet), (QList<int>{0, 2, 4}));

    // A chord command keeps the tint where it was.
    form.GradButton1->click();
    QCOMPARE(tintedLines(sheet), (QList<int>{0, 2, 4}));
    // The tint is drawn, never written: the text and the clipboard stay plain.
    QVERIFY(!sheet->toPlainText().contains(QChar::ObjectReplacementCharacter));
    form.Copiainmemoria1->trigger();
    QVERIFY(!QApplication::clipboard()->mimeData()->html().contains(u"background"_s));
}

void Form1Test::tabsInTheWindowAgreeWithTheEngine()
{
    TForm1 form;
    const QString sheet =
        u"RE\t SOL\nper\tte\nDo\tFa\tSol\nperch\u00e9\tsi\nPerch\u00e9\tDo\nla\n"_s;
    setSheet(form, sheet);
    form.GradButton1->click();
    Lines engine = splitLines(sheet.toStdString());
    // The engine's result for one semitone pass up, the same command as GradButton1.
    runPass(engine, ChordOperation::SemitoneUp);
    QCOMPARE(form.RxRichEdit1->toPlainText(), QString::fromStdString(joinLines(engine)));
    // On the chord line the chords rise and the tab comes back as spaces.
    QCOMPARE(form.RxRichEdit1->line(0), u"Re#      Sol#"_s);
    QCOMPARE(form.RxRichEdit1->line(1), u"per\tte"_s);
    QCOMPARE(form.RxRichEdit1->line(4), u"Perch\u00e9\tDo"_s);
}

void Form1Test::commandsUndoInOneStep_data()
{
    QTest::addColumn<QString>("command");
    // Rows cover a single pass, a button that runs two and one that runs four, and three menu
    // commands.
    QTest::newRow("chord command") << "GradButton1";
    QTest::newRow("tone: two passes") << "GradButton19";
    QTest::newRow("english tone: four passes") << "GradButton17";
    QTest::newRow("clear") << "Pulisci1";
    QTest::newRow("delete empty lines") << "Eliminalerighevuote1";
    QTest::newRow("invert") << "Invertilerighe1";
}

void Form1Test::commandsUndoInOneStep()
{
    QFETCH(QString, command);
    TForm1 form;
    // Undo must be disabled on a fresh form, before anything has changed.
    QVERIFY(!form.Annulla->isEnabled());
    // Four lines: a chord line, its lyric, an empty line and a last chord line.
    const QString before = u"Do   Lam\nla la\n\nSol7\n"_s;
    setSheet(form, before);
    // The name is tried as a button first, then as a menu action.
    if (auto *button = form.findChild<GradButton *>(command))
        button->click();
    else
        form.findChild<QAction *>(command)->trigger();
    const QString after = form.RxRichEdit1->toPlainText();
    // Every command in the rows changes this sheet, so there is something to undo.
    QVERIFY(after != before);
    QVERIFY(form.Annulla->isEnabled());
    // A single undo must give back the exact text whatever number of passes the command ran.
    form.Annulla->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), before);
    // The count field follows the undo: the four lines of the sheet before.
    QCOMPARE(form.GradButton15->caption(), u"4 righe"_s);
    form.Ripristina->trigger();
    // Redo restores the text after the command.
    QCOMPARE(form.RxRichEdit1->toPlainText(), after);
}

void Form1Test::typingAndCommandsUndoInOrder()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    setSheet(form, u"Do\nla\n"_s);
    // Five tones through the selector: ten passes, one step.
    form.CheckBox1->click();
    // "5 toni" through the selector is ten passes up, Do to La#, and must be undone in one step.
    pickStep(form, u"5 toni"_s);
    const QString transposed = form.RxRichEdit1->toPlainText();
    QVERIFY(transposed.startsWith(u"La#"_s));

    form.RxRichEdit1->setFocus();
    // The caret goes to the end so the typed letters are added after the sheet.
    form.RxRichEdit1->moveCaretToEnd();
    QTest::keyClicks(form.RxRichEdit1, u"Re"_s);
    const QString typed = form.RxRichEdit1->toPlainText();
    // Three steps now stand in the history: the selector, the typing and this command.
    form.GradButton1->click();

    // Undo goes back in order: first the command, giving the typed text.
    form.Annulla->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), typed);
    // Ctrl+Z in the sheet undoes the typing as one step.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), transposed);
    // Then the whole selector step at once, back to the sheet as first set.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), u"Do\nla\n"_s);
    QCOMPARE(form.GradButton15->caption(), u"2 righe"_s);
    // Both Ctrl+Shift+Z and Ctrl+Y redo, one step each.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), transposed);
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), typed);
}

void Form1Test::keyboardAndAccessibleNames()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Every command button's accessible name is its caption.
    for (GradButton *b : form.findChildren<GradButton *>())
        QCOMPARE(b->accessibleName(), b->caption());
    // The count field's name follows its caption, here that of the seven-line sample sheet.
    QCOMPARE(form.GradButton15->accessibleName(), u"7 righe"_s);

    // Tab walks the commands in reading order; Space and Enter press the focused one.
    form.GradButton1->setFocus();
    // Tab from the first command moves to GradButton12, the semitone-down button.
    QTest::keyClick(&form, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.GradButton12);
    setSheet(form, u"Do\nla\n"_s);
    // Space presses the focused button: Do down a semitone is Si.
    QTest::keyClick(form.GradButton12, Qt::Key_Space);
    QCOMPARE(form.RxRichEdit1->line(0), u"Si"_s);
    // Enter presses it again: Si down a semitone is La#.
    QTest::keyClick(form.GradButton12, Qt::Key_Return);
    QTRY_COMPARE(form.RxRichEdit1->line(0), u"La#"_s.leftJustified(3));

    // The step selector is named by a label, not by the item it shows: on Linux a combo box's
    // accessible name is its value.
    QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(form.ComboBox1);
    // The selector must have exactly one labelling relation.
    const auto labels = selector->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->text(QAccessible::Name), u"Trasporta di"_s);
    // Changing the field's text must not change the label's name.
    form.ComboBox1->setEditText(u"3 toni"_s);
    QCOMPARE(labels.front().first->text(QAccessible::Name), u"Trasporta di"_s);
    // The line edit inside the selector carries the same name, for screen readers that reach the
    // field itself.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(form.ComboBox1->lineEdit())->text(QAccessible::Name),
        u"Trasporta di"_s);
    // The label widget behind the relation.
    auto *label = qobject_cast<QWidget *>(labels.front().first->object());
    QVERIFY(label->isVisible());
    // Qt counts the label visible, yet the topmost child of Altri at its centre point is another
    // widget.
    QVERIFY(form.Altri->childAt(label->geometry().center()) != label);
    // Tab types a tab in the sheet; its description says how to leave it.
    QVERIFY(form.RxRichEdit1->accessibleDescription().contains(u"Ctrl+Tab"_s));
}

void Form1Test::screenReaderRolesAndMenuKey()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The five caption fields must read as static text, named by their caption and offering no
    // action.
    for (GradButton *field : {form.GradButton15, form.GradButton8, form.GradButton5,
                              form.GradButton6, form.GradButton7}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(a->role(), QAccessible::StaticText);
        QCOMPARE(a->text(QAccessible::Name), field->caption());
        QVERIFY(!a->actionInterface() || a->actionInterface()->actionNames().isEmpty());
    }
    // The command buttons stay buttons for screen readers.
    QCOMPARE(QAccessible::queryAccessibleInterface(form.GradButton1)->role(), QAccessible::Button);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.CheckBox1)->text(QAccessible::Name),
             u"Trasporta in su (+)"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.CheckBox2)->text(QAccessible::Name),
             u"Trasporta in giù (-)"_s);

    // Shift+F10 opens the menu wherever the focus is, and is not F10's "Font -".
    const int size = form.RxRichEdit1->pointSize();
    // Three targets of different kinds: the sheet, a check box and a command button.
    for (QWidget *target :
         {static_cast<QWidget *>(form.RxRichEdit1), static_cast<QWidget *>(form.CheckBox1),
          static_cast<QWidget *>(form.GradButton1)}) {
        form.activateWindow();
        target->setFocus();
        // Focus must really be on the target before the key is sent.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
        // The failure message names the target on which the menu did not open.
        QTRY_VERIFY2(form.PopupMenu1->isVisible(), qPrintable(target->objectName()));
        form.PopupMenu1->close();
    }
    QCOMPARE(form.RxRichEdit1->pointSize(), size);
}

namespace {

// The caption's colour against what is right behind it, at each pixel mostly covered by the
// caption: the button drawn once with its caption, once with the caption's ink left out.
double gradCaptionContrast(GradButton *button)
{
    // The caption's own colour, put back after the second grab.
    const QColor ink = button->captionColor();
    const QImage with = button->grab().toImage();
    // A transparent caption leaves the button's face drawn exactly as it is behind the letters.
    button->setCaptionColor(Qt::transparent);
    const QImage behind = button->grab().toImage();
    button->setCaptionColor(ink);
    // Starts high so the first inked pixel sets the result.
    double worst = 100;
    int inked = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QColor shown = with.pixelColor(x, y);
            const QColor back = behind.pixelColor(x, y);
            // How far the shown pixel is from the ink in luminance.
            const double toInk = std::abs(luminance(shown) - luminance(ink));
            // A pixel counts as inked only when the caption changed it and it is nearer the ink
            // than the background in luminance; anti-aliased edges closer to the background are
            // skipped.
            if (shown == back || toInk >= std::abs(luminance(shown) - luminance(back)))
                continue;
            ++inked;
            worst = std::min(worst, contrast(ink, back));
        }
    }
    // A button with no inked pixel returns 0, so the caller's check at 4.5 fails.
    return inked > 0 ? worst : 0;
}

// A label's text against its background: the strongest ink in its text area, as a reader's eye
// finds the letters.
double labelContrast(QWidget *widget, QRect textArea)
{
    const QImage image = widget->grab().toImage();
    // The background is sampled at the right end of the text area, halfway down, where letters are
    // assumed not to reach.
    const QColor back = image.pixelColor(textArea.right(), textArea.center().y());
    double best = 1;
    // The maximum over every pixel of the area, so the darkest letter pixels set the result.
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), back));
    return best;
}

} // namespace

void Form1Test::captionsReadableInBothPalettes_data()
{
    // One run with the style's standard light palette, one with a hand-built dark one.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light desktop: white captions on light faces") << false;
    QTest::newRow("dark desktop: white labels on the fixed peach") << true;
}

void Form1Test::captionsReadableInBothPalettes()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    // The dark palette turns window, button and base grey, and their text white.
    if (dark) {
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, QColor(40, 40, 40));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, Qt::white);
    } else {
        palette = QApplication::style()->standardPalette();
    }
    QApplication::setPalette(palette);
    // The scope guard puts the application palette back even when a check fails and the slot
    // returns early.
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Every field shows something, and the warning too.
    form.RxRichEdit1->setCaretPosition(3);
    form.RxRichEdit1Change();
    form.Button3Click();
    form.placementWarning()->setCaption(u"Riga fuori posto"_s);
    form.placementWarning()->show();

    // Hidden buttons and empty captions are skipped: there is no ink to measure on them.
    for (GradButton *b : form.findChildren<GradButton *>()) {
        if (!b->isVisible() || b->caption().isEmpty())
            continue;
        const double ratio = gradCaptionContrast(b);
        // 4.5 to 1 is the contrast the captions must reach.
        QVERIFY2(ratio >= 4.5, qPrintable(b->objectName() + u" "_s + QString::number(ratio)));
    }
    for (QCheckBox *box : {form.CheckBox1, form.CheckBox2, form.CheckBox3}) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The style's rectangle for the check box's text, clipped to the box's own rectangle
        // before sampling.
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const double ratio = labelContrast(box, text.intersected(box->rect()));
        QVERIFY2(ratio >= 4.5, qPrintable(box->objectName() + u" "_s + QString::number(ratio)));
    }
    for (QLabel *label : {form.Label1, form.Label2}) {
        // The labels are measured over their whole rectangle.
        const double ratio = labelContrast(label, label->rect());
        QVERIFY2(ratio >= 4.5, qPrintable(label->objectName() + u" "_s + QString::number(ratio)));
    }
    // Every control painting a fixed colour of its own writes on it in a readable one.
    const QStringList faults = unreadableFixedBackgrounds(&form);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s)));
    // The chord list keeps its own white, and so its own text colour.
    auto *list = form.Accordi->findChild<QComboBox *>();
    QVERIFY(list);
    QVERIFY(contrast(list->palette().color(QPalette::Text),
                     list->palette().color(QPalette::Base)) >= 4.5);
}

// Run by the form1_font_dpi test: a desktop at 120 DPI whose scale factor is rounded to 1, so
// Qt leaves the growing to the program and everything should be a quarter larger.
void Form1Test::arrowsAndFocusMarksStandOut_data()
{
    // One run with the application palette as it is and one with darkPalette().
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

// The step selector's and the chord field's drop-down arrows and focus marks, at 3:1 at least.
void Form1Test::arrowsAndFocusMarksStandOut()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    // The dark palette is set before the form is built, so the window starts in it.
    if (dark)
        QApplication::setPalette(darkPalette());
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    TForm1 form;
    form.show();
    form.activateWindow();
    // Waits for activation, since keyboard focus reaches a widget only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The chord field inside the diagram, checked alongside the step selector.
    auto *chordField = form.Accordi->findChild<QComboBox *>();
    for (QComboBox *field : {form.ComboBox1, chordField}) {
        const double arrow = arrowContrast(field);
        // 3 to 1 is the least contrast the arrow and the focus mark must reach.
        QVERIFY2(arrow >= 3, qPrintable(u"%1 arrow %2:1"_s.arg(field->objectName()).arg(arrow)));
        const double mark = focusMarkContrast(field, form.GradButton1);
        QVERIFY2(mark >= 3, qPrintable(u"%1 focus mark %2:1"_s.arg(field->objectName()).arg(mark)));
    }
}

void Form1Test::captionsAndSheetFollowTheDesktopFontDpi()
{
    TForm1 form;
    // The logical DPI against 96 gives the growth; at 120 DPI it is 1.25.
    const double scale = form.logicalDpiY() / 96.0;
    // At 96 DPI there is nothing to grow, so the test is skipped.
    if (qFuzzyCompare(scale, 1.0))
        QSKIP("needs a logical DPI other than 96 (QT_FONT_DPI)");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window grows with the DPI: at 1.25 the 537 by 377 design size becomes 671 by 471.
    QCOMPARE(form.size(), (QSizeF(537, 377) * scale).toSize());
    // Returns an empty string when the widget's font is within 1 pixel of the design size times
    // the scale, or else its name and actual size for the failure message.
    auto grown = [&](QWidget *w, int designPixels) {
        const int pixels = QFontInfo(w->font()).pixelSize();
        return std::abs(pixels - designPixels * scale) <= 1
                   ? QString()
                   : w->objectName() + u" "_s + QString::number(pixels);
    };
    // Design pixel sizes per widget: at 1.25, 12 pixels must become 15, 13 about 16 and 10 about
    // 12 or 13.
    for (auto [widget, pixels] : {std::pair<QWidget *, int>{form.GradButton1, 12},
                                  {form.GradButton4, 12},
                                  {form.GradButton15, 13},
                                  {form.Label1, 12},
                                  {form.CheckBox3, 10},
                                  // Nine points at 96 DPI.
                                  {form.RxRichEdit1, 12}})
        QVERIFY2(grown(widget, pixels).isEmpty(), qPrintable(grown(widget, pixels)));
    // The user's size is still the one the font commands show.
    QCOMPARE(form.RxRichEdit1->pointSize(), 9);
}

void Form1Test::catalogueCopyRefreshesTheCursorFields()
{
    QTemporaryDir dir;
    // A 40-character line, longer than the 38 characters under the caret.
    const QByteArray longLine(40, 'x');
    // A catalogue record with code C045 whose text is the long line and a lyric.
    const Record song{"Lodate Dio", "Coro", "C045", 0, 0, 0, 0, "", "011", longLine + "\nla\n"};
    // The record is written as crd.txt in a temporary folder, which the catalogue window is then
    // pointed at.
    QVERIFY(writeFile(dir.path(), u"crd.txt"_s, recordBytes(song)));
    TForm1 form;
    // The catalogue window is given the sheet editor it copies into.
    TForm4 catalogue(form.RxRichEdit1);
    catalogue.setProgramFolder(dir.path());
    form.setCatalogueWindow(&catalogue);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The caret on the fifth line, 38 characters long, where the copy puts a 40-character line.
    setSheet(form, u"a\nb\nc\nd\n"_s + QString(38, u'y'));
    form.RxRichEdit1->moveCaretToEnd();
    // Refreshes the cursor fields before the copy, so the 38 is known to be read from the old
    // line.
    form.Button3Click();
    QCOMPARE(form.GradButton7->caption(), u"38 caratteri nella riga"_s);

    // The single shot runs once the modal catalogue window opened below has its event loop
    // running: it types the code, runs its change handler and clicks the copy button.
    QTimer::singleShot(0, &catalogue, [&catalogue] {
        catalogue.Codice_Canto->setEditText(u"C045"_s);
        catalogue.Codice_CantoChange();
        QTest::mouseClick(catalogue.Copia, Qt::LeftButton);
    });
    // Rejects the catalogue after five seconds so the test cannot hang if the copy does not close
    // it.
    QTimer::singleShot(5000, &catalogue, &QDialog::reject);
    // Opens the catalogue and returns only after it has closed.
    form.GradButton4Click();
    QCOMPARE(form.RxRichEdit1->line(4), QString::fromLatin1(longLine));
    QCOMPARE(form.GradButton15->caption(), u"6 righe"_s);
    QCOMPARE(form.GradButton5->caption(), u"Riga 5"_s);
    QCOMPARE(form.GradButton6->caption(), u"Colonna 39"_s);
    QCOMPARE(form.GradButton7->caption(), u"40 caratteri nella riga"_s);
    // The song before had no chord under the caret: none stays drawn.
    QTRY_COMPARE(form.Accordi->chordIndex(), -1);
}

void Form1Test::hiddenControlsOutOfTheAccessibilityTree()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSet<QObject *> exposed;
    // Recursively gathers the object behind every accessible node under the given one.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        exposed.insert(node->object());
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface *child = node->child(i))
                walk(child);
    };
    // The walk starts at the form's own accessible interface.
    walk(QAccessible::queryAccessibleInterface(&form));
    // The walk reaches the controls on show.
    for (QWidget *shown :
         {static_cast<QWidget *>(form.RxRichEdit1), static_cast<QWidget *>(form.GradButton1),
          static_cast<QWidget *>(form.ComboBox1)})
        QVERIFY2(exposed.contains(shown), qPrintable(shown->objectName()));
    // Helper buttons and extra editors that must not appear in the accessibility tree.
    const QList<QWidget *> hidden{form.Button1, form.Button2,     form.Button3,
                                  form.Button4, form.Button5,     form.Button6,
                                  form.Button7, form.RxRichEdit2, form.RxRichEdit3};
    for (QWidget *control : hidden) {
        QVERIFY2(!exposed.contains(control), qPrintable(control->objectName()));
        QVERIFY(!control->isVisible());
        // Still the window's own, found by name and gone with it.
        QCOMPARE(form.findChild<QWidget *>(control->objectName()), control);
    }
    // Nor does the application list them as a window of their own.
    walk(QAccessible::queryAccessibleInterface(qApp));
    for (QWidget *control : hidden)
        QVERIFY2(!exposed.contains(control), qPrintable(control->objectName()));
    // And they still do their work: the hidden button refreshes the cursor fields.
    form.RxRichEdit1->setCaretPosition(2);
    form.Button3->click();
    QCOMPARE(form.GradButton6->caption(), u"Colonna 3"_s);
}

void Form1Test::shortcutInTheSheetRefreshesCursorFields()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.RxRichEdit1->setFocus();
    // The caret goes to the end of the sample sheet; as in statusFields' row with a final break,
    // it is then reported one row past the seven counted lines.
    form.RxRichEdit1->moveCaretToEnd();
    // A key release in the sheet refreshes the cursor fields.
    QTest::keyRelease(form.RxRichEdit1, Qt::Key_End);
    QCOMPARE(form.GradButton5->caption(), u"Riga 8"_s);
    // F5 clears the sheet; its release in the sheet brings the cursor fields along.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F5);
    QCOMPARE(form.RxRichEdit1->lineCount(), 0);
    QCOMPARE(form.GradButton15->caption(), u"0 righe"_s);
    QCOMPARE(form.GradButton5->caption(), u"Riga 1"_s);
    QCOMPARE(form.GradButton7->caption(), u"0 caratteri nella riga"_s);
    const int size = form.RxRichEdit1->pointSize();
    // F9 is "Font +" and F10 "Font -", one point each.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F9);
    QCOMPARE(form.RxRichEdit1->pointSize(), size + 1);
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F10);
    QCOMPARE(form.RxRichEdit1->pointSize(), size);
}

void Form1Test::alignItemBesideUndo()
{
    TForm1 form;
    // The full menu: the first twelve checked in popupMenu, then the separator and the commands
    // asserted below.
    const QList<QAction *> actions = form.PopupMenu1->actions();
    // "Stampa..." follows the printing items; the key's two lists follow the history, the file
    // commands and "Canzoniere..." come last (files_test.cpp).
    QCOMPARE(actions.size(), 25);
    QVERIFY(actions[12]->isSeparator());
    // Index 13 is the align command, checked by identity with the form's own action.
    QCOMPARE(actions[13], form.alignAction());
    QCOMPARE(actions[13]->text(), u"Allinea accordi e testo"_s);
    QCOMPARE(actions[13]->shortcut(), QKeySequence(Qt::Key_F6));
    QCOMPARE(actions[14], form.Annulla);
    QCOMPARE(actions[15], form.Ripristina);
    // Indexes 16 and 17 hold the key panel's two submenus.
    QCOMPARE(actions[16]->menu(), form.keyPanel()->keyMenu());
    QCOMPARE(actions[17]->menu(), form.keyPanel()->capoMenu());
}

void Form1Test::placementWarningFollowsTheSheet_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("warning"); // empty: none shown
    // Chord and lyric lines in pairs: no warning.
    QTest::newRow("pairs") << u"Do   Sol\nAndate per le strade\n"_s << QString();
    QTest::newRow("title first") << u"Bella ciao\nDo   Sol\nStamattina\n"_s
                                 << u"Testo al posto degli accordi alla riga 1: F6 per allineare"_s;
    QTest::newRow("chords after a blank line")
        << u"Do   Sol\nAndate\n\nRe   La\nper le strade\n"_s
        << u"Accordi fuori posto alla riga 4: F6 per allineare"_s;
    // Chords written in brackets inside the lyric.
    QTest::newRow("brackets") << u"\n[Re]Andate per le [Sol]strade\n"_s
                              << u"Accordi tra parentesi alla riga 2: F6 per allineare"_s;
    // A lyric that reads like notes, under a chord line, is still a lyric: no warning.
    QTest::newRow("notes sung under chords") << u"Do      Sol\nLa la la\n"_s << QString();
}

void Form1Test::placementWarningFollowsTheSheet()
{
    QFETCH(QString, sheet);
    QFETCH(QString, warning);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A fresh form with the sample sheet shows no warning.
    QVERIFY(form.placementWarning()->isHidden());
    // The sheet's height before any warning takes room.
    const int fullHeight = form.RxRichEdit1->height();
    setSheet(form, sheet);
    // The warning follows the text through the event loop, so QTRY waits for it to appear or stay
    // hidden.
    QTRY_COMPARE(form.placementWarning()->isHidden(), warning.isEmpty());
    if (warning.isEmpty())
        return;
    QCOMPARE(form.placementWarning()->caption(), warning);
    // The sheet makes room for the warning instead of hiding lines under it.
    QVERIFY(form.RxRichEdit1->height() < fullHeight);
    QVERIFY(form.RxRichEdit1->geometry().bottom() < form.placementWarning()->geometry().top());

    // Edits move the warning along; once aligned it goes and the sheet gets its room back.
    form.RxRichEdit1->setFocus();
    // A Return at the very start pushes every line down one.
    form.RxRichEdit1->setCaretPosition(0);
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Return);
    // The warning is still shown and still names a line.
    QTRY_VERIFY(form.placementWarning()->caption().contains(u"alla riga"_s));
    // F6 aligns the sheet; the warning then goes and the sheet gets back its full height.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F6);
    QTRY_VERIFY(form.placementWarning()->isHidden());
    QCOMPARE(form.RxRichEdit1->height(), fullHeight);
}

// A chord line with a typo stays a chord line: its chords move, and the field names the typo.
void Form1Test::mistypedChordNamedInTheWarning()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    setSheet(form, u"Do   Sol\nAndate\nSOL RE LA RE SOI- MI- LA\nlode a te\n"_s);
    const QString warning = u"Accordo non riconosciuto alla riga 3: SOI-"_s;
    // The typo is named in the warning with its line number.
    QTRY_COMPARE(form.placementWarning()->caption(), warning);
    QVERIFY(form.placementWarning()->isVisible());
    form.GradButton1->click();
    // Upper-case chords come back in the sheet's usual spelling: SOL to Sol#, RE to Re#, MI- to
    // Fam; the typo stays as written.
    QCOMPARE(form.RxRichEdit1->line(2), u"Sol# Re# La# Re# SOI- Fam La#"_s);
    QCOMPARE(form.RxRichEdit1->line(3), u"lode a te"_s);
    // The typo is still named after the command.
    QTRY_COMPARE(form.placementWarning()->caption(), warning);
    // A line out of place comes first; a sheet without either shows nothing.
    setSheet(form, u"Titolo\nSOL RE SOI- LA7\nlode\n"_s);
    QTRY_COMPARE(form.placementWarning()->caption(),
                 u"Testo al posto degli accordi alla riga 1: F6 per allineare"_s);
    // With the typo corrected, no warning is shown.
    setSheet(form, u"SOL RE SOL- LA7\nlode\n"_s);
    QTRY_VERIFY(form.placementWarning()->isHidden());
}

void Form1Test::pastedCarolAlignedTransposedAndUndone()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // As a web page gives it: a title, an empty line after every line, an intro of chords.
    const QString pasted = u"Tu scendi dalle stelle\n\n"
                           "Intro: Re   La   Re\n\n"
                           "Re                             La\n\n"
                           "Tu scendi dalle stelle, o Re del cielo,\n\n"
                           "               Sol     La        Re\n\n"
                           "e vieni in una grotta al freddo, al gelo.\n"_s;
    // Every line is followed by an empty one, so chord lines fall on odd indexes, lyric positions.
    QApplication::clipboard()->setText(pasted);
    form.RxRichEdit1->setFocus();
    // F2 pastes from the clipboard, replacing the sheet.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F2);
    QCOMPARE(form.RxRichEdit1->toPlainText(), pasted);
    QTRY_COMPARE(form.placementWarning()->caption(),
                 u"Testo al posto degli accordi alla riga 1: F6 per allineare"_s);
    QVERIFY(form.placementWarning()->isVisible());

    // F6 aligns: an empty line goes before the title so it lands in a lyric position, and the
    // empty lines between chords and lyrics go, leaving the 8 lines below.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_F6);
    const QStringList aligned{u""_s,
                              u"Tu scendi dalle stelle"_s,
                              u"Intro: Re   La   Re"_s,
                              u""_s,
                              u"Re                             La"_s,
                              u"Tu scendi dalle stelle, o Re del cielo,"_s,
                              u"               Sol     La        Re"_s,
                              u"e vieni in una grotta al freddo, al gelo."_s};
    QCOMPARE(form.RxRichEdit1->lines(), aligned);
    QCOMPARE(form.GradButton15->caption(), u"8 righe"_s);
    QTRY_VERIFY(form.placementWarning()->isHidden());

    // A tone up: Re to Mi, La to Si, Sol to La.
    form.GradButton19->click();
    const QStringList raised = form.RxRichEdit1->lines();
    // Every chord stays over its syllable.
    QCOMPARE(raised[2], u"Intro: Mi   Si   Mi"_s);
    QCOMPARE(raised[4], u"Mi                             Si"_s);
    // "Sol" is wider than "La", so the line is padded and "Si" and "Mi" keep the columns "La" and
    // "Re" stood at.
    QCOMPARE(raised[6], u"               La      Si        Mi"_s);
    // The lyric lines at indexes 1, 5 and 7 are left as aligned.
    for (int i : {1, 5, 7})
        QCOMPARE(raised[i], aligned[i]);
    QTRY_VERIFY(form.placementWarning()->isHidden());

    // The first Ctrl+Z takes back the tone, the second the alignment.
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->lines(), aligned);
    QTest::keyClick(form.RxRichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), pasted);
    // With the pasted text back, the warning is back.
    QTRY_VERIFY(form.placementWarning()->isVisible());
}

void Form1Test::alignOnAFittingSheetIsNoStep()
{
    TForm1 form;
    // The sample sheet already fits, so aligning it changes nothing and adds no undo step.
    form.alignAction()->trigger();
    QVERIFY(!form.Annulla->isEnabled());
    QCOMPARE(form.RxRichEdit1->lineCount(), 7);
    // A click on the warning aligns as F6 does.
    setSheet(form, u"Titolo\nDo  Sol\nAndate\n"_s);
    // Refreshes the warning at once instead of waiting for the event loop as the QTRY checks do.
    form.updatePlacementWarning();
    form.placementWarning()->click();
    QCOMPARE(form.RxRichEdit1->lines(),
             (QStringList{u""_s, u"Titolo"_s, u"Do  Sol"_s, u"Andate"_s}));
}

// How a row browses the step selector: the wheel, the arrow keys or the page keys.
enum class Browse { Wheel, ArrowKeys, PageKeys };

void Form1Test::selectorBrowsingRunsNoStep_data()
{
    QTest::addColumn<Browse>("browse");
    QTest::newRow("a wheel notch over the unfocused selector") << Browse::Wheel;
    QTest::newRow("arrow keys in the focused selector") << Browse::ArrowKeys;
    QTest::newRow("page keys in the focused selector") << Browse::PageKeys;
}

void Form1Test::selectorBrowsingRunsNoStep()
{
    QFETCH(Browse, browse);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    setSheet(form, u"Re Mi\nla la\n"_s);
    // A direction is ticked, so any item that became a choice would run a step.
    form.CheckBox1->click();
    // Focus is on the sheet, so the wheel row reaches the selector without focus.
    form.RxRichEdit1->setFocus();
    // Three wheel notches of 120 each, down, down and up, sent at the selector's centre.
    const auto wheel = [](QWidget *target) {
        const QPointF at = QRectF(target->rect()).center();
        for (int delta : {-120, -120, 120}) {
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        }
    };
    // Focuses the selector, then presses the down key twice and the up key once.
    const auto keys = [&form](Qt::Key down, Qt::Key up) {
        form.ComboBox1->setFocus();
        for (Qt::Key key : {down, down, up})
            QTest::keyClick(form.ComboBox1, key);
    };
    switch (browse) {
    case Browse::Wheel:
        wheel(form.ComboBox1);
        break;
    case Browse::ArrowKeys:
        keys(Qt::Key_Down, Qt::Key_Up);
        break;
    case Browse::PageKeys:
        keys(Qt::Key_PageDown, Qt::Key_PageUp);
        break;
    }
    // The sheet is as set and no undo step exists: browsing ran nothing.
    QCOMPARE(form.RxRichEdit1->lines(), (QStringList{u"Re Mi"_s, u"la la"_s}));
    QVERIFY(!form.Annulla->isEnabled());
}

void Form1Test::selectorChoiceRunsOneStep()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString sheet = u"Re Mi\nla la\n"_s;
    setSheet(form, sheet);
    form.CheckBox1->click();
    // Browsing to an item and then picking it from the list: one step.
    form.ComboBox1->setFocus();
    // Browsing to an item before picking must not run a step of its own.
    QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    pickStep(form, u"3 toni"_s);
    // "3 toni" is six semitones up, once.
    const QString sixUp = engineSteps(sheet, Direction::Up, 6);
    QCOMPARE(form.RxRichEdit1->toPlainText(), sixUp);
    // A whole item typed runs once, on Enter; leaving the field does not run it again.
    form.CheckBox1->click();
    form.CheckBox1->click();
    form.ComboBox1->setFocus();
    QTest::keyClicks(form.ComboBox1->lineEdit(), u"2 semitoni"_s);
    QCOMPARE(form.RxRichEdit1->toPlainText(), sixUp);
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_Return);
    // "2 semitoni" adds two more passes on top of the six.
    const QString eightUp = engineSteps(sixUp, Direction::Up, 2);
    QCOMPARE(form.RxRichEdit1->toPlainText(), eightUp);
    // Moving focus away from the field must not run the step a second time.
    form.RxRichEdit1->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(form.RxRichEdit1->toPlainText(), eightUp);
}

void Form1Test::undoFromEveryControl_data()
{
    QTest::addColumn<QString>("control");
    // The selector, the diagram's chord list and a check box: places where Ctrl+Z could be taken
    // by the control itself.
    QTest::newRow("step selector") << u"ComboBox1"_s;
    QTest::newRow("chord diagram list") << u"Accordi"_s;
    QTest::newRow("a check box") << u"CheckBox3"_s;
}

void Form1Test::undoFromEveryControl()
{
    QFETCH(QString, control);
    TForm1 form;
    form.show();
    // The window must be active for the key shortcuts to reach it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    setSheet(form, u"Do\nla\n"_s);
    form.CheckBox1->click();
    // "2 toni" is one undoable step of four passes.
    pickStep(form, u"2 toni"_s);
    const QString raised = form.RxRichEdit1->toPlainText();
    QVERIFY(raised != u"Do\nla\n"_s);

    QWidget *target = form.findChild<QWidget *>(control);
    // For the diagram the key goes to its editable chord list, after "Re" is typed in it so the
    // field has text an undo of its own could change.
    if (auto *diagram = qobject_cast<TAgreementsIta2 *>(target)) {
        auto *list = diagram->findChild<QComboBox *>();
        QVERIFY(list && list->isEditable());
        target = list;
        QTest::keyClicks(list->lineEdit(), u"Re"_s);
    }
    target->setFocus();
    // Focus may sit on the control or on a child of it, such as a combo box's line edit.
    QVERIFY(QApplication::focusWidget() == target ||
            target->isAncestorOf(QApplication::focusWidget()));
    auto *field = target->findChild<QLineEdit *>();
    const QString fieldText = field ? field->text() : QString();
    // Ctrl+Z in the control undoes the sheet's step, not the field's typing.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), u"Do\nla\n"_s);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), raised);
    // Ctrl+Shift+Z with nothing left to redo leaves the sheet as it is.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.RxRichEdit1->toPlainText(), raised);
    // The field's own text is left as it was, and no step ran from it.
    if (field)
        QCOMPARE(field->text(), fieldText);
}

void Form1Test::commandButtonGivesTheFocusBack()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    setSheet(form, u"La#m\nla la\n"_s);
    form.RxRichEdit1->setFocus();
    // Position 8 is 3 into "la la", just after the space.
    form.RxRichEdit1->setCaretPosition(8);
    QTest::mouseClick(form.GradButton1, Qt::LeftButton);
    // La#m up a semitone is Sim, one character shorter.
    QCOMPARE(form.RxRichEdit1->line(0), u"Sim"_s);
    QCOMPARE(QApplication::focusWidget(), form.RxRichEdit1);
    // The caret stays between the two words of the lyric line.
    QCOMPARE(form.RxRichEdit1->caretPosition() - form.RxRichEdit1->lineStartPosition(1), 3);
    // Space now types in the sheet instead of pressing the button again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(form.RxRichEdit1->line(0), u"Sim"_s);
    // The space typed at the caret gives two spaces between the words.
    QCOMPARE(form.RxRichEdit1->line(1), u"la  la"_s);

    // A button reached with Tab gives the focus back too once it has run.
    form.GradButton12->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.GradButton12, Qt::Key_Space);
    // Sim down a semitone is La#m again.
    QCOMPARE(form.RxRichEdit1->line(0), u"La#m"_s);
    QCOMPARE(QApplication::focusWidget(), form.RxRichEdit1);
}

void Form1Test::restoreFromMaximisedGivesTheDesignSize()
{
    TForm1 form;
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.isMaximized());
    // The screen's usable area, within which the restored frame must lie.
    const QRect available = form.screen()->availableGeometry();
    // Maximised, the window is wider than its 537 design width.
    QVERIFY(form.width() > 537);
    form.showNormal();
    // As an X11 window manager does: back to the size the window was first mapped at.
    form.resize(available.size());
    // The window must come back to its 537 by 377 design size.
    QTRY_COMPARE(form.size(), QSize(537, 377));
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    QCOMPARE(form.Accordi->geometry().right(), form.width() - 1);
}

void Form1Test::diagramCoversNothing_data()
{
    QTest::addColumn<QSize>("size");
    // Window sizes from a small screen up to a large one, with the 1 by 1 row asking for a size
    // smaller than any the window allows.
    QTest::newRow("1024x600 screen") << QSize(1024, 530);
    QTest::newRow("1366x768 at scale factor 2") << QSize(683, 330);
    QTest::newRow("design size") << QSize(537, 377);
    QTest::newRow("smallest the window allows") << QSize(1, 1);
    QTest::newRow("narrow and tall") << QSize(300, 700);
    QTest::newRow("large screen") << QSize(1920, 1000);
}

void Form1Test::diagramCoversNothing()
{
    QFETCH(QSize, size);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(size);
    QCoreApplication::processEvents();
    const QRect diagram = form.Accordi->geometry();
    // Whatever the size, the diagram sits at the top right and stays at least 40 pixels wide.
    QCOMPARE(diagram.right(), form.width() - 1);
    QCOMPARE(diagram.top(), 0);
    QVERIFY(diagram.width() >= 40);
    // Every visible control of the resizer panel must lie outside the diagram.
    for (QWidget *control : form.NoBDEResizerPanel1->findChildren<QWidget *>()) {
        // Popups that are windows of their own and the selector's own children are skipped.
        if (!control->isVisible() || control->window() != &form ||
            control->parentWidget() == form.ComboBox1)
            continue;
        // Each control's rectangle in the form's coordinates, to compare with the diagram's
        // geometry.
        const QRect r(control->mapTo(&form, QPoint()), control->size());
        QVERIFY2(!diagram.intersects(r), qPrintable(control->objectName() + u" is covered"_s));
    }
    // At or above the design size the diagram keeps its full 154 by 185.
    if (size.height() >= 377 && size.width() >= 537)
        QCOMPARE(form.Accordi->size(), QSize(154, 185));
}

void Form1Test::selectorRightClickOpensTheWindowMenu()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both the line edit inside the selector and the selector itself.
    for (QWidget *target : {static_cast<QWidget *>(form.ComboBox1->lineEdit()),
                            static_cast<QWidget *>(form.ComboBox1)}) {
        const QPoint at = target->rect().center();
        // A mouse context-menu event as a right click produces, sent straight to the target.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        // Any menu popup then active must be the window's own, not the line edit's standard menu.
        QVERIFY(!qobject_cast<QMenu *>(QApplication::activePopupWidget()) ||
                QApplication::activePopupWidget() == form.PopupMenu1);
        form.PopupMenu1->close();
    }
}

void Form1Test::qtMenusInItalian()
{
    // Fails with the reason when the Italian translations cannot be installed.
    QVERIFY2(installItalianQtTranslations(),
             "Qt's Italian translations are missing (scripts/setup installs them)");
    QLineEdit field;
    // QLineEdit's standard context menu, built from Qt's own translated texts.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << action->text();
    // The first item is undo, which in Italian reads "Ann&ulla".
    QVERIFY2(captions.first().startsWith(u"Ann&ulla"_s), qPrintable(captions.join(u", "_s)));
}

void Form1Test::printDialogShowsThePages()
{
    TForm1 form;
    setSheet(form, u"Do\tSol\nla la\n"_s);
    // Ctrl+P opens the print dialog.
    QCOMPARE(form.printDialogAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Stays -1 if the dialog never appears, so the page check below fails.
    int pages = -1;
    QString title;
    // The single shot runs inside the modal dialog's event loop: it reads the title and page
    // count, then closes the dialog.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
            pages = preview->pageCount();
        dialog->reject();
    });
    // Returns once the dialog has been closed.
    form.printDialogAction()->trigger();
    QCOMPARE(title, u"Stampa del testo"_s);
    // Two short lines fit on one page.
    QCOMPARE(pages, 1);
}

void Form1Test::caretOnAChordShowsItsDiagram()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.RxRichEdit1->assignText(u"Re-       Sol7\nLa sera scende\n"_s);
    auto *list = form.Accordi->findChild<QComboBox *>();
    // Caret positions and the chord the list must show after each.
    const struct {
        int position;
        QString shown;
    } steps[] = {
        {1, u"REm"_s},   // in the chord line's first chord
        {12, u"SOL7"_s}, // on the second
        {6, u"SOL7"_s},  // blanks between chords leave the diagram
        {16, u"SOL7"_s}, // a lyric that reads "La" is no chord
    };
    for (const auto &step : steps) {
        form.RxRichEdit1->setCaretPosition(step.position);
        // A key release in the sheet moves the diagram to the chord at the caret.
        QTest::keyRelease(form.RxRichEdit1, Qt::Key_Right);
        QCOMPARE(list->currentText(), step.shown);
        // The diagram draws the fingering found for the chord the list names.
        QCOMPARE(form.Accordi->chordIndex(), findAgreement(step.shown.toStdString()));
    }
    // A word there with no fingering empties the diagram and says so, the field showing it whole.
    form.RxRichEdit1->assignText(u"Re-   H7       Sol7\nLa sera scende\n"_s);
    // Position 7 lies inside "H7", which has no fingering.
    form.RxRichEdit1->setCaretPosition(7);
    QTest::keyRelease(form.RxRichEdit1, Qt::Key_Right);
    QCOMPARE(list->currentText(), u"H7"_s);
    QCOMPARE(form.Accordi->chordIndex(), -1);
    QCOMPARE(form.Accordi->message(), u"Nessuna diteggiatura per «H7»"_s);
    // The release of the Tab that brought focus to the sheet leaves the chord typed or shown.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.RxRichEdit1->setCaretPosition(1);
    QTest::keyRelease(form.RxRichEdit1, Qt::Key_Right);
    QCOMPARE(list->currentText(), u"REm"_s);
    // The user types "Sol7" into the chord list.
    list->lineEdit()->setFocus();
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), u"Sol7"_s);
    // Focus returns to the sheet as by Tab, and the Tab's release reaches the sheet.
    form.RxRichEdit1->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(form.RxRichEdit1, Qt::Key_Tab);
    // Kept, in the list's own spelling once typing is done.
    QCOMPARE(list->currentText(), u"SOL7"_s);
    QCOMPARE(form.Accordi->chordIndex(), findAgreement("SOL7"));
}

void Form1Test::diagramFollowsTheSheet()
{
    TForm1 form;
    auto *list = form.Accordi->findChild<QComboBox *>();
    // The first window draws the sample's first chord, under the caret.
    QTRY_COMPARE(form.Accordi->chordIndex(), findAgreement("RE"));
    // A command draws the chord the caret is on now.
    form.RxRichEdit1->assignText(u"Do   Fa\nla la\n"_s);
    // Position 5 is the start of "Fa" in "Do   Fa".
    form.RxRichEdit1->setCaretPosition(5);
    // The mouse-down handler draws the chord at the caret.
    form.RxRichEdit1MouseDown();
    QCOMPARE(form.Accordi->chordIndex(), findAgreement("FA"));
    form.GradButton1->click();
    // A semitone up turns the chord at the caret into FA#.
    QTRY_COMPARE(form.Accordi->chordIndex(), findAgreement("FA#"));
    form.Annulla->trigger();
    // The undo brings back FA.
    QTRY_COMPARE(form.Accordi->chordIndex(), findAgreement("FA"));
    // Another sheet in place of this one: no chord of it stays drawn when the caret is on none.
    QApplication::clipboard()->setText(u"Titolo\n\nSol  Re\nparole\n"_s);
    // A paste replaces the sheet; the caret then stands at the start, on "Titolo", which is no
    // chord.
    form.Copiadallamemoria1->trigger();
    QTRY_COMPARE(form.Accordi->chordIndex(), -1);
    QCOMPARE(list->currentText(), QString());
    QCOMPARE(form.Accordi->message(), QString());
    // One whose caret lands on a chord draws it.
    QApplication::clipboard()->setText(u"Mi-  La\nparole\n"_s);
    form.Copiadallamemoria1->trigger();
    // The caret lands on "Mi-", drawn as MIm.
    QTRY_COMPARE(form.Accordi->chordIndex(), findAgreement("MIm"));
    form.Pulisci1->trigger();
    // An empty sheet draws no chord.
    QTRY_COMPARE(form.Accordi->chordIndex(), -1);
}

void Form1Test::pasteAndCommandsLeaveTheSheetUsable()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString sheet;
    // 200 pairs whose chord lines hold 300 spaces between Do and Re, wider than the sheet and
    // taller than its view.
    for (int i = 0; i < 200; ++i)
        sheet += u"Do%1Re\nla la\n"_s.arg(QString(300, u' '));
    QApplication::clipboard()->setText(sheet);
    // The caret is put somewhere else first, to show that the paste moves it to the start.
    form.RxRichEdit1->setCaretPosition(form.RxRichEdit1->lineStartPosition(3) + 2);
    form.Copiadallamemoria1->trigger();
    QCOMPARE(form.RxRichEdit1->caretPosition(), 0);

    QScrollBar *v = form.RxRichEdit1->verticalScrollBar();
    // The view is scrolled down before the command, and must not move.
    v->setValue(150);
    form.GradButton1->click();
    QVERIFY(form.RxRichEdit1->line(0).startsWith(u"Do# "_s));
    QVERIFY(form.RxRichEdit1->line(0).contains(u" Re#"_s));
    // The vertical scroll position is unchanged after the command.
    QCOMPARE(v->value(), 150);
    // The chord lines are wider than the sheet: the horizontal bar still reaches their ends.
    QCOMPARE(form.RxRichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QTRY_VERIFY(form.RxRichEdit1->horizontalScrollBar()->isVisible());
}

void Form1Test::chordCommandsGiveWhatTheEngineGives_data()
{
    // Columns: the button's object name, the engine's command name and the sheet.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sheet");
    // Two whole pairs, with a slash chord and a sharp.
    const QString pairs = u"Do    Lam/Mi\nla la\nSi7   Fa#\nper le strade\n"_s;
    QTest::newRow("one pass on whole pairs") << "GradButton1"
                                             << "up" << pairs;
    QTest::newRow("two passes") << "GradButton20"
                                << "tone-down" << pairs;
    // An English sheet whose line "x y" is no chord line and comes back as written.
    QTest::newRow("four passes, a line back as it was")
        << "GradButton17"
        << "tone-up-eng" << u"Am7   G\nla\nx y\nmi\nC\nsi\n"_s;
    // Labels before the chords and a tab on a chord line.
    QTest::newRow("labels and tabs") << "GradButton12"
                                     << "down" << u"Rit.:\tDo  Re\nla\n[Coda] Mi\nfine\n"_s;
    // Three lines: the last chord line has no lyric after it.
    QTest::newRow("odd count gets a lyric line") << "GradButton1"
                                                 << "up" << u"Do\nla\nRe\n"_s;
    QTest::newRow("no final break") << "GradButton1"
                                    << "up" << u"Do\nla"_s;
    // A line holding just a space at the end.
    QTest::newRow("blank last line trimmed") << "GradButton1"
                                             << "up" << u"Do\nla\nRe\n \n"_s;
    // Every other chord button once, on a sheet it changes.
    const struct {
        const char *button, *command;
        QString sheet;
    } everyButton[] = {
        {"GradButton19", "tone-up", pairs},
        {"GradButton3", "eng-ita", u"Am7   G/B\nla\nBb    F#m\nsi\n"_s},
        {"GradButton11", "ita-eng", pairs},
        {"GradButton18", "tone-down-eng", u"Am7   G/B\nla\nBb    F#m\nsi\n"_s},
        {"GradButton22", "m-dash", u"Lam   Rem7\nla\nMim Sol\nsi\n"_s},
        {"GradButton23", "dash-m", u"La-   Re-7\nla\nMi- Sol\nsi\n"_s},
        {"GradButton24", "flat-sharp", u"Sib   Mib7\nla\nLab Do\nsi\n"_s},
        {"GradButton25", "sharp-flat", u"Fa#   Do#m\nla\nSol# Re\nsi\n"_s},
    };
    for (const auto &row : everyButton)
        QTest::newRow(row.button) << row.button << row.command << row.sheet;
    // A sheet with no chord in it.
    QTest::newRow("nothing to change") << "GradButton1"
                                       << "up" << u"testo\nla\n"_s;
}

// The window rewrites a sheet of whole pairs where it stands and copies the others; either way
// the text is the engine's, one step takes it back exactly and the caret stays.
void Form1Test::chordCommandsGiveWhatTheEngineGives()
{
    // The command name must exist in the engine's table, or findSheetCommand's result is
    // dereferenced below as null.
    QFETCH(QString, button);
    QFETCH(QString, command);
    QFETCH(QString, sheet);
    TForm1 form;
    setSheet(form, sheet);
    form.RxRichEdit1->setCaretPosition(form.RxRichEdit1->lineStartPosition(1) + 1);
    Lines lines = splitLines(sheet.toStdString());
    // The engine's own run of the command on a copy gives the expected text.
    runSheetCommand(lines, findSheetCommand(command.toStdString())->command);
    const QString expected = QString::fromStdString(joinLines(lines));

    GradButton *clicked = form.findChild<GradButton *>(button);
    // The button's caption must match the caption the engine lists for the command.
    QCOMPARE(clicked->caption().toStdString(),
             std::string(findSheetCommand(command.toStdString())->caption));
    clicked->click();
    QCOMPARE(form.RxRichEdit1->toPlainText(), expected);
    // The caret stays where it was.
    QCOMPARE(form.RxRichEdit1->caretPosition(), form.RxRichEdit1->lineStartPosition(1) + 1);
    QVERIFY(form.Annulla->isEnabled());
    form.Annulla->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), sheet);
    // A single undo gives the sheet back exactly and leaves nothing more to undo: the command was
    // one step.
    QVERIFY(!form.Annulla->isEnabled());
    form.Ripristina->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), expected);
}

void Form1Test::chordCommandKeepsViewAndFollowsTheWarning()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString sheet;
    for (int i = 0; i < 200; ++i)
        sheet +=
            i == 60 ? u"La la\nAndate per le strade\n"_s : u"Do      Sol\nAndate per le strade\n"_s;
    setSheet(form, sheet);
    const QString warning = u"Testo al posto degli accordi alla riga 121: F6 per allineare"_s;
    QTRY_COMPARE(form.placementWarning()->caption(), warning);
    QVERIFY(form.placementWarning()->isVisible());
    SheetEditor *editor = form.RxRichEdit1;
    // The caret and the scroll position are set well away from the top so that a reset would show.
    editor->setCaretPosition(editor->lineStartPosition(150) + 4);
    QScrollBar *bar = editor->verticalScrollBar();
    bar->setValue(100);
    // The width of the widest line before the command.
    const int widest = editor->horizontalScrollBar()->maximum();

    // "La la" is sung, not played: a semitone up leaves it as written and the warning stays.
    form.GradButton1->click();
    QCOMPARE(editor->line(120), u"La la"_s);
    // "Do      Sol" becomes "Do#     Sol#", the same width.
    QCOMPARE(editor->line(0), u"Do#     Sol#"_s);
    QTRY_COMPARE(form.placementWarning()->caption(), warning);
    QVERIFY(form.placementWarning()->isVisible());
    QCOMPARE(bar->value(), 100);
    QCOMPARE(editor->caretPosition(), editor->lineStartPosition(150) + 4);
    // The horizontal range does not shrink, so the widest line can still be reached.
    QVERIFY(editor->horizontalScrollBar()->maximum() >= widest);
    form.Annulla->trigger();
    QTRY_VERIFY(form.placementWarning()->isVisible());
    QCOMPARE(form.placementWarning()->caption(), warning);
    // Undo gives back the exact sheet.
    QCOMPARE(editor->toPlainText(), sheet);
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
