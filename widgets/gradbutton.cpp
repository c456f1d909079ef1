// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/gradbutton.h"

#include "widgets/fixedfont.h"

#include <QAccessibleWidget>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace melvora {

namespace {

// A command is a push button; a field shows a value and does nothing on a click, so
// assistive technology hears a label.
class GradButtonAccessible : public QAccessibleWidget {
public:
    explicit GradButtonAccessible(GradButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        if (button()->isNotice())
            return QAccessible::Notification;
        return button()->isField() ? QAccessible::StaticText : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->caption();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        if (button()->isField())
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (!button()->isField() && action == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    GradButton *button() const { return static_cast<GradButton *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(GradButton::staticMetaObject.className()))
        return new GradButtonAccessible(static_cast<GradButton *>(object));
    return nullptr;
}

} // namespace

GradButton::GradButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFont(courierFont(12));
    // Reached with Tab, never taken by a click: the focus stays where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setCaption(caption);
}

void GradButton::setCaption(const QString &caption)
{
    // A field told its same value again (the line count after a chord command) repaints nothing.
    if (caption == text() && caption == accessibleName())
        return;
    setText(caption);
    setAccessibleName(caption);
    update();
}

void GradButton::announce()
{
    // Orca says a notification when it turns to showing, so the event it heard at first is sent
    // again.
    if (!isVisible() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void GradButton::setCaptionColor(const QColor &color)
{
    m_captionColor = color;
    update();
}

void GradButton::setField(bool field)
{
    m_field = field;
    setFocusPolicy(field ? Qt::NoFocus : Qt::TabFocus);
}

void GradButton::setFaceColor(const QColor &color)
{
    m_face = color;
    update();
}

QSize GradButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 12, fm.height() + 6};
}

void GradButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    QColor top = m_face.lighter(isDown() ? 110 : 160);
    QColor bottom = isDown() ? m_face.darker(120) : m_face;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(r, gradient);
    // The one-pixel frame as four fills: the same pixels without stroking a path.
    const QColor edge = m_face.darker(160);
    p.fillRect(r.left(), r.top(), r.width(), 1, edge);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, edge);
    p.fillRect(r.left(), r.top(), 1, r.height(), edge);
    p.fillRect(r.right(), r.top(), 1, r.height(), edge);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }

    if (text().isEmpty())
        return;
    const QFont &font = captionFont(std::max(1, r.width() - 4));
    p.setFont(font);
    // The caption as outlines over a dark rim that also fills the glyphs: white captions stay
    // at least 4.5:1 against what is right behind them, whatever the face's shade.
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text());
    const QPointF origin(
        std::round(r.left() + (r.width() - width) / 2),
        std::round(r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent()));
    QPainterPath path;
    path.addText(origin, font, text());
    p.setRenderHint(QPainter::Antialiasing);
    const QColor rim = m_face.darker(400);
    const double rimWidth = std::max(2.0, font.pixelSize() / 5.0);
    p.strokePath(path, QPen(rim, rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, rim);
    p.fillPath(path, m_captionColor);
}

const QFont &GradButton::captionFont(int room) const
{
    if (m_fit.room == room && m_fit.text == text() && m_fit.base == font())
        return m_fit.font;
    m_fit = {text(), room, font(), font()};
    // A caption wider than the face is drawn smaller rather than cut. In a fixed-pitch font each
    // ASCII character takes one cell, so the caption is measured without being shaped.
    const QFontMetricsF metrics(m_fit.font);
    const bool cells = QFontInfo(m_fit.font).fixedPitch() &&
                       std::all_of(m_fit.text.begin(), m_fit.text.end(), [](QChar c) {
                           return c.unicode() >= 0x20 && c.unicode() < 0x7f;
                       });
    const int advance = static_cast<int>(std::lround(
        cells ? metrics.horizontalAdvance(QLatin1Char('M')) * static_cast<double>(m_fit.text.size())
              : metrics.horizontalAdvance(m_fit.text)));
    if (advance > room && m_fit.font.pixelSize() > 0)
        m_fit.font.setPixelSize(std::max(1, m_fit.font.pixelSize() * room / advance));
    return m_fit.font;
}

void GradButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace melvora
