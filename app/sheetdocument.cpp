// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sheetdocument.h"

#include "files/chordpro.h"
#include "files/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <cerrno>

namespace melvora {

namespace {

// Autosave waits this long after the last edit. Each edit restarts the single-shot timer.
constexpr int AutosaveDelayMs = 3000;

std::string localPath(const QString &path)
{
    // The path in the local file-name encoding, as the std::string file functions take it.
    return QFile::encodeName(path).toStdString();
}

} // namespace

SheetDocument::SheetDocument(LinesSource lines, QObject *parent)
    : QObject(parent), m_lines(std::move(lines)), m_autosaveTimer(new QTimer(this))
{
    m_autosaveTimer->setSingleShot(true);
    m_autosaveTimer->setInterval(AutosaveDelayMs);
    connect(m_autosaveTimer, &QTimer::timeout, this, &SheetDocument::writeAutosave);
}

SheetDocument::~SheetDocument() = default;

Result<SheetDocument::Loaded> SheetDocument::read(const QString &path)
{
    std::optional<FileStamp> stamp;
    Result<std::string> bytes = readTextFile(localPath(path), MaxSheetFileBytes, &stamp);
    if (!bytes)
        return bytes.error();
    DecodedText text = decodeText(*bytes);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Saved again it becomes a sheet: the song's own file stays ChordPro.
    if (isChordProName(localPath(path)))
        return Loaded{chordProToSheet(text.lines), text.format, QString(), absolute};
    return Loaded{std::move(text.lines), text.format, absolute, QString(), stamp};
}

void SheetDocument::adopt(const Loaded &loaded, bool modified)
{
    m_filePath = loaded.filePath;
    m_chordProPath = loaded.chordProPath;
    m_format = loaded.format;
    m_modified = modified;
    // Only a load that brought a stamp replaces the one held.
    if (loaded.stamp) {
        m_stampPath = loaded.filePath;
        m_stamp = loaded.stamp;
    }
    emit stateChanged();
}

std::optional<std::string> SheetDocument::encode(const Lines &lines, const TextFormat &format)
{
    return encodeText(lines, format);
}

Result<void> SheetDocument::writeBytes(const QString &path, std::string_view bytes)
{
    return writeFileSafely(localPath(path), bytes);
}

// After a save, the sheet no longer comes from ChordPro. It takes the stamp of the file just
// written and drops the autosave, since the disk now holds the sheet.
void SheetDocument::saved(const QString &absolutePath, const TextFormat &format)
{
    m_filePath = absolutePath;
    m_chordProPath.clear();
    m_format = format;
    m_modified = false;
    m_stampPath = absolutePath;
    m_stamp = fileStamp(localPath(absolutePath));
    removeAutosave();
    emit stateChanged();
}

bool SheetDocument::changedOnDisk() const
{
    // False with no file, a stamp taken for another path, or no stamp at all.
    if (m_filePath.isEmpty() || m_stampPath != m_filePath || !m_stamp)
        return false;
    // A file gone is no file replaced: saving makes it again.
    const std::optional<FileStamp> now = fileStamp(localPath(m_filePath));
    // A file missing now gives no stamp, and so false.
    return now && *now != *m_stamp;
}

void SheetDocument::edited()
{
    // stateChanged is emitted only on the first edit after a save or load.
    if (!m_modified) {
        m_modified = true;
        emit stateChanged();
    }
    if (m_autosaving)
        m_autosaveTimer->start();
}

void SheetDocument::backToSaved()
{
    if (!m_modified)
        return;
    m_modified = false;
    emit stateChanged();
}

QString SheetDocument::placePath(int place) const
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Follows the XDG base-directory rule: an unset or relative XDG_STATE_HOME falls back to
    // ~/.local/state.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    // Place 1 (and anything below) uses the plain name. Place 3 is foglio-non-salvato-3.txt.
    return state + (place <= 1 ? QStringLiteral("/melvora/foglio-non-salvato.txt")
                               : QStringLiteral("/melvora/foglio-non-salvato-%1.txt").arg(place));
}

QString SheetDocument::autosavePath() const
{
    return placePath(m_place);
}

