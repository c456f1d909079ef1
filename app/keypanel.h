// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chords/capo.h"
#include "transpose/key.h"
#include "transpose/sheetcommands.h"

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QMenu;
class QTimer;

namespace melvora {

class SheetEditor;

// "Capotasto al 3° tasto: forme di Do maggiore (5 accordi aperti su 6)": a line of
// "Capotasto..." and of the songbook's capo list.
QString capoChoiceCaption(const CapoChoice &choice, NoteNaming naming);

// The sheet's key in the peach panel ("Tonalità: Sol maggiore"), kept up to date as the sheet
// changes, and the two lists that act on it: "Trasporta in..." (the twelve keys of its mode) and
// "Capotasto..." (capo frets, best first). The window runs what the user picks.
class KeyPanel : public QObject {
    Q_OBJECT
public:
    KeyPanel(SheetEditor *sheet, QLabel *label, QObject *parent = nullptr);

    QMenu *keyMenu() const { return m_keyMenu; }
    QMenu *capoMenu() const { return m_capoMenu; }

    // What the label says for the sheet as it is now; empty when it has no chord.
    QString text() const;
    // The label for the sheet as it is now.
    void update();

signals:
    // A key picked from "Trasporta in...": the command that moves the sheet there.
    void keyChosen(const melvora::SheetCommand &command);
    // A fret picked from "Capotasto..." (0: no capo).
    void capoChosen(int fret);

private:
    struct Judged {
        MusicalKey written; // the key of the chords as the sheet writes them
        MusicalKey sounding;
        int fret = 0;
        NoteNaming naming = NoteNaming::Italian;
    };
    std::optional<Judged> judge() const;
    static QString textFor(const std::optional<Judged> &judged);
    void fillKeyMenu();
    void fillCapoMenu();

    SheetEditor *m_sheet;
    QLabel *m_label;
    QMenu *m_keyMenu;
    QMenu *m_capoMenu;
    // Judged again a moment after typing stops, not on every key.
    QTimer *m_delay;
};

} // namespace melvora
