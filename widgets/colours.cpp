// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/colours.h"

#include <QApplication>
#include <QWidget>

namespace melvora {

namespace {

QPalette::ColorRole textOn(QPalette::ColorRole background)
{
    switch (background) {
    case QPalette::Window:
        return QPalette::WindowText;
    case QPalette::Button:
        return QPalette::ButtonText;
    default:
        return QPalette::Text;
    }
}

} // namespace

void setFixedBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    // Only the text drawn on this background: a child button keeps the theme's face and its text.
    const QPalette::ColorRole text = textOn(role);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, text, Qt::black);
    palette.setColor(QPalette::Disabled, text, QColor(80, 80, 80));
    widget->setPalette(palette);
}

void setFocusMarkColours(QWidget *widget, const QColor &around)
{
    // The desktop's window colour, which the frame is drawn from; the field's own palette may
    // not have followed a change of theme yet.
    const QColor window =
        around.isValid() ? around : QApplication::palette(widget).color(QPalette::Window);
    const bool lightWindow = window.lightnessF() > 0.5;
    const QColor highlight = lightWindow ? QColor(24, 78, 140) : QColor(142, 197, 255);
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, lightWindow ? Qt::white : Qt::black);
    }
    widget->setPalette(palette);
}

} // namespace melvora
