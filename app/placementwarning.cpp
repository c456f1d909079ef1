// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/placementwarning.h"

#include "transpose/chordline.h"
#include "transpose/key.h"
#include "transpose/legend.h"
#include "widgets/gradbutton.h"
#include "widgets/sheeteditor.h"

#include <QTimer>

namespace melvora {

PlacementWarning::PlacementWarning(SheetEditor *sheet, GradButton *field, QObject *parent)
    : QObject(parent), m_sheet(sheet), m_field(field)
{
    // Heard by a screen reader when it appears, as a user who sees it notices it.
    m_field->setNotice(true);
    // When the editor reports no rewritten rows, the replaced range (first, removed, added) goes
    // to the check. Otherwise only those rows are checked again.
    connect(m_sheet, &SheetEditor::linesReplaced, this, [this](int first, int removed, int added) {
        const std::vector<int> &rows = m_sheet->changedLines();
        if (rows.empty())
            m_check.linesReplaced(std::size_t(first), std::size_t(removed), std::size_t(added));
        else
            m_check.linesRewritten(rows);
        // Any edit ends a notice. The field is judged again at the next turn of the event loop.
        m_notice.clear();
        schedule();
    });
}

QString PlacementWarning::text()
{
    // Precedence: a notice, then the first misplaced line, then the first unreadable chord, then
    // the Italian-naming hint.
    if (!m_notice.isEmpty())
        return m_notice;
    const SheetEditor::Blocks &lines = m_sheet->blocks();
    if (const std::size_t first = m_check.firstMisplaced(lines); first != NoMisplacedLine) {
        QString what;
        switch (lineKindAt(lines, first)) {
        case LineKind::Chord:
            what = QStringLiteral("Accordi fuori posto");
            break;
        case LineKind::Inline:
            what = QStringLiteral("Accordi tra parentesi");
            break;
        default:
            what = QStringLiteral("Testo al posto degli accordi");
            break;
        }
        // Lines are counted from 1 for the user, so index 4 is shown as "riga 5".
        return QStringLiteral("%1 alla riga %2: F6 per allineare").arg(what).arg(first + 1);
    }
    if (const std::size_t bad = m_check.firstUnreadable(lines); bad != NoMisplacedLine) {
        // A mistyped chord stays as written while the others move: the player should know.
        const std::string_view token = unreadableChord(lines[bad]);
        // No unreadable chord token on that line means the fault there is a fingering legend to
        // review.
        if (token.empty()) {
            const std::string_view legend = staleLegend(lines[bad]);
            return QStringLiteral("Diteggiatura da rivedere alla riga %1: %2")
                .arg(bad + 1)
                .arg(QString::fromUtf8(legend.data(), qsizetype(legend.size())));
        }
        return QStringLiteral("Accordo non riconosciuto alla riga %1: %2")
            .arg(bad + 1)
            .arg(QString::fromUtf8(token.data(), qsizetype(token.size())));
    }
    if (m_englishTick) {
        const std::vector<SheetChord> chords = sheetChords(lines);
        // Only a sheet with chords, named in Italian, while the English tick is on.
        if (!chords.empty() && sheetNaming(chords) == NoteNaming::Italian)
            return QStringLiteral("Accordi in italiano: togli la spunta a «Notaz. anglosassone»");
    }
    return {};
}

void PlacementWarning::update()
{
    m_pending = false;
    const QString caption = text();
    const bool show = !caption.isEmpty();
    if (show)
        m_field->setCaption(caption);
    // isVisibleTo the parent gives the field's own state even while the window is hidden. Nothing
    // is emitted when it is already right.
    if (show == m_field->isVisibleTo(m_field->parentWidget()))
        return;
    // Emitted before the field is shown or hidden.
    emit shownChanged(show);
    m_field->setVisible(show);
}

void PlacementWarning::showNotice(const QString &notice)
{
    // Read before update, which may show the field.
    const bool wasShown = m_field->isVisibleTo(m_field->parentWidget());
    m_notice = notice;
    update();
    // The answer to what the user just did is heard even where the field stood already; a line
    // number moving as the user types is not.
    if (wasShown)
        m_field->announce();
}

void PlacementWarning::clearNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    update();
}

void PlacementWarning::setEnglishTick(bool ticked)
{
    if (m_englishTick == ticked)
        return;
    m_englishTick = ticked;
    update();
}

void PlacementWarning::schedule()
{
    // Coalesces: a second call before the zero-delay timer fires does nothing, and update clears
    // the flag.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &PlacementWarning::update);
}

} // namespace melvora
