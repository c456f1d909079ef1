// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace melvora {

// The two pastels both windows paint their fields with: one name each, so the windows match.
inline const QColor MoneyGreen(192, 220, 192);
inline const QColor Peach(240, 202, 166);

} // namespace melvora
