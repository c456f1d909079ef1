// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/fixedfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace melvora {

QString courierFamily()
{
    // The family is looked up once per process, on the first call, so a font installed later does
    // not change it.
    static const QString family = [] {
        const QString wanted = QStringLiteral("Courier New");
        const QStringList installed = QFontDatabase::families();
        // Faces metric-compatible with Courier New, as fontconfig's own aliases list them.
        for (const QString &name :
             {wanted, QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}) {
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        // When none of the three faces is installed, the name Courier New is still returned and
        // the font system chooses its substitute.
        return wanted;
    }();
    return family;
}

QFont courierFont(int pixels)
{
    QFont f(courierFamily());
    // The TypeWriter hint steers that substitution toward a fixed-pitch face.
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(pixels);
    return f;
}

} // namespace melvora
