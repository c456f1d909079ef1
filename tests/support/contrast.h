// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/colours.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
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

// The drop-down arrow's glyph against the face around it, inside the arrow's frame.
inline double arrowContrast(QComboBox *field)
{
    const QImage image = field->grab().toImage();
    QStyleOptionComboBox option;
    option.initFrom(field);
    option.editable = field->isEditable();
    const QRect glyph =
        field->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, field)
            .adjusted(4, 4, -4, -4);
    const QColor face = image.pixelColor(glyph.topLeft());
    double best = 0;
    for (int y = glyph.top(); y <= glyph.bottom(); ++y) {
        for (int x = glyph.left(); x <= glyph.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), face));
    }
    return best;
}

// The focus mark: what taking the focus from elsewhere changes around the field's text, as the
// change between the two pictures.
inline double focusMarkContrast(QComboBox *field, QWidget *elsewhere)
{
    elsewhere->setFocus(Qt::TabFocusReason);
    const QImage unfocused = field->grab().toImage();
    field->setFocus(Qt::TabFocusReason);
    const QImage focused = field->grab().toImage();
    const QRect text = field->lineEdit() ? field->lineEdit()->geometry() : QRect();
    double best = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (!text.contains(x, y))
                best =
                    std::max(best, contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
        }
    }
    return best;
}

} // namespace melvora::testsupport
