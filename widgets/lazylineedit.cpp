// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/lazylineedit.h"

#include <QEvent>

namespace melvora {

void LazyLineEdit::changeEvent(QEvent *event)
{
    // While the field is hidden, only QWidget's share of the font change runs; QLineEdit's
    // relayout waits and is flagged.
    if (event->type() == QEvent::FontChange && !isVisible()) {
        m_fontPending = true;
        QWidget::changeEvent(event);
        return;
    }
    QLineEdit::changeEvent(event);
}

void LazyLineEdit::showEvent(QShowEvent *event)
{
    // The held-back font change is replayed once, before the base show handling, so the field
    // shows laid out in its last font.
    if (m_fontPending) {
        m_fontPending = false;
        QEvent change(QEvent::FontChange);
        QLineEdit::changeEvent(&change);
    }
    QLineEdit::showEvent(event);
}

} // namespace melvora
