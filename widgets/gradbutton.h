// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace melvora {

// A flat button with a vertical gradient face and a white monospaced caption; without a click
// handler it serves as a read-only field.
class GradButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit GradButton(const QString &caption = QString(), QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);

    QColor faceColor() const { return m_face; }
    void setFaceColor(const QColor &color);

    // White unless set; drawn over a dark outline, so it reads on the light half of any face.
    QColor captionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);

    // A field shows a value and does nothing on a click: assistive technology hears a label.
    bool isField() const { return m_field; }
    void setField(bool field);

    // A notice appears by itself, where the eye is: screen readers say it when it is shown, and
    // again on announce(), as a desktop notification.
    bool isNotice() const { return m_notice; }
    void setNotice(bool notice) { m_notice = notice; }
    void announce();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The font the caption is drawn in when the face leaves it room pixels.
    const QFont &captionFont(int room) const;

    QColor m_face{0, 128, 128};
    QColor m_captionColor{Qt::white};
    bool m_field = false;
    bool m_notice = false;
    // Measuring the caption is the dearest part of a paint; it is redone only when the caption,
    // the room or the font changed.
    struct CaptionFit {
        QString text;
        int room = -1;
        QFont base;
        QFont font;
    };
    mutable CaptionFit m_fit;
};

} // namespace melvora
