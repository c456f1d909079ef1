// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

#include <algorithm>
#include <cmath>

namespace melvora {

// The two pastels both windows paint their fields with: one name each, so the windows match.
inline const QColor MoneyGreen(192, 220, 192);
inline const QColor Peach(240, 202, 166);

// Paints role in a fixed colour and the text drawn on it in black, whatever the desktop theme: a
// dark theme's white text would be unreadable on the pastels.
void setFixedBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// The focus mark of a field: the styles draw it in the highlight colour, a little darker, where
// the frame was. Chosen from the colour around the field (a fixed one, else the desktop's window
// colour), it stands at 3:1 or more against that frame in a light theme and in a dark one; the
// selected text on it follows.
void setFocusMarkColours(QWidget *widget, const QColor &around = QColor());

// WCAG relative luminance and contrast ratio, 1 to 21.
inline double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace melvora
