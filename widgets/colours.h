// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace melvora {

// The two pastels both windows paint their fields with: one name each, so the windows match.
inline const QColor MoneyGreen(192, 220, 192);
inline const QColor Peach(240, 202, 166);

// Paints role in a fixed colour and the text drawn on it in black, whatever the desktop theme: a
// dark theme's white text would be unreadable on the pastels.
void setFixedBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color);

} // namespace melvora
