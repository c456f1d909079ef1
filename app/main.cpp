// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "catalogue/ui/form4.h"
#include "chords/chordshapes.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace melvora;

namespace melvora {
namespace {
int signalPipe[2] = {-1, -1};

constexpr char helpText[] =
    "Uso: melvora [OPZIONE] [FILE]\n"
    "Trasporta gli accordi di un canto: righe di accordi sopra righe di testo, in un\n"
    "carattere a spaziatura fissa. Con un FILE si apre con quel canto.\n"
    "\n"
    "  -h, --help     mostra questo aiuto ed esce\n"
    "      --version  mostra la versione ed esce\n"
    "\n"
    "Accetta anche le opzioni comuni dei programmi Qt (-platform, -style...).\n"
    "Il catalogo crd.txt si cerca prima in $XDG_DATA_HOME/melvora/ (di solito\n"
    "~/.local/share/melvora/), con le cartelle mid/, pdf/ e mp3/ accanto, poi accanto\n"
    "al programma, poi in ../share/melvora/ dalla cartella del programma.\n"
    "Dalla riga di comando: melvora-cli --help. Manuale: man melvora.\n";

// Answered before any window system is contacted, so they work without a display.
// Returns the exit status, or -1 when the program should start.
int answerInformationOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        if (!help && std::strcmp(argv[i], "--version") != 0)
            continue;
        if (help)
            std::fputs(helpText, stdout);
        else
            std::printf("melvora %s\n"
                        "Licenza GPLv3+: GNU GPL versione 3 o successiva "
                        "<https://gnu.org/licenses/gpl.html>.\n"
                        "Questo è software libero: lo si può modificare e ridistribuire.\n"
                        "Non c'è ALCUNA GARANZIA, nei limiti consentiti dalla legge.\n",
                        MelvoraVersion);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return -1;
}

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// A logout, a closed terminal or Ctrl+C closes the window the ordinary way, its sheet kept,
// instead of killing the process.
void closeOnTerminate(TForm1 &form, QSocketNotifier *&notifier)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        form.closeForTermination();
        // A box open in a loop of its own (a question, an error about a file, the restore
        // question) would outlive the window and hold the autosave's lock for ever: every loop
        // ends, each box answering as if cancelled, and the program after them.
        if (form.isTerminating())
            QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
} // namespace
} // namespace melvora

int main(int argc, char **argv)
{
    if (const int status = answerInformationOption(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QString::fromLatin1(MelvoraVersion));
    QApplication::setDesktopFileName(QStringLiteral("melvora"));
    installItalianQtTranslations();
    useTableFingeringsInLegends();

    // A file grown past the size limit (ulimit -f) fails to save with a message instead of
    // killing the window.
    std::signal(SIGXFSZ, SIG_IGN);

    TForm1 form1;
    TForm4 form4(form1.RxRichEdit1);
    form1.setCatalogueWindow(&form4);
    QSocketNotifier *notifier = nullptr;
    closeOnTerminate(form1, notifier);
    form1.startSession();
    // Ended while a box of the start was open: the window is not shown again.
    if (form1.isTerminating())
        return 0;
    if (form1.hasSavedGeometry())
        form1.show();
    else
        form1.showMaximized();
    // "melvora canto.txt", and what a file manager's "Apri con" passes.
    for (const QString &argument : QApplication::arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            form1.openFileAsking(argument);
            break;
        }
    }
    if (form1.isTerminating())
        return 0;
    return QApplication::exec();
}
