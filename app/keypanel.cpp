// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keypanel.h"

#include "chords/capo.h"
#include "widgets/sheeteditor.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace melvora {

namespace {

// Takes the bytes as UTF-8 with their length given, so the conversion does not depend on a
// terminating null.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The wait after the sheet's last change before judging again. Each change restarts the
// single-shot timer, so a burst of typing costs one judgement.
constexpr int JudgeDelayMs = 150;

} // namespace

QString capoChoiceCaption(const CapoChoice &choice, NoteNaming naming)
{
    // Singular only for exactly one open chord. Any other count, 0 included, takes the plural, as
    // in "5 accordi aperti su 6".
    const QString open = (choice.openChords == 1 ? QStringLiteral("%1 accordo aperto su %2")
                                                 : QStringLiteral("%1 accordi aperti su %2"))
                             .arg(choice.openChords)
                             .arg(choice.chords);
    // Fret 0 names the key of the shapes as the key played without a capo. Any other fret names
    // the fret and the key of the shapes it uses.
    if (choice.fret == 0)
        return QStringLiteral("Senza capotasto: %1 (%2)")
            .arg(fromStd(keyName(choice.shapes, naming)), open);
    return QStringLiteral("Capotasto al %1° tasto: forme di %2 (%3)")
        .arg(choice.fret)
        .arg(fromStd(keyName(choice.shapes, naming)), open);
}

// The two menus get no QObject parent here. The destroyed connections below tie their deletion to
// the panel's.
KeyPanel::KeyPanel(SheetEditor *sheet, QLabel *label, QObject *parent)
    : QObject(parent), m_sheet(sheet), m_label(label),
      m_keyMenu(new QMenu(QStringLiteral("Trasporta in..."))),
      m_capoMenu(new QMenu(QStringLiteral("Capotasto..."))), m_delay(new QTimer(this))
{
    m_keyMenu->setObjectName(QStringLiteral("keyMenu"));
    m_capoMenu->setObjectName(QStringLiteral("capoMenu"));
    // The menus are filled when they open, for the sheet as it is then.
    connect(m_keyMenu, &QMenu::aboutToShow, this, &KeyPanel::fillKeyMenu);
    connect(m_capoMenu, &QMenu::aboutToShow, this, &KeyPanel::fillCapoMenu);
    connect(this, &QObject::destroyed, m_keyMenu, &QObject::deleteLater);
    connect(this, &QObject::destroyed, m_capoMenu, &QObject::deleteLater);
    m_delay->setSingleShot(true);
    m_delay->setInterval(JudgeDelayMs);
    connect(m_delay, &QTimer::timeout, this, &KeyPanel::update);
    // qOverload<> picks the argument-free start. Each change restarts the timer, so update runs
    // once, JudgeDelayMs after the last change.
    connect(m_sheet, &SheetEditor::changed, m_delay, qOverload<>(&QTimer::start));
    // Filled once now, so the menus' enabled state matches the sheet before either is first
    // opened.
    fillKeyMenu();
    fillCapoMenu();
}

std::optional<KeyPanel::Judged> KeyPanel::judge() const
{
    // Every call reads the sheet afresh. Nothing judged is kept between update, text and the
    // menus.
    const std::vector<SheetChord> chords = sheetChords(m_sheet->blocks());
    const std::optional<MusicalKey> written = judgeKey(chords);
    if (!written)
        return std::nullopt;
    Judged judged;
    judged.written = *written;
    judged.fret = capoFret(m_sheet->blocks());
    // The capo raises the written key by its fret, wrapping at 12: a written tonic of 10 with capo
    // 3 sounds at (10 + 3) % 12 = 1.
    judged.sounding = {(written->tonic + judged.fret) % 12, written->minor};
    judged.naming = sheetNaming(chords);
    return judged;
}

QString KeyPanel::text() const
{
    return textFor(judge());
}

