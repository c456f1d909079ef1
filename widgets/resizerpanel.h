// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace melvora {

// Fills its window and keeps every registered control's position, size and font in proportion
// to its own size, measured against the design size.
class ResizerPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResizerPanel(QSize designSize, QWidget *parent = nullptr);

    QSize designSize() const { return m_designSize; }
    // The desktop's text scaling (its logical DPI against 96): a window this much larger than the
    // design size shows captions and sheet at the size the user asked the desktop for.
    double textScale() const { return m_textScale; }
    QSize scaledDesignSize() const { return (QSizeF(m_designSize) * m_textScale).toSize(); }

    // Registers a control at its design geometry (in its parent's design coordinates).
    void addControl(QWidget *control, QRect designGeometry);

    // Moves a registered control to a new design geometry, scaled at once.
    void setDesignGeometry(QWidget *control, QRect designGeometry);

    // Lays out and scales every control for the panel's current size.
    void refit();

    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect design;
        double designFontPx;
    };

    QSize m_designSize;
    std::vector<Control> m_controls;
    double m_sx = 1;
    double m_sy = 1;
    double m_textScale = 1;
    // The sheet's points already follow the desktop's DPI; only the rest of the scale is its own.
    double m_sheetScale = 1;
};

} // namespace melvora
