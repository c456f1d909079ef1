// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/colours.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace melvora::testsupport {

// The measure is the one the windows draw with (widgets/colours.h).

// A dark desktop theme: Fusion with light text on dark faces.
inline QPalette darkPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, QColor(45, 45, 45));
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, QColor(240, 240, 240));
    return palette;
}

// Every control under root, root too, that paints a background of its own instead of the
// application's and writes on it at less than 4.5:1, with the ratio.
inline QStringList unreadableFixedBackgrounds(const QWidget *root)
{
    static const std::pair<QPalette::ColorRole, QPalette::ColorRole> drawnOn[] = {
        {QPalette::Window, QPalette::WindowText},
        {QPalette::Base, QPalette::Text},
        {QPalette::Button, QPalette::ButtonText},
    };
    QList<const QWidget *> widgets = root->findChildren<const QWidget *>();
    widgets.prepend(root);
    QStringList faults;
    for (const QWidget *widget : widgets) {
        const QPalette own = widget->palette();
        const QPalette application = QApplication::palette(widget);
        for (const auto &[background, text] : drawnOn) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                const QColor back = own.color(group, background);
                if (back == application.color(group, background))
                    continue;
                const double ratio = contrast(own.color(group, text), back);
                if (ratio < 4.5)
                    faults.append(widget->objectName() + QLatin1Char('/') +
                                  QLatin1String(widget->metaObject()->className()) +
                                  QStringLiteral(" role %1: %2").arg(background).arg(ratio));
            }
        }
    }
    return faults;
}

} // namespace melvora::testsupport
