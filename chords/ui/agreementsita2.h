// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chords/chordshapes.h"

#include <QColor>
#include <QWidget>

class QComboBox;

// The chord diagram control: a list of chord names and the chosen fingering drawn as a fretboard.
class TAgreementsIta2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ColorLsBx READ colorLsBx WRITE SetColorLsBx)
public:
    explicit TAgreementsIta2(QWidget *parent = nullptr);

    QColor colorLsBx() const { return FColorLsBx; }
    void SetColorLsBx(const QColor &value);

    // Index into AgreementTable of the fingering on show; -1 before any choice and for a
    // fingering worked out beyond the table.
    int chordIndex() const { return FChordIndex; }
    // The fingering on show, empty when none is.
    std::optional<melvora::Frets> shownFrets() const;
    bool shownDerived() const { return m_shapes.derived(); }

    // Shows the first fingering of a chord written as a sheet writes it, under the list's own
    // spelling; a chord with no fingering empties the diagram and says so in the name field.
    // False, and nothing changed, when the text reads as no chord.
    bool showChordName(const QString &text);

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
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showShapes(melvora::ChordShapes shapes);
    void showPlace(int place);
    // The list's current item made the one its text names, so moving through the list goes on
    // from what was typed.
    void syncListToText();
    void listEditingFinished();
    void describeForAccessibility();

    QColor FColorLsBx = Qt::white;
    QComboBox *FLsBx = nullptr;
    // The list's own point size as last set, so an unchanged one is not set again.
    int FListPoints = 0;
    int FChordIndex = -1;
    melvora::ChordShapes m_shapes;
    int m_place = -1;
    // Set while focus moves between the name field and the diagram, or out of the control.
    bool m_movingFocus = false;
};
