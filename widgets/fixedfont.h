// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace melvora {

// The sheet's typewriter family: "Courier New" where it is installed, otherwise an installed face
// drawn to its metrics, so the font system need not search all fonts for a substitute.
QString courierFamily();

// The typewriter family at a pixel size.
QFont courierFont(int pixels);

} // namespace melvora
