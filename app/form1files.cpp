// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sheet files: open, save, ChordPro, recent files, settings and autosave.
#include "app/form1.h"

#include "files/autosave.h"
#include "files/chordpro.h"
#include "files/filewriter.h"
#include "widgets/messages.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace melvora;

namespace melvora {
namespace {

constexpr int AutosaveDelayMs = 3000;

const QString SheetFilter =
    QStringLiteral("Canti (*.txt *.cho *.crd *.chopro *.chordpro);;Testo (*.txt);;"
                   "ChordPro (*.cho *.crd *.chopro *.chordpro);;Tutti i file (*)");
const QString ChordProFilter = QStringLiteral("ChordPro (*.cho *.chopro *.chordpro *.crd)");

QSettings settings()
{
    return QSettings(QStringLiteral("Melvora"), QStringLiteral("melvora"));
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString reason(const Error &error)
{
    return QString::fromStdString(error.message);
}

TForm1::FileDialogs standardDialogs()
{
    TForm1::FileDialogs d;
    d.openName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    d.saveName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    };
    d.askSave = [](QWidget *parent, const QString &fileName) {
        QMessageBox box(QMessageBox::Warning, ApplicationTitle,
                        QStringLiteral("Il canto «%1» ha modifiche non salvate.").arg(fileName),
                        QMessageBox::NoButton, parent);
        QPushButton *save = box.addButton(QStringLiteral("Salva"), QMessageBox::AcceptRole);
        QPushButton *discard =
            box.addButton(QStringLiteral("Non salvare"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        if (box.clickedButton() == save)
            return TForm1::SaveChoice::Save;
        if (box.clickedButton() == discard)
            return TForm1::SaveChoice::Discard;
        return TForm1::SaveChoice::Cancel;
    };
    d.askYesNo = [](QWidget *parent, const QString &question) {
        return QMessageBox::question(parent, ApplicationTitle, question) == QMessageBox::Yes;
    };
    return d;
}

} // namespace
} // namespace melvora

void TForm1::buildFileMenu()
{
    m_dialogs = standardDialogs();
    PopupMenu1->addSeparator();
    auto item = [this](QAction *&action, const char *name, const QString &caption,
                       const QKeySequence &key, auto handler) {
        action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    item(Apri1, "Apri1", QStringLiteral("Apri..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        if (!confirmDiscard(true))
            return;
        const QString path =
            m_dialogs.openName(this, QStringLiteral("Apri un canto"), dialogFolder(), SheetFilter);
        if (!path.isEmpty())
            openFile(path);
    });
    FileRecenti1 = PopupMenu1->addMenu(QStringLiteral("File recenti"));
    FileRecenti1->setObjectName(QStringLiteral("FileRecenti1"));
    item(Salva1, "Salva1", QStringLiteral("Salva"), QKeySequence(Qt::CTRL | Qt::Key_S),
         &TForm1::saveFile);
    item(Salvaconnome1, "Salvaconnome1", QStringLiteral("Salva con nome..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::saveFileAs);
    item(EsportaChordPro1, "EsportaChordPro1", QStringLiteral("Esporta ChordPro..."), {},
         &TForm1::exportChordPro);
    rebuildRecentMenu();

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setSingleShot(true);
    m_autosaveTimer->setInterval(AutosaveDelayMs);
    connect(m_autosaveTimer, &QTimer::timeout, this, &TForm1::writeAutosave);
    connect(RxRichEdit1, &SheetEditor::changed, this, &TForm1::sheetEdited);
    // Ahead of the editor's own handling, which would insert a dropped file's address as text.
    RxRichEdit1->viewport()->installEventFilter(this);
}

void TForm1::setFileDialogs(FileDialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool TForm1::fileDropEvent(QObject *watched, QEvent *event)
{
    if (watched == RxRichEdit1->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        const bool file = !urls.isEmpty() && urls.front().isLocalFile();
        if (!file)
            return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            const QString path = urls.front().toLocalFile();
            // After the drop has ended: the question and the file's reading need no drag.
            QTimer::singleShot(0, this, [this, path] { openFileAsking(path); });
        }
        return true;
    }
    return false;
}

void TForm1::sheetEdited()
{
    if (m_loading)
        return;
    if (!m_modified) {
        m_modified = true;
        updateTitle();
    }
    if (m_session)
        m_autosaveTimer->start();
}

void TForm1::updateTitle()
{
    const QString source = m_filePath.isEmpty() ? m_chordProPath : m_filePath;
    // A sheet never saved keeps the program's own title.
    if (source.isEmpty()) {
        setWindowTitle(ApplicationTitle + QStringLiteral("  ") + WebAddress);
        setWindowModified(false);
        return;
    }
    setWindowTitle(QFileInfo(source).fileName() + QStringLiteral("[*] - ") + ApplicationTitle);
    setWindowModified(m_modified);
}

bool TForm1::confirmDiscard(bool neverSavedToo)
{
    const QString source = m_filePath.isEmpty() ? m_chordProPath : m_filePath;
    if (!m_modified || (source.isEmpty() && !neverSavedToo))
        return true;
    const QString name =
        source.isEmpty() ? QStringLiteral("senza nome") : QFileInfo(source).fileName();
    switch (m_dialogs.askSave(this, name)) {
    case SaveChoice::Save:
        return saveFile();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void TForm1::loadSheet(Lines lines, const QString &path, const TextFormat &format, bool modified)
{
    m_loading = true;
    RxRichEdit1->setPlainText(QString());
    setSheetLines(std::move(lines));
    // An opened song is a new start: undoing past it would leave another song under its name.
    RxRichEdit1->clearUndoRedoStacks();
    m_loading = false;
    RxRichEdit1->setCaretPosition(0);
    m_filePath = path;
    m_chordProPath.clear();
    m_fileFormat = format;
    m_modified = modified;
    updateTitle();
}

bool TForm1::openFile(const QString &path)
{
    const Result<std::string> read = readTextFile(localPath(path));
    if (!read) {
        showErrorBox(this, QStringLiteral("Impossibile aprire «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(read.error())));
        m_settings.recent.remove(QFileInfo(path).absoluteFilePath());
        rebuildRecentMenu();
        return false;
    }
    DecodedText text = decodeText(*read);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (isChordProName(localPath(path))) {
        // Saved again it becomes a sheet: the song's own file stays ChordPro.
        loadSheet(chordProToSheet(text.lines), QString(), text.format, false);
        m_chordProPath = absolute;
        updateTitle();
    } else {
        loadSheet(std::move(text.lines), absolute, text.format, false);
    }
    m_settings.lastFolder = QFileInfo(absolute).absolutePath();
    addRecentFile(absolute);
    removeAutosave();
    return true;
}

bool TForm1::openFileAsking(const QString &path)
{
    return confirmDiscard(true) && openFile(path);
}

bool TForm1::writeSheet(const QString &path, TextFormat format)
{
    const Lines lines = sheetLines();
    std::optional<std::string> bytes = encodeText(lines, format);
    if (!bytes) {
        if (!m_dialogs.askYesNo(this, QStringLiteral("Il canto contiene caratteri che la codifica "
                                                     "del file (Windows-1252) non ha. "
                                                     "Salvarlo in UTF-8?")))
            return false;
        format.encoding = TextEncoding::Utf8;
        bytes = encodeText(lines, format);
    }
    if (const Result<void> written = writeFileSafely(localPath(path), *bytes); !written) {
        showErrorBox(this, QStringLiteral("Impossibile salvare «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(written.error())));
        return false;
    }
    m_fileFormat = format;
    return true;
}

bool TForm1::saveFile()
{
    if (m_filePath.isEmpty())
        return saveFileAs();
    if (!writeSheet(m_filePath, m_fileFormat))
        return false;
    m_modified = false;
    updateTitle();
    removeAutosave();
    return true;
}

bool TForm1::saveFileAs()
{
    // A song opened from ChordPro is offered as a text file of the same name.
    const QString suggested = m_chordProPath.isEmpty()
                                  ? dialogFolder()
                                  : QFileInfo(m_chordProPath).absolutePath() + QLatin1Char('/') +
                                        QFileInfo(m_chordProPath).completeBaseName() +
                                        QStringLiteral(".txt");
    QString path = m_dialogs.saveName(this, QStringLiteral("Salva il canto"), suggested,
                                      QStringLiteral("Testo (*.txt);;Tutti i file (*)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    // The new file takes the encoding and line ends of the one the sheet came from.
    if (!writeSheet(path, m_fileFormat))
        return false;
    m_filePath = QFileInfo(path).absoluteFilePath();
    m_chordProPath.clear();
    m_settings.lastFolder = QFileInfo(m_filePath).absolutePath();
    m_modified = false;
    updateTitle();
    addRecentFile(m_filePath);
    removeAutosave();
    return true;
}

bool TForm1::exportChordPro()
{
    QString path = m_dialogs.saveName(this, QStringLiteral("Esporta ChordPro"), dialogFolder(),
                                      ChordProFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cho");
    TextFormat format = m_fileFormat;
    std::optional<std::string> bytes = encodeText(sheetToChordPro(sheetLines()), format);
    if (!bytes) {
        format.encoding = TextEncoding::Utf8;
        bytes = encodeText(sheetToChordPro(sheetLines()), format);
    }
    if (const Result<void> written = writeFileSafely(localPath(path), *bytes); !written) {
        showErrorBox(this, QStringLiteral("Impossibile esportare «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(written.error())));
        return false;
    }
    m_settings.lastFolder = QFileInfo(path).absolutePath();
    return true;
}

QString TForm1::dialogFolder() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).absolutePath();
    return m_settings.lastFolder.isEmpty() ? QDir::homePath() : m_settings.lastFolder;
}

void TForm1::addRecentFile(const QString &path)
{
    m_settings.recent.add(path);
    rebuildRecentMenu();
}

void TForm1::rebuildRecentMenu()
{
    FileRecenti1->clear();
    for (const QString &path : m_settings.recent.paths()) {
        QAction *action = FileRecenti1->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openFileAsking(path); });
    }
    FileRecenti1->setEnabled(!m_settings.recent.paths().isEmpty());
}

QString TForm1::autosavePath() const
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/melvora/foglio-non-salvato.txt");
}

void TForm1::writeAutosave()
{
    if (!m_session || !m_autosaveLock || !m_modified)
        return;
    QDir().mkpath(QFileInfo(autosavePath()).absolutePath());
    const std::string bytes = encodeAutosave({localPath(m_filePath), m_fileFormat, sheetLines()});
    // Nothing to tell the user: the sheet in the window is whole, the next change tries again.
    static_cast<void>(writeFileSafely(localPath(autosavePath()), bytes));
}

void TForm1::removeAutosave()
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    if (m_session && m_autosaveLock)
        QFile::remove(autosavePath());
}

void TForm1::startSession()
{
    m_session = true;
    m_settings = WindowSettings::load(settings());
    m_savedGeometry = restoreGeometry(m_settings.geometry);
    if (m_settings.designPointSize) {
        const double scale = std::min(NoBDEResizerPanel1->scaleX(), NoBDEResizerPanel1->scaleY());
        RxRichEdit1->setPointSize(int(std::lround(*m_settings.designPointSize * scale)));
    }
    CheckBox3->setChecked(m_settings.englishSteps);
    rebuildRecentMenu();

    // One window keeps the autosave; a second one running at the same time leaves it alone.
    const QString folder = QFileInfo(autosavePath()).absolutePath();
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/foglio.lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return;
    m_autosaveLock = std::move(lock);
    const Result<std::string> bytes = readTextFile(localPath(autosavePath()));
    if (!bytes)
        return;
    std::optional<AutosaveRecord> record = decodeAutosave(*bytes);
    if (record && m_dialogs.askYesNo(this, QStringLiteral("Ripristinare il foglio non salvato?"))) {
        loadSheet(std::move(record->lines), QFile::decodeName(record->filePath.c_str()),
                  record->format, true);
        return;
    }
    QFile::remove(autosavePath());
}

bool TForm1::prepareToClose()
{
    if (!m_terminating && !confirmDiscard(false))
        return false;
    if (m_terminating)
        writeAutosave();
    else
        removeAutosave();
    saveSettings();
    return true;
}

void TForm1::closeForTermination()
{
    m_terminating = true;
    if (!close())
        m_terminating = false;
}

void TForm1::saveSettings()
{
    if (!m_session)
        return;
    m_settings.geometry = saveGeometry();
    const double scale = std::min(NoBDEResizerPanel1->scaleX(), NoBDEResizerPanel1->scaleY());
    if (scale > 0)
        m_settings.designPointSize = RxRichEdit1->pointSize() / scale;
    m_settings.englishSteps = CheckBox3->isChecked();
    QSettings store = settings();
    m_settings.save(store);
}
