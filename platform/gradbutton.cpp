#include "gradbutton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

GradButton::GradButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(12);
    setFont(mono);
    setCaption(caption);
}

void GradButton::setCaption(const QString &caption)
{
    setText(caption);
    setAccessibleName(caption);
    update();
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
    p.setPen(m_face.darker(160));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }

    // A caption wider than the face is drawn smaller rather than cut.
    QFont f = font();
    const int room = std::max(1, r.width() - 4);
    int advance = QFontMetrics(f).horizontalAdvance(text());
    if (advance > room && f.pixelSize() > 0) {
        f.setPixelSize(std::max(1, f.pixelSize() * room / advance));
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text());
}

void GradButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
