// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Melvora's windows, a bare window of the same libraries or one showing a single caption,
// prints the wall clock (nanoseconds) once the first frame is painted and quits;
// scripts/bench-startup runs each as a process and compares time and memory.
#include "app/form1.h"
#include "catalogue/ui/form4.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace melvora;

namespace {
class FirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Runs once the whole frame, children included, has been painted.
            QTimer::singleShot(0, qApp, [] {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::printf("%lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// Every variant fills the screen's free area, with or without a window manager to maximise it,
// so each paints the same number of pixels.
void showFilling(QWidget &window)
{
    window.resize(QGuiApplication::primaryScreen()->availableSize());
    window.showMaximized();
}

} // namespace

int main(int argc, char **argv)
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    FirstFrame firstFrame;
    if (bare) {
        QWidget window;
        window.installEventFilter(&firstFrame);
        showFilling(window);
        return QApplication::exec();
    }
    // The font system's own share: what any window pays to draw a single caption.
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        QLabel window(QStringLiteral("Melvora"));
        window.setFont(QFont(QStringLiteral("Courier New")));
        window.installEventFilter(&firstFrame);
        showFilling(window);
        return QApplication::exec();
    }
    QApplication::setApplicationName(ApplicationTitle);
    TForm1 form1;
    TForm4 form4(form1.RxRichEdit1);
    form1.setCatalogueWindow(&form4);
    form1.installEventFilter(&firstFrame);
    showFilling(form1);
    return QApplication::exec();
}
