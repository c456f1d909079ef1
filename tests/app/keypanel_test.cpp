// SPDX-License-Identifier: GPL-3.0-or-later
// The key in the peach panel and its two lists, as a user meets them in the main window.
#include "app/form1.h"
#include "app/keypanel.h"
#include "chords/agreement.h"
#include "chords/ui/agreementsita2.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace melvora;
using namespace Qt::StringLiterals;

namespace {

const QString mib = u"Mib      Lab   Sib7  Mib\nTu scendi dalle stelle\n"
                    u"Dom   Fam  Sib7   Mib\no re del cielo\n"_s;

QAction *openAndFind(QMenu *menu, const QString &startsWith)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(startsWith))
            return action;
    }
    return nullptr;
}

} // namespace

class KeyPanelTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheKeyAndFollowsTyping();
    void movesToAPickedKeyInOneStep();
    void capoRewritesTheShapesInOneStep();
};

void KeyPanelTest::showsTheKeyAndFollowsTyping()
{
    TForm1 form;
    form.RxRichEdit1->setPlainText(mib);
    // Calling update() directly makes the label current at once; later edits below are followed
    // only after the event loop turns, which is why those checks use QTRY_COMPARE.
    form.keyPanel()->update();
    // The label names both the tonic and the mode, "maggiore" for this sheet.
    QCOMPARE(form.keyLabel()->text(), u"Tonalità: Mib maggiore"_s);
    QVERIFY(form.keyPanel()->keyMenu()->isEnabled());
    // A sheet without chords shows nothing and offers nothing.
    form.RxRichEdit1->setPlainText(u"solo parole\nnessun accordo\n"_s);
    QTRY_COMPARE(form.keyLabel()->text(), QString());
    // With no key found, both lists are disabled, not just emptied.
    QVERIFY(!form.keyPanel()->keyMenu()->isEnabled());
    QVERIFY(!form.keyPanel()->capoMenu()->isEnabled());
    form.RxRichEdit1->setPlainText(u"Lam   Rem  Mi7  Lam\nparole\n"_s);
    // A sheet built on Lam is named "minore", so the label follows the mode as well as the tonic.
    QTRY_COMPARE(form.keyLabel()->text(), u"Tonalità: La minore"_s);
}

void KeyPanelTest::movesToAPickedKeyInOneStep()
{
    TForm1 form;
    form.RxRichEdit1->setPlainText(mib);
    form.keyPanel()->update();
    // The list holds the twelve keys of the sheet's mode, its own ticked.
    QAction *own = openAndFind(form.keyPanel()->keyMenu(), u"Mib maggiore"_s);
    QVERIFY(own && own->isChecked());
    // Exactly twelve rows, one per tonic in the sheet's own mode, so major and minor keys are
    // never offered side by side.
    QCOMPARE(form.keyPanel()->keyMenu()->actions().size(), 12);
    QAction *sol = openAndFind(form.keyPanel()->keyMenu(), u"Sol maggiore"_s);
    QVERIFY(sol);
    // Triggering the row rewrites the whole sheet. Mib to Sol moves Lab to Do, Sib7 to Re7, Dom to
    // Mim and Fam to Lam. Each chord keeps its starting column: Mib, Lab, Sib7, Mib start at 0, 9,
    // 15, 21, and so do Sol, Do, Re7, Sol. The blanks after a chord grow or shrink to make this
    // so.
    sol->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), u"Sol      Do    Re7   Sol\nTu scendi dalle stelle\n"
                                              u"Mim   Lam  Re7    Sol\no re del cielo\n"_s);
    QCOMPARE(form.keyLabel()->text(), u"Tonalità: Sol maggiore"_s);
    // One undo restores the original, so the whole transposition is a single history step.
    form.Annulla->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), mib);
}

void KeyPanelTest::capoRewritesTheShapesInOneStep()
{
    TForm1 form;
    form.RxRichEdit1->setPlainText(mib);
    form.keyPanel()->update();
    QMenu *capo = form.keyPanel()->capoMenu();
    emit capo->aboutToShow();
    // MaxCapoFret + 1 rows, one of them the row without a capo; the first row built for this sheet
    // is fret 3.
    QCOMPARE(capo->actions().size(), MaxCapoFret + 1);
    // Capo at fret 3 turns the sounding Mib into the Do shape. The count is over the five
    // different chords in the sheet (Mib, Lab, Sib7, Dom, Fam), four of which become open shapes.
    QCOMPARE(capo->actions().front()->text(),
             u"Capotasto al 3° tasto: forme di Do maggiore (4 accordi aperti su 5)"_s);
    // Applying the capo puts an empty line and a "Capotasto al 3° tasto" line above the sheet and
    // rewrites every chord as the shape played, with columns kept as in the transposition above.
    capo->actions().front()->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(),
             u"\nCapotasto al 3° tasto\nDo       Fa    Sol7  Do\nTu scendi dalle stelle\n"
             u"Lam   Rem  Sol7   Do\no re del cielo\n"_s);
    // The label keeps the sounding key and adds the fret in brackets.
    QCOMPARE(form.keyLabel()->text(), u"Tonalità: Mib (capo 3)"_s);
    // The diagram draws the shape the hands play first.
    QCOMPARE(AgreementTable[std::size_t(form.Accordi->chordIndex())].Name, "DO");
    // The capo's own row is ticked; none gives the sounding chords back.
    QVERIFY(openAndFind(capo, u"Capotasto al 3°"_s)->isChecked());
    // Choosing the row without a capo removes the capo lines and gives back the sounding chords.
    openAndFind(capo, u"Senza capotasto"_s)->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), mib);
    // Two undos are needed, one for removing the capo and one for adding it; each change is a
    // single step.
    form.Annulla->trigger();
    form.Annulla->trigger();
    QCOMPARE(form.RxRichEdit1->toPlainText(), mib);
    // One open shape is said in the singular.
    form.RxRichEdit1->setPlainText(u"Fa#\nparole\n"_s);
    form.keyPanel()->update();
    emit capo->aboutToShow();
    // All captions are gathered so that a failure prints every row, not just the missing one.
    QStringList captions;
    for (const QAction *action : capo->actions())
        captions << action->text();
    QVERIFY2(captions.filter(u"(1 accordo aperto su 1)"_s).size() > 0,
             qPrintable(captions.join('\n')));
    QVERIFY(captions.filter(u"1 accordi"_s).isEmpty());
}

QTEST_MAIN(KeyPanelTest)
#include "keypanel_test.moc"
