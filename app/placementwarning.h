// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/placementcheck.h"

#include <QObject>
#include <QString>

namespace melvora {

class GradButton;
class SheetEditor;

// The amber field under the sheet: names the first line out of place (a chord command would miss
// chords or change lyrics there) or the first chord it cannot read, and hides when all is well.
// It follows the sheet's edits by itself, judging again only the lines they touched.
class PlacementWarning : public QObject {
    Q_OBJECT
public:
    PlacementWarning(SheetEditor *sheet, GradButton *field, QObject *parent = nullptr);

    // What the field says for the sheet as it is now; empty when nothing is out of place.
    QString text();
    // Shows or hides the field for the sheet as it is now.
    void update();
    // The same, once per turn of the event loop however many edits came before it.
    void schedule();
    // A word for what the user just did ("tick + or -"), shown in the field until the sheet
    // changes or clearNotice; a line out of place is named again after it.
    void showNotice(const QString &notice);
    void clearNotice();
    // The step selector's "Notaz. anglosassone": ticked over Italian chords it would write them
    // in English letters, which the field says before a step runs.
    void setEnglishTick(bool ticked);

signals:
    // The window gives the sheet its room back, or makes room for the field.
    void shownChanged(bool shown);

private:
    SheetEditor *m_sheet;
    GradButton *m_field;
    PlacementCheck m_check;
    QString m_notice;
    bool m_englishTick = false;
    bool m_pending = false;
};

} // namespace melvora
