// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/bookpdf.h"

#include "songbook/ui/bookpainter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QScopeGuard>

#include <cstdio>

#include <memory>

namespace melvora {

namespace {

QtMessageHandler g_louder = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        if (g_louder)
            g_louder(type, context, message);
        else
            fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace

Result<void> bookPdfReady()
{
    return {};
}

Result<std::string> bookPdf(const Book &book, const BookOptions &options)
{
    // Fonts need an application; a program without windows gets one that needs no display.
    std::unique_ptr<QGuiApplication> application;
    QtMessageHandler previous = nullptr;
    if (!QCoreApplication::instance()) {
        // Qt's notes on its own set-up ("XDG_RUNTIME_DIR not set") are no news for the user of
        // a command.
        previous = qInstallMessageHandler(quietHandler);
        g_louder = previous;
        static int argc = 3;
        static char name[] = "melvora", platform[] = "-platform", offscreen[] = "offscreen";
        static char *argv[] = {name, platform, offscreen, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    const auto restore = qScopeGuard([&] {
        if (application)
            qInstallMessageHandler(previous);
    });
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUpBookDevice(writer, options, QString::fromStdString(book.title));
        if (!paintBook(writer, book, options))
            return Error{ErrorKind::Other, "il PDF non si è potuto comporre", {}};
    }
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace melvora
