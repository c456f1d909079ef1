// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/resizerpanel.h"

#include "widgets/sheeteditor.h"

#include <algorithm>
#include <cmath>

namespace melvora {

ResizerPanel::ResizerPanel(QSize designSize, QWidget *parent)
    : QWidget(parent), m_designSize(designSize)
{
    // The desktop's logical DPI against 96, kept between 0.5 and 4: 144 DPI gives 1.5.
    m_textScale = std::clamp(logicalDpiY() / 96.0, 0.5, 4.0);
    resize(designSize);
}

void ResizerPanel::addControl(QWidget *control, QRect designGeometry)
{
    // The design font size is taken once, at registration; refit always scales from it, so
    // repeated resizes never compound rounding.
    const QFont f = control->font();
    // Points are turned into pixels as the font system does, without loading the font to ask.
    const double px = f.pixelSize() > 0
                          ? f.pixelSize()
                          : std::round(f.pointSizeF() * control->logicalDpiY() / 72.0);
    m_controls.push_back({control, designGeometry, px});
    control->setGeometry(designGeometry);
}

void ResizerPanel::setDesignGeometry(QWidget *control, QRect designGeometry)
{
    for (Control &c : m_controls) {
        if (c.widget != control)
            continue;
        c.design = designGeometry;
        // The edges are scaled and rounded, not the origin and the size, so controls that share a
        // design edge still share it after scaling; width and height stay at least 1.
        const int left = int(std::lround(designGeometry.left() * m_sx));
        const int top = int(std::lround(designGeometry.top() * m_sy));
        const int right = int(std::lround((designGeometry.left() + designGeometry.width()) * m_sx));
        const int bottom =
            int(std::lround((designGeometry.top() + designGeometry.height()) * m_sy));
        control->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
        // A widget that was never registered is ignored.
        return;
    }
}

void ResizerPanel::refit()
{
    m_sx = double(width()) / m_designSize.width();
    m_sy = double(height()) / m_designSize.height();
    // Fonts follow the smaller axis so text fits both ways: scaled 1.5 wide and 1.2 tall, fonts
    // grow by 1.2.
    const double fontScale = std::min(m_sx, m_sy);
    const double sheetScale = fontScale / m_textScale;
    // The editor is given the ratio to the previous sheet scale, not the scale itself, so a size
    // the user chose is kept. With a text scale of 1.5, a font scale going from 1.5 to 1.8 moves
    // the sheet scale from 1.0 to 1.2, and the editor's points are multiplied by 1.2.
    const double sheetRatio = sheetScale / m_sheetScale;
    m_sheetScale = sheetScale;
    for (Control &c : m_controls) {
        // A QPointer becomes null when its control is destroyed; such entries are skipped but stay
        // in the list.
        if (!c.widget)
            continue;
        const int left = int(std::lround(c.design.left() * m_sx));
        const int top = int(std::lround(c.design.top() * m_sy));
        const int right = int(std::lround((c.design.left() + c.design.width()) * m_sx));
        const int bottom = int(std::lround((c.design.top() + c.design.height()) * m_sy));
        c.widget->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
        // The sheet keeps the size the user chose with the font commands, scaled along.
        if (auto *editor = qobject_cast<SheetEditor *>(c.widget.data())) {
            editor->rescaleFont(sheetRatio);
            continue;
        }
        QFont f = c.widget->font();
        // Every other control gets an absolute pixel size: a 12 px design caption at a scale of
        // 1.25 becomes 15 px, and never less than 1 px.
        f.setPixelSize(std::max(1, int(std::lround(c.designFontPx * fontScale))));
        c.widget->setFont(f);
    }
}

void ResizerPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize lays out and scales the controls again for the new size.
    refit();
}

} // namespace melvora
