// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the pictures of the README and the guide from the real windows.
#include "app/form1.h"
#include "app/songbookdialog.h"
#include "catalogue/ui/form4.h"
#include "chords/agreement.h"
#include "chords/ui/agreementsita2.h"
#include "widgets/gradbutton.h"
#include "widgets/sheeteditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <iostream>

using namespace melvora;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

bool save(QWidget *widget, const QString &path)
{
    settle();
    const bool ok = widget->grab().save(path);
    std::cout << (ok ? "wrote " : "could not write ") << path.toStdString() << '\n';
    return ok;
}

// Steps the diagram to the name's first fingering whose lowest pressed fret is at or above fret.
void showHighFingering(TAgreementsIta2 *diagram, const QString &name, int fret)
{
    auto *list = diagram->findChild<QComboBox *>();
    list->setCurrentIndex(list->findText(name));
    diagram->LsBxChange();
    for (int click = 0; click < 12 && diagram->chordIndex() >= 0; ++click) {
        const auto &frets = AgreementTable[std::size_t(diagram->chordIndex())].Frets;
        int lowest = 99;
        for (auto f : frets) {
            if (f > 0)
                lowest = std::min<int>(lowest, f);
        }
        if (lowest >= fret)
            break;
        QTest::mouseClick(diagram, Qt::LeftButton, {}, QPoint(diagram->width() / 2, 120));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    TForm1 form1;
    TForm4 form4(form1.RxRichEdit1);
    form1.setCatalogueWindow(&form4);
    form1.resize(1100, 720);
    form1.show();

    // A song from the sample catalogue, copied into the sheet and raised by one tone.
    form4.resize(1100, 800);
    form4.show();
    settle();
    form4.Codice_Canto->setEditText(QStringLiteral("C032"));
    form4.Codice_CantoChange();
    bool ok = save(&form4, out + QStringLiteral("/catalogo.png"));
    form4.CopiaClick();
    form1.GradButton19->click();
    showHighFingering(form1.Accordi, QStringLiteral("SOL"), 7);
    ok = save(&form1, out + QStringLiteral("/finestra-principale.png")) && ok;
    ok = save(form1.Accordi, out + QStringLiteral("/accordo-alto.png")) && ok;

    // A songbook of sample songs, one with a capo and one moved to another key, as
    // "Canzoniere..." makes it; scripts/screenshots turns its first song's page into a picture.
    SongbookDialog songbook([] { return SongbookDialog::OpenSheet{}; }, &form1);
    SongbookDialog::Dialogs answers;
    answers.openNames = [](QWidget *, const QString &, const QString &, const QString &) {
        return QStringList();
    };
    answers.openName = [](QWidget *, const QString &, const QString &, const QString &) {
        return QString();
    };
    answers.saveName = [&out](QWidget *, const QString &, const QString &, const QString &) {
        return out + QStringLiteral("/canzoniere.pdf");
    };
    answers.pickCodes = [](QWidget *, const QString &) {
        return QStringList{QStringLiteral("C032"), QStringLiteral("C019"), QStringLiteral("C010"),
                           QStringLiteral("C027")};
    };
    songbook.setDialogs(answers);
    songbook.titleField()->setText(QStringLiteral("Messa della sera"));
    songbook.addFromCatalogue();
    songbook.songList()->setCurrentRow(0);
    const int capo =
        songbook.capoBox()->findText(QStringLiteral("Capotasto al 2"), Qt::MatchStartsWith);
    songbook.capoBox()->setCurrentIndex(capo);
    emit songbook.capoBox()->activated(capo);
    songbook.songList()->setCurrentRow(1);
    const int key = songbook.keyBox()->findText(QStringLiteral("Mi minore"));
    songbook.keyBox()->setCurrentIndex(key);
    emit songbook.keyBox()->activated(key);
    songbook.songList()->setCurrentRow(0);
    songbook.resize(900, 560);
    songbook.show();
    ok = save(&songbook, out + QStringLiteral("/canzoniere-finestra.png")) && ok;
    const bool book = songbook.savePdf();
    std::cout << (book ? "wrote " : "could not write ")
              << (out + QStringLiteral("/canzoniere.pdf")).toStdString() << '\n';
    ok = book && ok;
    return ok ? 0 : 1;
}
