// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/fixedfont.h"
#include "widgets/lazylineedit.h"

#include <QFontInfo>
#include <QTest>

using namespace melvora;

using namespace Qt::StringLiterals;

// Each slot checks how text is laid out: courierFont against the face a plain request resolves to,
// and LazyLineEdit against a plain QLineEdit given the same font.
class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void courierFamilyIsTheFaceTheFontSystemWouldPick();
    void lazyLineEditFollowsFontChanges_data();
    void lazyLineEditFollowsFontChanges();
};

void FontsTest::courierFamilyIsTheFaceTheFontSystemWouldPick()
{
    // The reference request is the same family with a typewriter style hint at 12 pixels, so both
    // sides resolve through the same font matching.
    QFont asked(u"Courier New"_s);
    asked.setStyleHint(QFont::TypeWriter);
    asked.setPixelSize(12);
    // QFontInfo reports the face actually matched rather than the one asked for, so the comparison
    // holds even where that family is not installed.
    QCOMPARE(QFontInfo(courierFont(12)).family(), QFontInfo(asked).family());
    QVERIFY(QFontInfo(courierFont(12)).fixedPitch());
    // The pixel size given is kept as asked: 17 in, 17 out.
    QCOMPARE(courierFont(17).pixelSize(), 17);
}

void FontsTest::lazyLineEditFollowsFontChanges_data()
{
    // Each row runs the layout test once: true sets the font before the field is first shown,
    // false after.
    QTest::addColumn<bool>("changedWhileHidden");
    QTest::newRow("changed while hidden") << true;
    QTest::newRow("changed while shown") << false;
}

static QRect caretRect(const QLineEdit &edit)
{
    // The caret rectangle from the input-method query; its x position after the text grows with
    // the font's advances.
    return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

// The caret's place after the text shows which font the field has laid its text out in.
void FontsTest::lazyLineEditFollowsFontChanges()
{
    QFETCH(bool, changedWhileHidden);
    // At 30 pixels four wide letters differ enough from the default font that a layout in the
    // wrong font moves the caret.
    const QFont big = courierFont(30);
    // The reference is a plain QLineEdit given the font before its first show, so its caret is the
    // expected one.
    QLineEdit reference;
    reference.setFont(big);
    reference.setText(u"MMMM"_s);
    reference.resize(400, 50);
    reference.show();

    LazyLineEdit edit;
    edit.setText(u"MMMM"_s);
    edit.resize(400, 50);
    if (!changedWhileHidden)
        edit.show();
    // In the false row the field is already on screen when the font changes; in the true row it is
    // not yet.
    edit.setFont(big);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(caretRect(edit), caretRect(reference));

    // Text typed afterwards is laid out in the same font.
    edit.setText(u"MMMMMMMM"_s);
    // The reference gets the same text so both fields lay out eight letters before the carets are
    // compared again.
    reference.setText(u"MMMMMMMM"_s);
    QCOMPARE(caretRect(edit), caretRect(reference));
}

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
