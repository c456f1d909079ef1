// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/agreement.h"
#include "chords/fingeringrules.h"
#include "chords/ui/agreementsita2.h"
#include "widgets/colours.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

using namespace melvora;

namespace {

// Geometry of the diagram at width 154: one step is 22 pixels, the list's band 31.
constexpr int step = 22;
constexpr int band = 31;

// String 1, the low E, lies at x = 22 and string 6 at x = 132, one step apart.
int stringX(int string)
{
    return string * step;
}

// Centre of the space under fret line `row`: row 1 lies between the lines at y = 53 and y = 75, so
// its centre is 31 + 22 + 11 = 64.
int rowY(int row)
{
    return band + row * step + step / 2;
}

// Only an exact match counts, so anti-aliased edge pixels are neither black nor white.
bool isBlack(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::black);
}

bool isWhite(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::white);
}

// Bounding box of the black and white pixels of a label in the given area.
QRect labelBox(const QImage &image, const QRect &area)
{
    // A default QRect is invalid, so an area with no black or white pixel gives isValid() false;
    // the tests use this to tell drawn from not drawn.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isBlack(image, x, y) || isWhite(image, x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The marker band above a string, clear of the list above and the top fret line below.
QRect markerArea(int string)
{
    // 21 pixels wide and centred on the string, from y = 27 to 49: below the list, which ends at 4
    // + 21 = 25, and above the top fret line at y = 53.
    return QRect(stringX(string) - 10, 27, 21, 23);
}

// Beside row 1, left of the grid and of a dot on the low E string, which reaches x = 16.
const QRect numberArea(2, band + step + 2, 13, step - 3);

// Rows 1 to 5 that hold a dot on a string: a dot is wider than the string line.
QList<int> dotRows(const QImage &image, int string)
{
    QList<int> rows;
    for (int row = 1; row <= 5; ++row) {
        // Sampled 4 pixels right of the string line at each row's centre, where the thin line is
        // not black but a dot of radius 5 is.
        if (isBlack(image, stringX(string) + 4, rowY(row)))
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestAgreementsIta2 : public QObject {
    Q_OBJECT

private:
    // Parent of the control, so resetting it in cleanup destroys the control and its list as well.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window and valid only between init and cleanup.
    TAgreementsIta2 *m_control = nullptr;
    // The control's own combo box, found among its children in init.
    QComboBox *m_list = nullptr;

    void choose(const QString &name)
    {
        // Exact, case-sensitive match; a name missing from the list gives -1, which clears the
        // choice.
        m_list->setCurrentIndex(m_list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // Left click near the middle of the grid, which steps to the next fingering.
    void click() { QTest::mouseClick(m_control, Qt::LeftButton, {}, QPoint(77, 120)); }
    // The whole control as rendered, list band included, for the pixel checks.
    QImage picture() const { return m_control->grab().toImage(); }
    QImage diagram() const
    {
        const QImage image = picture();
        return image.copy(0, band - 3, image.width(), image.height() - band + 3);
    }

private slots:
    void init()
    {
        // Placed as the main window places it, in the window's font.
        m_window = std::make_unique<QWidget>();
        m_window->resize(500, 400);
        m_control = new TAgreementsIta2(m_window.get());
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(13);
        m_control->setFont(font);
        // At 154 pixels wide the step and band above hold; 185 is the height the control keeps for
        // that width.
        m_control->setGeometry(272, 104, 154, 185);
        m_window->show();
        // Every later helper goes through m_list, so it must exist before any test runs.
        m_list = m_control->findChild<QComboBox *>();
        QVERIFY(m_list);
    }
    void cleanup() { m_window.reset(); }

    // The list must match agreementNames entry by entry, 754 names in table order, and must start
    // editable with nothing chosen.
    void listsEveryNameOnceInTableOrder()
    {
        const std::vector<std::string_view> names = agreementNames();
        QCOMPARE(m_list->count(), 754);
        for (int i = 0; i < m_list->count(); ++i)
            QCOMPARE(m_list->itemText(i).toStdString(), std::string(names[i]));
        QVERIFY(m_list->isEditable());
        QCOMPARE(m_list->currentIndex(), -1);
        QCOMPARE(m_list->currentText(), QString());
    }

    void showsNothingAndIgnoresClicksBeforeAChoice()
    {
        // A click with no chord must not pick a fingering, and nothing below the list band may be
        // black.
        click();
        QCOMPARE(m_control->chordIndex(), -1);
        const QImage image = picture();
        for (int y = band; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(!isBlack(image, x, y),
                         qPrintable(QString("black at %1,%2").arg(x).arg(y)));
        }
    }

    // Height is the width times 1.2, rounded: 154 gives 184.8, so 185. An odd width grows by one.
    // List points are 8 per cent of the width, rounded: 154 gives 12.32, so 12, and 320 gives
    // 25.6, so 26.
    void keepsItsProportions_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("listPoints");
        QTest::newRow("main window's size") << 154 << QSize(154, 185) << 12;
        QTest::newRow("odd width made even") << 155 << QSize(156, 187) << 12;
        QTest::newRow("default width") << 200 << QSize(200, 240) << 16;
        QTest::newRow("list font rounds up") << 320 << QSize(320, 384) << 26;
    }
    void keepsItsProportions()
    {
        QFETCH(int, width);
        QFETCH(QSize, size);
        QFETCH(int, listPoints);
        // The height of 50 is asked for but not kept: the control sets its height from the width.
        m_control->resize(width, 50);
        QCOMPARE(m_control->size(), size);
        // The list is inset 4 pixels on every side, is 21 pixels high and uses the control's font
        // family.
        QCOMPARE(m_list->geometry(), QRect(4, 4, size.width() - 8, 21));
        QCOMPARE(m_list->font().pointSize(), listPoints);
        QCOMPARE(m_list->font().family(), m_control->font().family());
    }

    void placedBeforeShowingGetsItsListFontOnShowing()
    {
        // As the main window does it: built, placed at its size, then shown with the window.
        QWidget window;
        auto *control = new TAgreementsIta2(&window);
        // Same width as the last data row, but placed before the window is shown, so the list must
        // still get its 26 points once shown.
        control->setGeometry(0, 0, 320, 384);
        window.show();
        // Waits until the window is exposed, so showing has been handled before the font is read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto *list = control->findChild<QComboBox *>();
        QCOMPARE(list->font().pointSize(), 26);
        QCOMPARE(list->geometry(), QRect(4, 4, 312, 21));
    }

    void startsAtItsDefaultSize()
    {
        // With no parent and no resize: 200 by 240, with no chord chosen.
        TAgreementsIta2 fresh;
        QCOMPARE(fresh.size(), QSize(200, 240));
        QCOMPARE(fresh.chordIndex(), -1);
    }

    void drawsTheGridLines()
    {
        choose(QStringLiteral("FA"));
        const QImage image = picture();
        for (int line = 1; line <= 6; ++line) {
            const int y = band + line * step;
            QVERIFY(isBlack(image, stringX(1) + step / 2, y));
            QVERIFY(!isBlack(image, stringX(1) + step / 2, y + 3));
            QVERIFY(isBlack(image, stringX(line), band + 2 * step + 3));
            QVERIFY(!isBlack(image, stringX(line) + 3, band + 2 * step + 3));
        }
        // Nothing of the grid reaches outside its first and last lines.
        QVERIFY(!isBlack(image, stringX(1) + step / 2, band + step - 3));
        QVERIFY(!isBlack(image, stringX(6) + 3, band + 3 * step + 3));
    }

    // `rows` gives, for strings 1 to 6, the rows that hold a dot; `number` is the fret drawn
    // beside row 1, empty when the diagram starts at the nut. With number n, fret f lies on row f
    // - n + 1: the third LAm, frets 5 7 7 5 5 5 beside 3, puts fret 5 on row 3.
    void drawsTheDotsOfAFingering_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fingering");
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::addColumn<QString>("number");
        using Rows = QList<QList<int>>;
        QTest::newRow("FA first, from the nut")
            << "FA" << 1 << Rows{{1}, {3}, {3}, {2}, {1}, {1}} << QString();
        QTest::newRow("RE first, open and silent strings")
            << "RE" << 1 << Rows{{}, {}, {}, {2}, {3}, {2}} << QString();
        QTest::newRow("LAm third, moved up two frets")
            << "LAm" << 3 << Rows{{3}, {5}, {5}, {3}, {3}, {3}} << "3";
        QTest::newRow("LAm sixth, moved up nine frets")
            << "LAm" << 6 << Rows{{3}, {3}, {5}, {5}, {4}, {3}} << "10";
        QTest::newRow("SOL sixth, highest fret on row 5")
            << "SOL" << 6 << Rows{{}, {}, {2}, {2}, {2}, {5}} << "11";
        QTest::newRow("FA5 second, moved up ten frets")
            << "FA5" << 2 << Rows{{3}, {5}, {5}, {}, {}, {}} << "11";
        QTest::newRow("MIm7/11, nothing pressed") << "MIm7/11" << 1 << Rows(6) << QString();
    }
    void drawsTheDotsOfAFingering()
    {
        QFETCH(QString, name);
        QFETCH(int, fingering);
        QFETCH(QList<QList<int>>, rows);
        QFETCH(QString, number);
        choose(name);
        // Fingering n is reached by n - 1 clicks from the first.
        for (int i = 1; i < fingering; ++i)
            click();
        const QImage image = picture();
        for (int string = 1; string <= 6; ++string)
            QCOMPARE(dotRows(image, string), rows[string - 1]);
        // A number is drawn exactly when one is expected.
        QCOMPARE(labelBox(image, numberArea).isValid(), !number.isEmpty());
        if (!number.isEmpty()) {
            // Widened 5 pixels to the right so the area does not cut off a two-digit number.
            const QRect digits = labelBox(image, numberArea.adjusted(0, 0, 5, 0));
            // Centred beside row 1, wider for two digits.
            QVERIFY(qAbs(digits.center().x() + 0.5 - step / 2.0) <= 1.5);
            QVERIFY(qAbs(digits.center().y() + 0.5 - rowY(1)) <= 1.5);
            // A number is wider than 7 pixels, a third of a step, exactly when it has two digits.
            QCOMPARE(digits.width() > step / 3, number.size() > 1);
        }
    }

    void drawsADotAsDescribed()
    {
        // "FA" first: low E dot centred at (22, 64), its box from (17, 59) to (27, 69).
        choose(QStringLiteral("FA"));
        const QImage image = picture();
        // Points 5 pixels out along each axis and 3 along the diagonal are inside; points 8 pixels
        // out are not, as for a filled dot of radius about 5.
        for (const QPoint &p : {QPoint(22, 64), QPoint(17, 64), QPoint(27, 64), QPoint(22, 59),
                                QPoint(22, 69), QPoint(19, 61), QPoint(25, 67)})
            QVERIFY2(isBlack(image, p.x(), p.y()),
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint &p : {QPoint(14, 64), QPoint(30, 64)})
            QVERIFY(!isBlack(image, p.x(), p.y()));
    }

    void marksOpenAndSilentStrings()
    {
        choose(QStringLiteral("RE"));
        const QImage image = picture();
        QList<QImage> markers;
        for (int string = 1; string <= 6; ++string) {
            const QRect box = labelBox(image, markerArea(string));
            // Only the three lowest strings of RE carry a mark; the other three hold dots.
            QCOMPARE(box.isValid(), string <= 3);
            if (!box.isValid())
                continue;
            QVERIFY(qAbs(box.center().x() + 0.5 - stringX(string)) <= 1.5);
            // Each mark is centred on its string and halfway down the band above the top fret
            // line, at y = 42.
            QVERIFY(qAbs(box.center().y() + 0.5 - (band + step / 2.0)) <= 1.5);
            markers.append(image.copy(box));
        }
        // "X" on low E, "0" on A and D.
        QCOMPARE(markers.size(), 3);
        QVERIFY(markers[0] != markers[1]);
        QCOMPARE(markers[1], markers[2]);

        // Every string of MIm7/11 is open, so each mark must be the same image as RE's open mark.
        choose(QStringLiteral("MIm7/11"));
        const QImage open = picture();
        for (int string = 1; string <= 6; ++string)
            QCOMPARE(open.copy(labelBox(open, markerArea(string))), markers[1]);
    }

    void writesStringNamesUnderTheGrid()
    {
        choose(QStringLiteral("FA"));
        const QImage image = picture();
        QList<QImage> names;
        for (int string = 1; string <= 6; ++string) {
            // The 20 pixels below the last fret line at y = 163, centred on the string.
            const QRect area(stringX(string) - 10, band + 6 * step + 2, 21, 20);
            const QRect box = labelBox(image, area);
            QVERIFY(box.isValid());
            QVERIFY(qAbs(box.center().x() + 0.5 - stringX(string)) <= 1.5);
            names.append(image.copy(box));
        }
        // Both E strings carry the same name, the others differ.
        QCOMPARE(names[0], names[5]);
        // Index 5 is left out of the pairwise check because it repeats index 0.
        for (int a = 0; a < 5; ++a) {
            for (int b = a + 1; b < 5; ++b)
                QVERIFY(names[a] != names[b]);
        }
    }

    void stepsThroughFingeringsWithoutWrapping()
    {
        choose(QStringLiteral("LAm"));
        int expected = findAgreement("LAm");
        QCOMPARE(m_control->chordIndex(), expected);
        // LAm has six fingerings; five clicks walk them in table order, as nextAgreement gives it.
        for (int i = 2; i <= 6; ++i) {
            click();
            expected = nextAgreement(expected);
            QCOMPARE(m_control->chordIndex(), expected);
        }
        const QImage last = picture();
        // At the last fingering a click neither wraps round to the first nor redraws anything, and
        // a right click does not either.
        click();
        QCOMPARE(m_control->chordIndex(), expected);
        QCOMPARE(picture(), last);
        QTest::mouseClick(m_control, Qt::RightButton, {}, QPoint(77, 120));
        QCOMPARE(m_control->chordIndex(), expected);
    }

    void stepsWithEveryButton()
    {
        choose(QStringLiteral("LAm"));
        // A right click at the lower left, far from the usual point, steps just as a left click
        // does.
        QTest::mouseClick(m_control, Qt::RightButton, {}, QPoint(20, 170));
        QCOMPARE(m_control->chordIndex(), nextAgreement(findAgreement("LAm")));
    }

    void staysOnANameWithOneFingering()
    {
        choose(QStringLiteral("DO5"));
        const int only = findAgreement("DO5");
        // -1 from nextAgreement means this name has no further fingering.
        QCOMPARE(nextAgreement(only), -1);
        click();
        QCOMPARE(m_control->chordIndex(), only);
    }

    void choosingTheNameAgainStartsOver()
    {
        choose(QStringLiteral("LAm"));
        click();
        click();
        // Choosing the same entry again changes no index and so emits no change signal; activated
        // is what Qt sends when a user picks an entry, and it must go back to the first fingering.
        emit m_list->activated(m_list->currentIndex());
        QCOMPARE(m_control->chordIndex(), findAgreement("LAm"));
    }

    void textMatchingNoNameEmptiesTheDiagram()
    {
        choose(QStringLiteral("LAm"));
        click();
        // Appended to the chosen text, making "LAmzz", which names no chord.
        QTest::keyClicks(m_list->lineEdit(), QStringLiteral("zz"));
        QCOMPARE(m_control->chordIndex(), -1);
        QVERIFY(!m_control->shownFrets());
        // Said inside the box, where the grid would be; the field keeps what was typed.
        QCOMPARE(m_control->message(), QStringLiteral("Nessuna diteggiatura per «LAmzz»"));
        QCOMPARE(m_list->currentText(), QStringLiteral("LAmzz"));
        // The message is drawn across grid rows 1 to 4, from y = 53.
        QVERIFY(labelBox(picture(), QRect(0, band + step, 154, 4 * step)).isValid());
        // Emptying the field clears the message and leaves no black pixel below the list.
        m_list->lineEdit()->clear();
        QCOMPARE(m_control->message(), QString());
        const QImage image = picture();
        for (int y = band; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(!isBlack(image, x, y));
        }
        QCOMPARE(m_control->chordIndex(), -1);
        // Return on an empty field must not pick a chord, and the list keeps its 754 names.
        QTest::keyClick(m_list->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_control->chordIndex(), -1);
        QCOMPARE(m_list->count(), 754);
    }

    void typingTheSheetsSpellingShowsThatChord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: an empty diagram
        QTest::newRow("Rem showed RE") << "Rem"
                                       << "REm";
        QTest::newRow("Re- is the same minor") << "Re-"
                                               << "REm";
        QTest::newRow("Sib showed SOL") << "Sib"
                                        << "SIb";
        QTest::newRow("Sol7 showed SOL") << "Sol7"
                                         << "SOL7";
        QTest::newRow("la showed SOL") << "la"
                                       << "LA";
        QTest::newRow("Fa#m showed FA") << "Fa#m"
                                        << "FA#m";
        QTest::newRow("English Dm") << "Dm"
                                    << "REm";
        QTest::newRow("an incomplete bass names no chord") << "DO/M"
                                                           << "";
        QTest::newRow("D completed to DO") << "D"
                                           << "RE";
        QTest::newRow("CM7 showed the minor seventh") << "CM7"
                                                      << "DOmaj7";
        QTest::newRow("DoM7 showed the minor seventh") << "DoM7"
                                                       << "DOmaj7";
        QTest::newRow("GM7 showed the minor seventh") << "GM7"
                                                      << "SOLmaj7";
        QTest::newRow("LaM showed the minor") << "LaM"
                                              << "LA";
        QTest::newRow("SolM showed the minor") << "SolM"
                                               << "SOL";
        QTest::newRow("C7M is the major seventh") << "C7M"
                                                  << "DO7+";
    }
    void typingTheSheetsSpellingShowsThatChord()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Starting from LA makes any change of chord visible; the field is focused and emptied so
        // the keys go into it.
        choose(QStringLiteral("LA"));
        m_list->lineEdit()->setFocus();
        m_list->lineEdit()->clear();
        // Typed key by key, so the list's own completion has its say after each one.
        QTest::keyClicks(m_list->lineEdit(), typed);
        // Checked as typed, before Return, and again after Return, when the field must read the
        // table's name.
        QCOMPARE(m_control->chordIndex(),
                 shown.isEmpty() ? -1 : findAgreement(shown.toStdString()));
        QTest::keyClick(m_list->lineEdit(), Qt::Key_Return);
        if (!shown.isEmpty())
            QCOMPARE(m_list->currentText(), shown);
        QCOMPARE(m_control->chordIndex(),
                 shown.isEmpty() ? -1 : findAgreement(shown.toStdString()));
    }

    void arrowKeysGoOnFromTheTypedName()
    {
        choose(QStringLiteral("LA"));
        m_list->lineEdit()->setFocus();
        m_list->lineEdit()->clear();
        // Typing Rem makes REm's row the current one, so Down moves to the next row and Up comes
        // back; the diagram follows each move.
        QTest::keyClicks(m_list->lineEdit(), QStringLiteral("Rem"));
        QTest::keyClick(m_list->lineEdit(), Qt::Key_Down);
        const int rem = m_list->findText(QStringLiteral("REm"));
        QCOMPARE(m_list->currentIndex(), rem + 1);
        QCOMPARE(m_control->chordIndex(), findAgreement(m_list->itemText(rem + 1).toStdString()));
        QTest::keyClick(m_list->lineEdit(), Qt::Key_Up);
        QCOMPARE(m_list->currentText(), QStringLiteral("REm"));
        QCOMPARE(m_control->chordIndex(), findAgreement("REm"));
    }

    void rightClickStepsWithoutTheWindowsMenu()
    {
        // Every context menu request that reaches the window is counted; the control must keep
        // both the click and the menu event to itself.
        m_window->setContextMenuPolicy(Qt::CustomContextMenu);
        int menus = 0;
        connect(m_window.get(), &QWidget::customContextMenuRequested, [&menus] { ++menus; });
        choose(QStringLiteral("LAm"));
        QTest::mouseClick(m_control, Qt::RightButton, {}, QPoint(77, 120));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(77, 120),
                               m_control->mapToGlobal(QPoint(77, 120)));
        QApplication::sendEvent(m_control, &menu);
        // Only one step: the menu event that follows the click must not step a second time.
        QCOMPARE(m_control->chordIndex(), nextAgreement(findAgreement("LAm")));
        QCOMPARE(menus, 0);
    }

    void keysStepBothWays()
    {
        choose(QStringLiteral("LAm"));
        // The click also gives the control keyboard focus, which the key presses below need.
        click();
        QCOMPARE(m_window->focusWidget(), m_control);
        const int first = findAgreement("LAm");
        const int second = nextAgreement(first);
        // Space steps forward like a click, here to the third fingering; Left goes back and stops
        // at the first; Right goes forward.
        QTest::keyClick(m_control, Qt::Key_Space);
        QCOMPARE(m_control->chordIndex(), nextAgreement(second));
        QTest::keyClick(m_control, Qt::Key_Left);
        QTest::keyClick(m_control, Qt::Key_Left);
        QCOMPARE(m_control->chordIndex(), first);
        QTest::keyClick(m_control, Qt::Key_Left);
        QCOMPARE(m_control->chordIndex(), first);
        QTest::keyClick(m_control, Qt::Key_Right);
        QCOMPARE(m_control->chordIndex(), second);
    }

    void screenReadersHearChordFingeringAndFrets()
    {
        // The control has a name even before any chord is chosen.
        QVERIFY(!m_control->accessibleName().isEmpty());
        choose(QStringLiteral("LAm"));
        QVERIFY(m_control->accessibleName().contains(QStringLiteral("LAm")));
        QVERIFY(m_control->accessibleDescription().contains(QStringLiteral("1 di 6")));
        // Frets are read from the low E string, with muted strings as X.
        QVERIFY(m_control->accessibleDescription().contains(QStringLiteral("0 0 2 2 1 0")));
        click();
        QVERIFY(m_control->accessibleDescription().contains(QStringLiteral("2 di 6")));
        QVERIFY(m_control->accessibleDescription().contains(QStringLiteral("X X 2 5 5 5")));
    }

    void showsAChordOfTheSheet()
    {
        // showChordName takes a sheet's spelling, returns whether it found fingerings, and puts
        // the table's name into the field.
        QVERIFY(m_control->showChordName(QStringLiteral("Re-")));
        QCOMPARE(m_list->currentText(), QStringLiteral("REm"));
        QCOMPARE(m_control->chordIndex(), findAgreement("REm"));
        click();
        const int stepped = m_control->chordIndex();
        // The caret staying on the same chord keeps the fingering stepped to.
        QVERIFY(m_control->showChordName(QStringLiteral("Rem")));
        QCOMPARE(m_control->chordIndex(), stepped);
        // A word with no fingering ("H7", German B7) leaves no other chord drawn.
        QVERIFY(!m_control->showChordName(QStringLiteral("H7")));
        QCOMPARE(m_control->chordIndex(), -1);
        QCOMPARE(m_list->currentText(), QStringLiteral("H7"));
        QCOMPARE(m_control->message(), QStringLiteral("Nessuna diteggiatura per «H7»"));
        QVERIFY(m_control->showChordName(QStringLiteral("Rem")));
        QCOMPARE(m_control->chordIndex(), findAgreement("REm"));
        QCOMPARE(m_control->message(), QString());
        // clearChord empties the field and the message as well as the diagram.
        m_control->clearChord();
        QCOMPARE(m_control->chordIndex(), -1);
        QCOMPARE(m_list->currentText(), QString());
        QCOMPARE(m_control->message(), QString());
    }

    void typingANameShowsIt()
    {
        m_list->lineEdit()->setFocus();
        QTest::keyClicks(m_list->lineEdit(), QStringLiteral("SIbsus4/LAb"));
        QCOMPARE(m_list->currentText(), QStringLiteral("SIbsus4/LAb"));
        // Its bass lowest first, worked out by the rules; then the table's own.
        QVERIFY(m_control->shownDerived());
        QCOMPARE(m_control->chordIndex(), -1);
        QCOMPARE(soundingNotes(*m_control->shownFrets()).front(), 8);
        click();
        // One click moves from the derived fingering to the table's own, here the table's last
        // entry.
        QCOMPARE(m_control->chordIndex(), AgreementCount - 1);
        QVERIFY(!m_control->shownDerived());
    }

    void aSlashChordStartsWithItsBassLowest_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("the sheet's spelling") << "A/D";
        QTest::newRow("the table's name, typed") << "LA/RE";
    }
    void aSlashChordStartsWithItsBassLowest()
    {
        QFETCH(QString, written);
        m_list->lineEdit()->setFocus();
        QTest::keyClicks(m_list->lineEdit(), written);
        // The low E and A strings are muted, so the open D string is the lowest note, with A major
        // above it.
        QCOMPARE(m_control->shownFrets(), std::optional<Frets>(Frets{-1, -1, 0, 2, 2, 0}));
        // The mark says which fingerings the table has not.
        const QRect margin(0, band + 2 * step, step - 6, 3 * step);
        QVERIFY(m_control->shownDerived());
        QVERIFY(labelBox(picture(), margin).isValid());
        // One derived fingering comes before the table's four for LA/RE.
        QCOMPARE(m_control->fingeringCount(), 1 + 4);
        click();
        QCOMPARE(m_control->chordIndex(), findAgreement("LA/RE"));
        QVERIFY(!m_control->shownDerived());
        QVERIFY(!labelBox(picture(), margin).isValid());
        // Picked from the list, the name draws the same chord first.
        choose(QStringLiteral("LAm"));
        choose(QStringLiteral("LA/RE"));
        QCOMPARE(m_control->shownFrets(), std::optional<Frets>(Frets{-1, -1, 0, 2, 2, 0}));
    }

    void theFieldIsNamedByALabel()
    {
        // The combo box must report exactly one label relation, to a label with the field's name;
        // the line edit inside it carries the same name.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(m_list);
        const auto labels = field->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name),
                 QStringLiteral("Nome dell'accordo"));
        QCOMPARE(QAccessible::queryAccessibleInterface(m_list->lineEdit())->text(QAccessible::Name),
                 QStringLiteral("Nome dell'accordo"));
        // Choosing a chord must not change the label's text.
        choose(QStringLiteral("MIm"));
        QCOMPARE(labels.front().first->text(QAccessible::Name),
                 QStringLiteral("Nome dell'accordo"));
        // Hidden from the eye by the field it names.
        auto *label = qobject_cast<QWidget *>(labels.front().first->object());
        QVERIFY(label->isVisible());
        // The label stays visible, so assistive tools keep it, but the field covers its centre, so
        // childAt finds something else there.
        QCOMPARE(m_control->childAt(label->geometry().center()) == label, false);
    }

    void tabGoesFromTheNameToTheDiagramKeepingTheTypedName()
    {
        // A window of its own, with line edits before and after the control, to follow the tab
        // order through it.
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *control = new TAgreementsIta2(&window);
        auto *after = new QLineEdit(&window);
        control->setGeometry(100, 0, 154, 185);
        after->move(300, 0);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *list = control->findChild<QComboBox *>();
        // Focus may sit on the combo box or on its line edit, so both count as being in the field.
        const auto inField = [list] {
            QWidget *focus = QApplication::focusWidget();
            return focus == list || list->isAncestorOf(focus);
        };
        const auto tab = [](bool back) {
            QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
        };
        before->setFocus();
        tab(false);
        QVERIFY(inField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rem"));
        // Leaving the field with Tab settles the typed Rem on the table's REm and moves focus to
        // the diagram itself.
        tab(false);
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(list->currentText(), QStringLiteral("REm"));
        QCOMPARE(control->chordIndex(), findAgreement("REm"));
        tab(false);
        QCOMPARE(QApplication::focusWidget(), after);
        // Backtab retraces the same order, and going back through the field keeps the chord.
        tab(true);
        QCOMPARE(QApplication::focusWidget(), control);
        tab(true);
        QVERIFY(inField());
        tab(true);
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(control->chordIndex(), findAgreement("REm"));
    }

    void showsChordsBeyondTheTableAsDerived()
    {
        // Sol/Si is not in the table, so a fingering is worked out for it and marked as derived,
        // both on screen and in the description.
        QVERIFY(m_control->showChordName(QStringLiteral("Sol/Si")));
        QCOMPARE(m_control->shownFrets(), std::optional<Frets>(Frets{-1, 2, 0, 0, 0, 3}));
        QVERIFY(m_control->shownDerived());
        QCOMPARE(m_list->currentText(), QStringLiteral("SOL/SI"));
        QVERIFY(m_control->accessibleDescription().contains(QStringLiteral("derivata")));
        // The mark runs up the left margin, below the fret number.
        const QRect margin(0, band + 2 * step, step - 6, 3 * step);
        QVERIFY(labelBox(picture(), margin).isValid());
        // A plain Sol comes from the table, so the mark and the word go away.
        m_control->showChordName(QStringLiteral("Sol"));
        QVERIFY(!m_control->shownDerived());
        QVERIFY(!labelBox(picture(), margin).isValid());
        QVERIFY(!m_control->accessibleDescription().contains(QStringLiteral("derivata")));
    }

    void aSheetChordWithoutFingeringsEmptiesTheDiagramAndSaysSo()
    {
        choose(QStringLiteral("LAm"));
        // C7alt has no fingering, and the LAm shown before it must not stay.
        QVERIFY(!m_control->showChordName(QStringLiteral("C7alt")));
        QCOMPARE(m_control->chordIndex(), -1);
        QVERIFY(!m_control->shownFrets());
        // The field shows the whole name; the box says why it draws nothing.
        QCOMPARE(m_list->currentText(), QStringLiteral("C7alt"));
        QCOMPARE(m_control->message(), QStringLiteral("Nessuna diteggiatura per «C7alt»"));
        const QImage image = picture();
        QVERIFY(labelBox(image, QRect(0, band + step, 154, 4 * step)).isValid());
        // No grid: the top fret line and the string lines below the words are not drawn.
        QVERIFY(!isBlack(image, stringX(1) + step / 2, band + step));
        QVERIFY(!isBlack(image, stringX(3), band + 5 * step + 5));
        QVERIFY(m_control->accessibleName().contains(QStringLiteral("C7alt")));
    }

    // Orca 43 says nothing for a name change that Qt 6.4 sends: each step moves the focus to the
    // new fingering instead, which a screen reader says as it says any focused object.
    void screenReadersHearEachStepAsTheFocusMoves()
    {
        QAccessibleInterface *diagram = QAccessible::queryAccessibleInterface(m_control);
        QVERIFY(diagram);
        QCOMPARE(diagram->role(), QAccessible::Graphic);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        choose(QStringLiteral("LAm"));
        m_control->setFocus();
        // The platform's accessibility is switched on so that update events reach the handler.
        QPlatformAccessibility *platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        // installUpdateHandler takes a plain function pointer, so the lambda cannot capture
        // anything; what is heard goes into a static list instead, cleared for each run.
        static QStringList heard;
        heard.clear();
        const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            QAccessibleInterface *iface = event->accessibleInterface();
            // Only focus events of interfaces without a QObject are kept, which here are the
            // fingering children rather than widgets; a name change is recorded by its kind alone.
            if (event->type() == QAccessible::Focus && iface && !iface->object())
                heard << iface->text(QAccessible::Name);
            else if (event->type() == QAccessible::NameChanged)
                heard << QStringLiteral("name changed");
        });
        // Puts back the previous handler and deactivates accessibility, even when a check returns
        // early.
        const auto restore = qScopeGuard([&] {
            QAccessible::installUpdateHandler(previous);
            platform->setActive(false);
        });
        QTest::keyClick(m_control, Qt::Key_Space);
        QTest::keyClick(m_control, Qt::Key_Left);
        // Space and Left each give a focus event followed by a name change, four events in all.
        QCOMPARE(heard.size(), 4);
        // The focus moves before the name changes, so the change is the old focus's, unheard.
        QVERIFY(heard[0].startsWith(QStringLiteral("LAm, diteggiatura 2 di 6")));
        QVERIFY(heard[0].contains(QStringLiteral("X X 2 5 5 5")));
        QCOMPARE(heard[1], QStringLiteral("name changed"));
        QVERIFY(heard[2].startsWith(QStringLiteral("LAm, diteggiatura 1 di 6")));
        // The fingering on show is the diagram's focused child, the others are there too.
        QAccessibleInterface *focused = diagram->focusChild();
        QVERIFY(focused && focused->state().focused);
        QCOMPARE(focused->parent(), diagram);
        // The focused child is followed by five more, one for each of LAm's six fingerings
        // counting from the first.
        QCOMPARE(diagram->indexOfChild(focused) + 6, diagram->childCount());
        QVERIFY(diagram->text(QAccessible::Name).contains(QStringLiteral("1 di 6")));
        // Another chord: the fingerings before are gone.
        choose(QStringLiteral("DO5"));
        // DO5's only fingering is the focused child and the last one.
        QCOMPARE(diagram->childCount() - diagram->indexOfChild(diagram->focusChild()), 1);
    }

    void drawsAFocusRingWhenFocused()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        choose(QStringLiteral("LAm"));
        m_list->setFocus();
        // Taken with focus on the list and then on the control, so focus is the only difference
        // between the two pictures.
        const QImage unfocused = picture();
        m_control->setFocus();
        QVERIFY(m_control->hasFocus());
        const QImage focused = picture();
        // x = 11 at this height lies left of string 1, on the plain background; x = 1 at the same
        // height is where the ring must show.
        const QColor back = unfocused.pixelColor(step / 2, band + 3 * step);
        const QColor ring = focused.pixelColor(1, band + 3 * step);
        QVERIFY(focused.pixelColor(1, band + 3 * step) != unfocused.pixelColor(1, band + 3 * step));
        // The ring must reach a contrast of at least 3 against that background.
        QVERIFY2(contrast(ring, back) >= 3, qPrintable(ring.name()));
    }

    void strokesStandOutOnLightAndDarkPalettes_data()
    {
        QTest::addColumn<QColor>("button");
        QTest::newRow("light") << QColor(239, 239, 239);
        QTest::newRow("dark") << QColor(53, 53, 53);
        QTest::newRow("mid grey") << QColor(119, 119, 119);
        QTest::newRow("yellow") << QColor(255, 255, 0);
    }
    void strokesStandOutOnLightAndDarkPalettes()
    {
        QFETCH(QColor, button);
        // QPalette(button) derives the other colour roles from this single colour.
        m_control->setPalette(QPalette(button));
        choose(QStringLiteral("RE"));
        const QImage image = picture();
        const QColor back = image.pixelColor(step / 2, band + 3 * step);
        // A fret line, a string line, a dot and the box of the open-string mark.
        for (const QPoint &p :
             {QPoint(stringX(1) + step / 2, band + step), QPoint(stringX(2), band + 2 * step + 3),
              QPoint(stringX(4), rowY(2)), labelBox(image, markerArea(2)).topLeft()}) {
            const QColor ink = image.pixelColor(p);
            QVERIFY2(contrast(ink, back) >= 4.5, qPrintable(QString("%1 on %2 at %3,%4")
                                                                .arg(ink.name(), back.name())
                                                                .arg(p.x())
                                                                .arg(p.y())));
        }
    }

    void keepsTheListColour()
    {
        // The list's base colour starts white; SetColorLsBx changes it, and colorLsBx reads it
        // back.
        QCOMPARE(m_list->palette().color(QPalette::Base), QColor(Qt::white));
        m_control->SetColorLsBx(Qt::yellow);
        QCOMPARE(m_control->colorLsBx(), QColor(Qt::yellow));
        QCOMPARE(m_list->palette().color(QPalette::Base), QColor(Qt::yellow));
    }
};

// Creates the application and runs each private slot as a test, calling init before each one and
// cleanup after.
QTEST_MAIN(TestAgreementsIta2)
#include "agreementsita2_test.moc"
