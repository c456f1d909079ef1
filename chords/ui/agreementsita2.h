// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chords/chordshapes.h"

#include <QAccessible>
#include <QColor>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;

// The chord diagram control: a list of chord names and the chosen fingering drawn as a fretboard.
class TAgreementsIta2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ColorLsBx READ colorLsBx WRITE SetColorLsBx)
public:
    explicit TAgreementsIta2(QWidget *parent = nullptr);
    ~TAgreementsIta2() override;

    QColor colorLsBx() const { return FColorLsBx; }
    void SetColorLsBx(const QColor &value);

    // Index into AgreementTable of the fingering on show; -1 before any choice and for a
    // fingering worked out beyond the table.
    int chordIndex() const { return FChordIndex; }
    // The fingering on show, empty when none is.
    std::optional<melvora::Frets> shownFrets() const;
    bool shownDerived() const { return m_place >= 0 && m_shapes.derivedAt(std::size_t(m_place)); }
    // Which of the chord's fingerings is on show, from 0, and how many it has; -1 and 0 when
    // none is.
    int shownPlace() const { return m_place; }
    int fingeringCount() const { return static_cast<int>(m_shapes.fingerings.size()); }
    // What the box says in place of a diagram ("Nessuna diteggiatura per «H7»"); empty while a
    // fingering or nothing is on show.
    QString message() const { return m_message; }

    // Shows a chord written as a sheet writes it: the fingering that sounds it as the sheet
    // means it first (see soundingShapesFor), the field naming it in the list's own spelling. A
    // word with no fingering empties the diagram and says so inside the box, the field keeping
    // the word. False when no fingering is on show.
    bool showChordName(const QString &text);
    // Shows no chord: the box and the field empty, as at start.
    void clearChord();

    // A fingering of the chord on show as screen readers meet it, and what they hear of it.
    QAccessibleInterface *fingeringAccessible(int place) const;
    QString fingeringText(int place) const;

    void FillLsBx();
    void LsBxChange();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Resize();
    int FretShift() const;
    void Paint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showShapes(melvora::ChordShapes shapes, const QString &written);
    void showPlace(int place);
    // The list's current item made the one its text names, so moving through the list goes on
    // from what was typed.
    void syncListToText();
    void listEditingFinished();
    void describeForAccessibility();

    QColor FColorLsBx = Qt::white;
    QComboBox *FLsBx = nullptr;
    // Names the field to screen readers; hidden from the eye under the field.
    QLabel *m_fieldLabel = nullptr;
    // The list's own point size as last set, so an unchanged one is not set again.
    int FListPoints = 0;
    int FChordIndex = -1;
    melvora::ChordShapes m_shapes;
    int m_place = -1;
    QString m_message;
    // The sheet's word last shown, so the caret resting on it does no work.
    QString m_shownText;
    // Screen readers' handles of the fingerings on show, made as they are asked for.
    mutable std::vector<QAccessible::Id> m_fingeringIds;
    // Set while focus moves between the name field and the diagram, or out of the control.
    bool m_movingFocus = false;
};