QString KeyPanel::textFor(const std::optional<Judged> &judged)
{
    if (!judged)
        return {};
    // Without a capo the full key name. With one, keyChordName's form followed by the fret.
    if (judged->fret == 0)
        return QStringLiteral("Tonalità: ") + fromStd(keyName(judged->sounding, judged->naming));
    return QStringLiteral("Tonalità: %1 (capo %2)")
        .arg(fromStd(keyChordName(judged->sounding, judged->naming)))
        .arg(judged->fret);
}

void KeyPanel::update()
{
    // Stopped so that a timer still pending after a direct call does not judge the same sheet
    // again.
    m_delay->stop();
    const std::optional<Judged> judged = judge();
    m_keyMenu->setEnabled(judged.has_value());
    m_capoMenu->setEnabled(judged.has_value());
    // No key judged: the label is emptied, but its accessible name falls back to the bare word so
    // a screen reader still names it.
    if (!judged) {
        m_label->clear();
        m_label->setToolTip({});
        m_label->setAccessibleName(QStringLiteral("Tonalità"));
        return;
    }
    m_label->setText(textFor(judged));
    QString tip =
        QStringLiteral("Il canto è in %1").arg(fromStd(keyName(judged->sounding, judged->naming)));
    if (judged->fret > 0)
        tip += QStringLiteral(": con il capotasto al %1° tasto si suona in forme di %2")
                   .arg(judged->fret)
                   .arg(fromStd(keyName(judged->written, judged->naming)));
    tip += QStringLiteral(". Tasto destro: Trasporta in..., Capotasto...");
    m_label->setToolTip(tip);
    // The accessible name follows the visible text.
    m_label->setAccessibleName(m_label->text());
}

void KeyPanel::fillKeyMenu()
{
    m_keyMenu->clear();
    const std::optional<Judged> judged = judge();
    m_keyMenu->setEnabled(judged.has_value());
    if (!judged)
        return;
    // Exclusive group: checking one key unchecks the others. The key the song sounds in starts
    // checked.
    auto *group = new QActionGroup(m_keyMenu);
    for (const MusicalKey key : keysOfMode(judged->sounding.minor)) {
        QAction *action = m_keyMenu->addAction(fromStd(keyName(key, judged->naming)));
        action->setCheckable(true);
        action->setChecked(key == judged->sounding);
        group->addAction(action);
        // With a capo the list names what the song sounds in; the chords written are its shapes.
        const MusicalKey shapes{(key.tonic - judged->fret + 12) % 12, key.minor};
        // Built now, from the written key to those shapes, and copied into the lambda. Picking the
        // action emits the command for the sheet as it was when the menu opened.
        const SheetCommand command = keyChangeCommand(judged->written, shapes);
        connect(action, &QAction::triggered, this, [this, command] { emit keyChosen(command); });
    }
}

void KeyPanel::fillCapoMenu()
{
    m_capoMenu->clear();
    const std::vector<CapoChoice> choices = capoChoices(m_sheet->blocks());
    // No capo choice for the sheet leaves the menu empty and disabled.
    m_capoMenu->setEnabled(!choices.empty());
    if (choices.empty())
        return;
    // The fret the sheet already states is the checked line.
    const int current = capoFret(m_sheet->blocks());
    const NoteNaming naming = sheetNaming(sheetChords(m_sheet->blocks()));
    auto *group = new QActionGroup(m_capoMenu);
    for (const CapoChoice &choice : choices) {
        QAction *action = m_capoMenu->addAction(capoChoiceCaption(choice, naming));
        action->setCheckable(true);
        action->setChecked(choice.fret == current);
        group->addAction(action);
        // Copied out so the lambda holds the fret itself, not a reference into choices, which ends
        // with this function.
        const int fret = choice.fret;
        connect(action, &QAction::triggered, this, [this, fret] { emit capoChosen(fret); });
    }
}

} // namespace melvora
