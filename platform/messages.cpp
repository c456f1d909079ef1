#include "messages.h"

#include <QMessageBox>

namespace {
MessageSink &sink()
{
    static MessageSink s;
    return s;
}

const QString caption = QStringLiteral("Melvora 1.12");
} // namespace

QString withPeriod(const QString &message)
{
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

void showErrorBox(QWidget *parent, const QString &message)
{
    const QString text = withPeriod(message);
    if (sink()) {
        sink()(MessageKind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void showMessage(QWidget *parent, const QString &text)
{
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
