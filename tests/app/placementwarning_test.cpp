// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/placementwarning.h"
#include "widgets/gradbutton.h"
#include "widgets/sheeteditor.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace melvora;
using namespace Qt::StringLiterals;

// A sheet and the field under it, as the window has them.
struct Fixture {
    QWidget window;
    // The window is the parent of the editor and the field, so both are deleted with it.
    SheetEditor *editor = new SheetEditor(&window);
    GradButton *field = new GradButton(QString(), &window);
    // The warning reads the editor and drives the field, so it must be declared after both; the
    // structured bindings in the tests also unpack the members in this declaration order.
    PlacementWarning warning{editor, field};
    // The spy is created right after the warning, so it records every shownChanged from the start.
    QSignalSpy shown{&warning, &PlacementWarning::shownChanged};
    // The field starts hidden, so whether it shows depends on the warning alone.
    Fixture() { field->hide(); }
};

class PlacementWarningTest : public QObject {
    Q_OBJECT
private slots:
    void namesTheFirstProblem_data();
    void namesTheFirstProblem();
    void followsEditsOncePerTurn();
    void screenReadersHearItAppear();
};

void PlacementWarningTest::namesTheFirstProblem_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("text");
    // The expected text is empty when the sheet is in place: then the field stays hidden and no
    // signal fires.
    QTest::newRow("in place") << u"Do   Sol\nAndate per le strade\n"_s << QString();
    QTest::newRow("lyrics on a chord line")
        << u"Do   Sol\nAndate per le strade\nper le strade del mondo\nDo\n"_s
        << u"Testo al posto degli accordi alla riga 3: F6 per allineare"_s;
    QTest::newRow("chords on a lyric line")
        << u"Do   Sol\nAndate\n\nRe   La\nper le strade\n"_s
        << u"Accordi fuori posto alla riga 4: F6 per allineare"_s;
    // A token that is not a chord is named as written, SOI-, and this message carries no F6 hint.
    QTest::newRow("a chord it cannot read")
        << u"Do   Sol\nAndate\nSOL RE LA RE SOI- MI- LA\nlode a te\n"_s
        << u"Accordo non riconosciuto alla riga 3: SOI-"_s;
}

void PlacementWarningTest::namesTheFirstProblem()
{
    QFETCH(QString, sheet);
    QFETCH(QString, text);
    Fixture f;
    auto &[window, editor, field, warning, shown] = f;
    editor->setPlainText(sheet);
    // update() judges the sheet now rather than on the next turn of the event loop.
    warning.update();
    QCOMPARE(warning.text(), text);
    QCOMPARE(field->isVisibleTo(&window), !text.isEmpty());
    if (!text.isEmpty()) {
        QCOMPARE(field->caption(), text);
        // Exactly one shownChanged fires when a problem shows; none fires when the sheet is in
        // place, because the field was already hidden.
        QCOMPARE(shown.size(), 1);
    } else {
        QVERIFY(shown.isEmpty());
    }
}

// Many edits in one turn of the event loop give one judgement, and mending the line hides it.
void PlacementWarningTest::followsEditsOncePerTurn()
{
    Fixture f;
    auto &[window, editor, field, warning, shown] = f;
    editor->setPlainText(u"Do   Sol\nAndate\n"_s);
    // Both texts are set in the same turn, so nothing has been judged yet; only the second text is
    // judged once the loop runs.
    editor->setPlainText(u"Bella ciao\nDo   Sol\nStamattina\n"_s);
    QVERIFY(shown.isEmpty());
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).at(0).toBool());
    editor->setPlainText(u"Do   Sol\nStamattina\n"_s);
    // Mending the sheet sends a second signal, this time carrying false, and the field hides
    // again.
    QTRY_COMPARE(shown.size(), 2);
    QVERIFY(!shown.at(1).at(0).toBool());
    QVERIFY(!field->isVisibleTo(&window));
}

// Reachable by no key, the field is a notification: a screen reader says it when it appears, and
// says a notice that takes its place, but not each new line number while the user types.
void PlacementWarningTest::screenReadersHearItAppear()
{
    Fixture f;
    auto &[window, editor, field, warning, shown] = f;
    window.show();
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->role(), QAccessible::Notification);
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    // Accessibility events reach the update handler only while the platform side is active.
    platform->setActive(true);
    // The handler is a lambda with no captures, so the list it fills must be static; clearing it
    // keeps each run of the test separate.
    static QStringList heard;
    heard.clear();
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::ObjectShow && event->accessibleInterface() &&
            event->accessibleInterface()->role() == QAccessible::Notification)
            heard << event->accessibleInterface()->text(QAccessible::Name);
    });
    // The guard restores the previous handler and turns accessibility off even when a failed
    // QCOMPARE returns early.
    const auto restore = qScopeGuard([&] {
        QAccessible::installUpdateHandler(previous);
        platform->setActive(false);
    });
    editor->setPlainText(u"Do   Sol\nAndate\n\nRe   La\nper le strade\n"_s);
    warning.update();
    QCOMPARE(heard, QStringList{u"Accordi fuori posto alla riga 4: F6 per allineare"_s});
    editor->setPlainText(u"Do   Sol\nAndate\n\n\n\nRe   La\nper le strade\n"_s);
    warning.update();
    QCOMPARE(field->caption(), u"Accordi fuori posto alla riga 6: F6 per allineare"_s);
    QCOMPARE(heard.size(), 1);
    // A notice replacing the warning's text is announced as a new appearance, so the count reaches
    // two.
    warning.showNotice(u"Spunta + o - per scegliere se trasportare in su o in giù"_s);
    QCOMPARE(heard.size(), 2);
    QCOMPARE(heard.back(), u"Spunta + o - per scegliere se trasportare in su o in giù"_s);
}

QTEST_MAIN(PlacementWarningTest)
#include "placementwarning_test.moc"
