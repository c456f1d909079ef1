// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace melvora {

// A line edit that lays its text out for a new font only once it is shown. A hidden field that is
// being placed and scaled would otherwise load every font size it passes through.
class LazyLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_fontPending = false;
};

} // namespace melvora
