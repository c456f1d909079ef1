// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ui/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace melvora {

namespace {

// The exact name if it is there, else the first entry spelt the same in other letter case:
// collections copied from Windows rarely keep the case the catalogue uses.
QString findEntry(const QString &folder, const QString &name, QDir::Filters kind)
{
    const QFileInfo exact(folder + name);
    if (kind.testFlag(QDir::Dirs) ? exact.isDir() : exact.isFile())
        return exact.filePath();
    const QStringList entries = QDir(folder).entryList(
        kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    }
    return QString();
}

// The file a row names for code, or empty with the failure in result.
QString resolve(const QString &programFolder, const QString &code, const MediaRow &media,
                int &result)
{
    result = LaunchPathNotFound;
    if (programFolder.isEmpty() || !isSafeSongCode(code))
        return QString();
    const QString folder = findEntry(programFolder, QString::fromLatin1(media.folder), QDir::Dirs);
    if (folder.isEmpty())
        return QString();
    result = LaunchFileNotFound;
    return findEntry(folder + QLatin1Char('/'), code + QString::fromLatin1(media.fileEnd),
                     QDir::Files);
}

} // namespace

QString launchMessage(int result)
{
    switch (result) {
    case LaunchFileNotFound:
        return QStringLiteral("File non trovato.");
    case LaunchPathNotFound:
        return QStringLiteral("Percorso non corretto.");
    case LaunchNoAssociation:
        return QStringLiteral("Nessuna applicazione è associata all'estensione del file.");
    default:
        return QString();
    }
}

bool isSafeSongCode(const QString &code)
{
    // Without a separator no code can be an absolute path either.
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\')) ||
        code.contains(QLatin1String("..")))
        return false;
    for (const QChar c : code) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

MediaLauncher::MediaLauncher()
{
    // Qt's own call reports success as soon as the opener starts, whatever the opener finds.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!program.isEmpty()) {
        m_opener = programOpener(program);
        return;
    }
    m_opener = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
}

MediaLauncher::Opener MediaLauncher::programOpener(const QString &program, int waitMs)
{
    return [program, waitMs](const QString &path) {
        auto *process = new QProcess;
        process->setProgram(program);
        process->setArguments({path});
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        if (!process->waitForFinished(waitMs)) {
            // The opener runs the player itself: let it go on and tidy up after it.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return true;
        }
        const bool opened =
            process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    };
}

int MediaLauncher::open(const QString &programFolder, const QString &code, int row) const
{
    if (row < 0 || row >= int(MediaRows.size()))
        return 0;
    int result = 0;
    const QString path = resolve(programFolder, code, MediaRows[std::size_t(row)], result);
    if (path.isEmpty())
        return result;
    return m_opener(path) ? LaunchOpened : LaunchNoAssociation;
}

MediaList::MediaList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    for (const MediaRow &row : MediaRows)
        addItem(QString::fromLatin1(row.text));
}

void MediaList::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    setCurrentRow(index.row());
    emit rowPicked(index.row());
}

// A drag over the rows picks nothing more.
void MediaList::mouseMoveEvent(QMouseEvent *) {}

void MediaList::mouseReleaseEvent(QMouseEvent *) {}

// The press of the second click has picked the row already.
void MediaList::mouseDoubleClickEvent(QMouseEvent *) {}

void MediaList::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (before >= 0)
            emit rowPicked(before);
        return;
    default:
        break;
    }
    // Moving through the rows opens nothing: a user browsing with the keyboard would otherwise
    // start a player with every step.
    QListWidget::keyPressEvent(event);
}

} // namespace melvora