void SheetDocument::startAutosave()
{
    m_autosaving = true;
    // Every place shares place 1's folder.
    const QString folder = QFileInfo(placePath(1)).absolutePath();
    QDir().mkpath(folder);
    // Each place has its lock; a place whose window still runs is left alone. A place holding a
    // sheet comes first, so a second start after two windows crashed brings the second back.
    std::unique_ptr<QLockFile> firstFree;
    int firstFreePlace = 0;
    for (int place = 1; place <= AutosavePlaces; ++place) {
        auto lock = std::make_unique<QLockFile>(
            folder + (place == 1 ? QStringLiteral("/foglio.lock")
                                 : QStringLiteral("/foglio-%1.lock").arg(place)));
        // A stale time of 0 keeps the lock from being judged stale by its age. tryLock(0) does not
        // wait, so a lock held elsewhere is skipped at once.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        // Example: place 1 is held, 2 is free and empty, 3 is free and holds a file. Place 2 is
        // kept as firstFree, 3 is taken, and 2's lock is released when firstFree goes out of
        // scope.
        if (QFileInfo::exists(placePath(place))) {
            m_autosaveLock = std::move(lock);
            m_place = place;
            break;
        }
        if (!firstFree) {
            firstFree = std::move(lock);
            firstFreePlace = place;
        }
    }
    if (!m_autosaveLock && firstFree) {
        m_autosaveLock = std::move(firstFree);
        m_place = firstFreePlace;
    }
    // No place free: autosaving stays on, but writeAutosave, keepOnClose and removeAutosave do
    // nothing.
    if (!m_autosaveLock)
        return;
    // Only the lock's holder writes the autosave: a half-written copy left by a killed run is
    // nobody's and would stay for ever.
    const QString name = QFileInfo(autosavePath()).fileName();
    // Files named after the autosave with a leading dot and any suffix, hidden ones included.
    const QStringList stale =
        QDir(folder).entryList({QLatin1Char('.') + name + QStringLiteral(".*")},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : stale)
        QFile::remove(folder + QLatin1Char('/') + file);
}

SheetDocument::Recovery SheetDocument::takeRecovery()
{
    Recovery recovery;
    if (!m_autosaveLock)
        return recovery;
    const QString path = autosavePath();
    // True only when the mark left by keepOnClose existed.
    recovery.leftOnClose = QFile::remove(leftMarkPath());
    const Result<std::string> bytes = readTextFile(localPath(path), MaxAutosaveBytes);
    if (bytes) {
        recovery.record = decodeAutosave(*bytes);
        if (recovery.record)
            return recovery;
        recovery.fault = Recovery::Fault::Damaged;
    } else if (bytes.error().kind == ErrorKind::System && bytes.error().systemError == ENOENT) {
        return recovery;
    } else {
        // Any read error other than size counts as damage.
        recovery.fault = bytes.error().kind == ErrorKind::TooLarge ? Recovery::Fault::TooLarge
                                                                   : Recovery::Fault::Damaged;
    }
    // Never over an earlier copy kept aside: each may hold a sheet.
    for (int n = 1; n <= 100 && !recovery.movedAside; ++n) {
        const QString aside = path + QStringLiteral(".danneggiato") +
                              (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        recovery.movedAside = QFile::rename(path, aside);
        recovery.keptPath = aside;
        // A failed rename ends the search.
        if (!recovery.movedAside)
            break;
    }
    if (!recovery.movedAside) {
        // The next autosave would write over it.
        recovery.keptPath = path;
        // Dropping the lock stops this run from writing the autosave, marking it, or removing it.
        m_autosaveLock.reset();
    }
    return recovery;
}

void SheetDocument::writeAutosave()
{
    // Nothing is written while autosave is off, no place is locked, or the sheet is unmodified.
    if (!m_autosaving || !m_autosaveLock || !m_modified)
        return;
    QDir().mkpath(QFileInfo(autosavePath()).absolutePath());
    // m_lines is called here, so the copy is the sheet as it is at this moment.
    const std::string bytes = encodeAutosave({localPath(m_filePath), m_format, m_lines()});
    // The reader would refuse it; the autosave written before stays the one offered.
    if (bytes.size() > MaxAutosaveBytes)
        return;
    // Nothing to tell the user: the sheet in the window is whole, the next change tries again.
    static_cast<void>(writeFileSafely(localPath(autosavePath()), bytes));
}

void SheetDocument::keepOnClose()
{
    writeAutosave();
    // The mark is only written when an autosave file stands beside it.
    if (!m_autosaving || !m_autosaveLock || !QFileInfo::exists(autosavePath()))
        return;
    QFile mark(leftMarkPath());
    // An empty mark file. takeRecovery reports it as leftOnClose at the next start.
    static_cast<void>(mark.open(QIODevice::WriteOnly));
}

void SheetDocument::removeAutosave()
{
    m_autosaveTimer->stop();
    // Only the holder of the place's lock removes its files.
    if (m_autosaving && m_autosaveLock) {
        QFile::remove(autosavePath());
        QFile::remove(leftMarkPath());
    }
}

} // namespace melvora
