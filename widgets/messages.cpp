// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/messages.h"

#include "melvoraversion.h"
#include "text/utf8.h"

#include <QMessageBox>

namespace melvora {

namespace {
// A function-local static exists from its first use, so the sink works whatever order the statics
// are built in.
MessageSink &sink()
{
    static MessageSink s;
    return s;
}

const QString caption = QStringLiteral("Melvora ") + QLatin1String(MelvoraVersion);
} // namespace

void showErrorBox(QWidget *parent, const QString &message)
{
    // withPeriod works on std::string: toStdString and fromStdString convert through UTF-8, so
    // accented text comes back unchanged.
    const QString text = QString::fromStdString(withPeriod(message.toStdString()));
    // A set sink takes the message in place of the box and receives the text with the period
    // already added.
    if (sink()) {
        sink()(MessageKind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void showMessage(QWidget *parent, const QString &text)
{
    // Plain messages reach the sink exactly as given, with no period added.
    if (sink()) {
        sink()(MessageKind::Plain, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageSink(MessageSink s)
{
    sink() = std::move(s);
}

} // namespace melvora
