// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's sheet files: open, save, ChordPro, recent files, settings and autosave.
#include "app/form1.h"
#include "app/placementwarning.h"

#include "files/chordpro.h"
#include "widgets/messages.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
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

// Two windows that crashed ask one question each at the next start: each names its sheet by its
// first words and the time it was last kept.
QString restoreQuestion(const AutosaveRecord &record, const QDateTime &kept)
{
    // Keeps the first line that still has text once its whitespace is collapsed by simplified().
    // When every line is blank, the loop ends with an empty string, and the question then leaves
    // out the sheet's opening words.
    QString first;
    for (const std::string &line : record.lines) {
        first = QString::fromUtf8(line.data(), qsizetype(line.size())).simplified();
        if (!first.isEmpty())
            break;
    }
    // A long first line is cut to 39 characters, trimmed and given an ellipsis, so at most 40
    // characters appear. A 50-character line becomes its first 39 characters, without any trailing
    // space, followed by "…".
    constexpr qsizetype shown = 40;
    if (first.size() > shown)
        first = first.left(shown - 1).trimmed() + QChar(0x2026);
    // The question grows one optional part at a time: the opening words, then the file the changes
    // belong to, then when the autosave was kept. It ends with the question mark.
    QString question = QStringLiteral("Ripristinare il foglio non salvato");
    if (!first.isEmpty())
        question += QStringLiteral(" che comincia con «%1»").arg(first);
    // The record holds the path as bytes in the local file-name encoding, and decodeName turns
    // them back into a QString. Only the bare file name is shown, not its folder.
    if (!record.filePath.empty())
        question += QStringLiteral(" (modifiche a «%1»)")
                        .arg(QFileInfo(QFile::decodeName(record.filePath.c_str())).fileName());
    // kept comes from the autosave file's modification time. QFileInfo gives an invalid QDateTime
    // when the file is not there, and then the time part is left out.
    if (kept.isValid())
        question += QStringLiteral(", tenuto il %1 alle %2")
                        .arg(QLocale(QLocale::Italian).toString(kept.date(), QLocale::ShortFormat),
                             kept.time().toString(QStringLiteral("HH:mm")));
    return question + QLatin1Char('?');
}

// The first entry groups every kind the program opens, so the open dialog shows text and ChordPro
// songs together from the start.
const QString SheetFilter =
    QStringLiteral("Canti (*.txt *.cho *.crd *.chopro *.chordpro);;Testo (*.txt);;"
                   "ChordPro (*.cho *.crd *.chopro *.chordpro);;Tutti i file (*)");
const QString ChordProFilter = QStringLiteral("ChordPro (*.cho *.chopro *.chordpro *.crd)");

// Each call builds a new QSettings over the same organisation and application store. startSession
// reads through it and saveSettings writes through it.
QSettings settings()
{
    return QSettings(QStringLiteral("Melvora"), QStringLiteral("melvora"));
}

// The engine's message is read as UTF-8, which is what QString::fromStdString assumes.
QString reason(const Error &error)
{
    return QString::fromStdString(error.message);
}

// The real Qt dialogs. buildFileMenu installs them, so a setFileDialogs made before buildFileMenu
// would be overwritten. Tests replace them afterwards.
TForm1::FileDialogs standardDialogs()
{
    TForm1::FileDialogs d;
    d.openName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    d.saveName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        // The window asks itself, once the name has its suffix: the dialog would check the name
        // as typed, "canto", and never "canto.txt".
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // Closing the box or pressing Escape picks neither Save nor Discard, so it falls through to
    // Cancel. Save is the default button for Enter.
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
    // A plain yes/no question, used for switching to UTF-8 and for restoring a crashed sheet.
    d.askYesNo = [](QWidget *parent, const QString &question) {
        return QMessageBox::question(parent, ApplicationTitle, question) == QMessageBox::Yes;
    };
    // No is the default button here, so pressing Enter never replaces a file.
    d.askReplace = [](QWidget *parent, const QString &question) {
        return QMessageBox::question(parent, ApplicationTitle, question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    return d;
}

} // namespace
} // namespace melvora

// Creates m_document, which every other file method dereferences. It must therefore run before any
// of them, and after PopupMenu1 and RxRichEdit1 exist.
void TForm1::buildFileMenu()
{
    m_dialogs = standardDialogs();
    PopupMenu1->addSeparator();
    // Each command goes into the popup menu and is also added to the window itself. This keeps its
    // shortcut working while the menu is closed, with WindowShortcut limiting it to this window.
    auto item = [this](QAction *&action, const char *name, const QString &caption,
                       const QKeySequence &key, auto handler) {
        action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    // Asks about unsaved changes before showing the dialog, even for a sheet never saved.
    // Cancelling either question leaves the sheet untouched.
    item(Apri1, "Apri1", QStringLiteral("Apri..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        if (!confirmDiscard(true))
            return;
        const QString path =
            m_dialogs.openName(this, QStringLiteral("Apri un canto"), dialogFolder(), SheetFilter);
        if (!path.isEmpty())
            openFile(path);
    });
    // Filled by rebuildRecentMenu from m_settings.recent. The list stays empty until startSession
    // loads the settings.
    FileRecenti1 = PopupMenu1->addMenu(QStringLiteral("File recenti"));
    FileRecenti1->setObjectName(QStringLiteral("FileRecenti1"));
    item(Salva1, "Salva1", QStringLiteral("Salva"), QKeySequence(Qt::CTRL | Qt::Key_S),
         &TForm1::saveFile);
    item(Salvaconnome1, "Salvaconnome1", QStringLiteral("Salva con nome..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::saveFileAs);
    // Has no shortcut; the empty key sequence sets none.
    item(EsportaChordPro1, "EsportaChordPro1", QStringLiteral("Esporta ChordPro..."), {},
         &TForm1::exportChordPro);
    rebuildRecentMenu();

    // The autosave keeps the text's blocks: an empty last one is the sheet's final line break.
    m_document = new SheetDocument([this] { return RxRichEdit1->blocks(); }, this);
    // The title and its modified mark follow every change of the document's state.
    connect(m_document, &SheetDocument::stateChanged, this, &TForm1::updateTitle);
    connect(RxRichEdit1, &SheetEditor::changed, this, &TForm1::sheetEdited);
    // Ahead of the editor's own handling, which would insert a dropped file's address as text.
    RxRichEdit1->viewport()->installEventFilter(this);
}

QString TForm1::filePath() const
{
    return m_document->filePath();
}

bool TForm1::isSheetModified() const
{
    return m_document->isModified();
}

void TForm1::setFileDialogs(FileDialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

// Claims enter, move and drop events only when the first URL is a local file. Any other drag
// returns false, so the editor inserts dropped text as usual. Only the first of several files is
// opened.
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
        // Only the drop itself opens anything. Enter and move are accepted just so the cursor
        // shows that a drop is possible.
        if (event->type() == QEvent::Drop) {
            const QString path = urls.front().toLocalFile();
            // After the drop has ended: the question and the file's reading need no drag.
            QTimer::singleShot(0, this, [this, path] { openFileAsking(path); });
        }
        return true;
    }
    return false;
}

// Ties the editor's state stamp to the document's name and saved state. Changes made by loadSheet
// are skipped through m_loading. For example, after saving at stamp 7, an edit moves to stamp 8
// and marks the sheet edited, and an undo back to 7 calls backToSaved.
void TForm1::sheetEdited()
{
    if (m_loading)
        return;
    const std::uint64_t stamp = RxRichEdit1->stateStamp();
    // Undo or redo landing on the state before or after the F2 paste brings back the name that
    // state had. The name is taken only when it differs from the current one.
    for (const std::optional<NamedText> &named : {m_beforePaste, m_afterPaste}) {
        if (named && named->stamp == stamp && named->filePath != m_document->filePath())
            takeName(*named);
    }
    if (m_savedStamp == stamp)
        m_document->backToSaved();
    else
        m_document->edited();
}

// A snapshot of the editor's stamp and the document's name, ChordPro path, format and saved stamp,
// which takeName can restore later.
TForm1::NamedText TForm1::currentName() const
{
    return {RxRichEdit1->stateStamp(), m_document->filePath(), m_document->chordProPath(),
            m_document->format(), m_savedStamp};
}

// The sheet counts as modified unless the editor now stands on the very state the restored name
// was saved at.
void TForm1::takeName(const NamedText &name)
{
    m_savedStamp = name.savedStamp;
    m_document->adopt({{}, name.format, name.filePath, name.chordProPath, std::nullopt},
                      m_savedStamp != RxRichEdit1->stateStamp());
}

// Qt replaces the "[*]" placeholder with an asterisk while windowModified is true.
void TForm1::updateTitle()
{
    const QString source = m_document->sourcePath();
    // A sheet never saved keeps the program's own title.
    if (source.isEmpty()) {
        setWindowTitle(ApplicationTitle + QStringLiteral("  ") + WebAddress);
        setWindowModified(false);
        return;
    }
    setWindowTitle(QFileInfo(source).fileName() + QStringLiteral("[*] - ") + ApplicationTitle);
    setWindowModified(m_document->isModified());
}

// With neverSavedToo false, an untitled sheet passes without a question, which closing relies on
// to keep it through keepOnClose. Choosing Save returns saveFile's result. For an untitled sheet
// that opens the Save As dialog, and cancelling it returns false.
bool TForm1::confirmDiscard(bool neverSavedToo)
{
    const QString source = m_document->sourcePath();
    if (!m_document->isModified() || (source.isEmpty() && !neverSavedToo))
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

// The order matters. m_loading hides the load from sheetEdited. The undo stacks are cleared only
// after the new text is in. The saved stamp is read after that, so it names the loaded state. A
// modified load, such as a recovery, gets no saved stamp, so no undo can reach a "saved" state.
void TForm1::loadSheet(SheetDocument::Loaded loaded, bool modified, bool finalBreak)
{
    m_loading = true;
    RxRichEdit1->setPlainText(QString());
    // With finalBreak the lines go through setSheetLines. Without it, assignBlocks places them as
    // the editor's blocks exactly as given.
    if (finalBreak)
        setSheetLines(std::move(loaded.lines));
    else
        RxRichEdit1->assignBlocks(std::move(loaded.lines));
    // An opened song is a new start: undoing past it would leave another song under its name.
    RxRichEdit1->clearUndoRedoStacks();
    m_loading = false;
    RxRichEdit1->setCaretPosition(0);
    m_savedStamp = modified ? std::nullopt : std::optional(RxRichEdit1->stateStamp());
    // Names recorded around an earlier paste belong to the previous song and must not come back by
    // undo.
    m_beforePaste.reset();
    m_afterPaste.reset();
    m_document->adopt(loaded, modified);
}

// Reads without asking; callers that replace an unsaved sheet use openFileAsking. On failure the
// path leaves the recent list and the settings are written, so a dead entry disappears at once. On
// success the autosave is removed, since the opened song has replaced the unsaved sheet.
bool TForm1::openFile(const QString &path)
{
    Result<SheetDocument::Loaded> read = SheetDocument::read(path);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!read) {
        showErrorBox(this, QStringLiteral("Impossibile aprire «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(read.error())));
        m_settings.recent.remove(absolute);
        rebuildRecentMenu();
        saveSettings();
        return false;
    }
    loadSheet(std::move(*read), false);
    m_settings.lastFolder = QFileInfo(absolute).absolutePath();
    addRecentFile(absolute);
    m_document->removeAutosave();
    return true;
}

bool TForm1::openFileAsking(const QString &path)
{
    return confirmDiscard(true) && openFile(path);
}

// Encoding fails when the sheet holds characters the format's encoding lacks. After the user
// agrees, it retries in UTF-8 and returns the format actually written, so the caller records that
// one.
std::optional<TextFormat> TForm1::writeSheet(const QString &path, TextFormat format)
{
    const Lines lines = sheetLines();
    std::optional<std::string> bytes = SheetDocument::encode(lines, format);
    if (!bytes) {
        if (!m_dialogs.askYesNo(this, QStringLiteral("Il canto contiene caratteri che la codifica "
                                                     "del file (Windows-1252) non ha. "
                                                     "Salvarlo in UTF-8?")))
            return std::nullopt;
        format.encoding = TextEncoding::Utf8;
        bytes = SheetDocument::encode(lines, format);
    }
    if (const Result<void> written = SheetDocument::writeBytes(path, *bytes); !written) {
        showErrorBox(this, QStringLiteral("Impossibile salvare «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(written.error())));
        return std::nullopt;
    }
    return format;
}

// QFileInfo::exists follows links, so a link pointing at nothing reads as absent and is written
// without a question.
bool TForm1::mayReplace(const QString &path)
{
    // A dangling link names no file yet: writing through it makes one.
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    return m_dialogs.askReplace(
        this, QStringLiteral("Il file «%1» esiste già. Sostituirlo?").arg(file.fileName()));
}

// An untitled sheet goes to Save As. A file changed by another program is overwritten only after a
// question whose default is no. After writing, the saved stamp marks the current state, and the
// paste names are dropped because the file now holds this text under this name.
bool TForm1::saveFile()
{
    if (m_document->filePath().isEmpty())
        return saveFileAs();
    if (m_document->changedOnDisk() &&
        !m_dialogs.askReplace(this, QStringLiteral("Il file «%1» è stato modificato da un altro "
                                                   "programma: sovrascrivere?")
                                        .arg(QFileInfo(m_document->filePath()).fileName())))
        return false;
    const std::optional<TextFormat> written =
        writeSheet(m_document->filePath(), m_document->format());
    if (!written)
        return false;
    m_document->saved(m_document->filePath(), *written);
    m_savedStamp = RxRichEdit1->stateStamp();
    m_beforePaste.reset();
    m_afterPaste.reset();
    return true;
}

// With a ChordPro source, "/canti/alba.live.cho" suggests "/canti/alba.live.txt", since
// completeBaseName keeps every dot but the last. Otherwise the dialog opens in dialogFolder.
bool TForm1::saveFileAs()
{
    // A song opened from ChordPro is offered as a text file of the same name.
    const QString chordPro = m_document->chordProPath();
    const QString suggested =
        chordPro.isEmpty() ? dialogFolder()
                           : QFileInfo(chordPro).absolutePath() + QLatin1Char('/') +
                                 QFileInfo(chordPro).completeBaseName() + QStringLiteral(".txt");
    QString path = m_dialogs.saveName(this, QStringLiteral("Salva il canto"), suggested,
                                      QStringLiteral("Testo (*.txt);;Tutti i file (*)"));
    if (path.isEmpty())
        return false;
    // A name typed without a suffix, such as "canto", becomes "canto.txt". The replace check below
    // runs on this final name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (!mayReplace(path))
        return false;
    // The new file takes the encoding and line ends of the one the sheet came from.
    const std::optional<TextFormat> written = writeSheet(path, m_document->format());
    if (!written)
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_document->saved(absolute, *written);
    m_savedStamp = RxRichEdit1->stateStamp();
    m_beforePaste.reset();
    m_afterPaste.reset();
    m_settings.lastFolder = QFileInfo(absolute).absolutePath();
    addRecentFile(absolute);
    return true;
}

// Writes a ChordPro copy and leaves the sheet's name, format and modified state unchanged; only
// the last folder is stored. Characters the document's encoding lacks switch the copy to UTF-8
// without asking.
bool TForm1::exportChordPro()
{
    QString path = m_dialogs.saveName(this, QStringLiteral("Esporta ChordPro"), dialogFolder(),
                                      ChordProFilter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cho");
    if (!mayReplace(path))
        return false;
    TextFormat format = m_document->format();
    const Lines song = sheetToChordPro(sheetLines());
    std::optional<std::string> bytes = SheetDocument::encode(song, format);
    if (!bytes) {
        format.encoding = TextEncoding::Utf8;
        bytes = SheetDocument::encode(song, format);
    }
    if (const Result<void> written = SheetDocument::writeBytes(path, *bytes); !written) {
        showErrorBox(this, QStringLiteral("Impossibile esportare «%1»: %2")
                               .arg(QDir::toNativeSeparators(path), reason(written.error())));
        return false;
    }
    m_settings.lastFolder = QFileInfo(path).absolutePath();
    saveSettings();
    return true;
}

// Uses the open file's folder first, then the last folder used, then the home folder.
QString TForm1::dialogFolder() const
{
    if (const QString file = m_document->filePath(); !file.isEmpty())
        return QFileInfo(file).absolutePath();
    return m_settings.lastFolder.isEmpty() ? QDir::homePath() : m_settings.lastFolder;
}

void TForm1::addRecentFile(const QString &path)
{
    m_settings.recent.add(path);
    rebuildRecentMenu();
    // Written at once: a crash must not lose the list or the last folder.
    saveSettings();
}

// Each entry captures its path and opens it through openFileAsking, so unsaved changes are asked
// about first. The submenu is disabled while the list is empty.
void TForm1::rebuildRecentMenu()
{
    FileRecenti1->clear();
    for (const QString &path : m_settings.recent.paths()) {
        QAction *action = FileRecenti1->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openFileAsking(path); });
    }
    FileRecenti1->setEnabled(!m_settings.recent.paths().isEmpty());
}

// m_session is set first so saveSettings starts writing. The stored point size is relative to the
// design size and is scaled back up here: 10 points at scale 1.5 become 15. Autosave starts before
// the recovery is taken, so the recovered sheet is covered as well.
void TForm1::startSession()
{
    m_session = true;
    m_settings = WindowSettings::load(settings());
    m_savedGeometry = restoreGeometry(m_settings.geometry);
    if (m_settings.designPointSize) {
        // The smaller of the two scales, so the text grows no more than the narrower direction of
        // the window.
        const double scale = std::min(NoBDEResizerPanel1->scaleX(), NoBDEResizerPanel1->scaleY());
        RxRichEdit1->setPointSize(int(std::lround(*m_settings.designPointSize * scale)));
    }
    CheckBox3->setChecked(m_settings.englishSteps);
    m_placement->setEnglishTick(CheckBox3->isChecked());
    rebuildRecentMenu();

    m_document->startAutosave();
    SheetDocument::Recovery recovery = m_document->takeRecovery();
    if (recovery.fault != SheetDocument::Recovery::Fault::None) {
        const QString why = recovery.fault == SheetDocument::Recovery::Fault::TooLarge
                                ? QStringLiteral("è troppo grande per essere ripristinato")
                                : QStringLiteral("è danneggiato e non si può ripristinare");
        const QString where = recovery.movedAside ? QStringLiteral("è stato conservato in")
                                                  : QStringLiteral("è rimasto in");
        showErrorBox(this, QStringLiteral("Il foglio non salvato dell'ultima sessione %1: %2 «%3»")
                               .arg(why, where, QDir::toNativeSeparators(recovery.keptPath)));
    }
    // A sheet kept at an ordinary close is restored silently; one left by a crash or kill is
    // offered with a question. A refusal removes the autosave.
    if (std::optional<AutosaveRecord> &record = recovery.record) {
        // A sheet left unsaved on closing is simply there again, as editors restore their
        // session; after a crash the user is asked.
        const bool restore =
            recovery.leftOnClose ||
            m_dialogs.askYesNo(
                this,
                restoreQuestion(*record, QFileInfo(m_document->autosavePath()).lastModified()));
        // Ended while asked: the sheet stays for the next start, which asks again.
        if (m_terminating)
            return;
        if (restore) {
            Lines lines = std::move(record->lines);
            // An empty last block is the sheet's final line break. For example, ["Do", "la", ""]
            // loads as ["Do", "la"] with finalBreak true. Without that empty block, the blocks are
            // kept exactly.
            const bool finalBreak = !lines.empty() && lines.back().empty();
            if (finalBreak)
                lines.pop_back();
            loadSheet({std::move(lines), record->format,
                       QFile::decodeName(record->filePath.c_str()), QString(), std::nullopt},
                      true, finalBreak);
            return;
        }
        m_document->removeAutosave();
    }
}

// A termination skips every question and writes the autosave. An ordinary close asks only about
// sheets that have a file. An unsaved untitled sheet is kept for the next start, and otherwise the
// autosave is removed. The settings are written in either case.
bool TForm1::prepareToClose()
{
    if (!m_terminating && !confirmDiscard(false))
        return false;
    if (m_terminating)
        m_document->writeAutosave();
    else if (m_document->isModified() && m_document->sourcePath().isEmpty())
        // A pasted and transposed song never saved: nothing asked, nothing lost.
        m_document->keepOnClose();
    else
        m_document->removeAutosave();
    saveSettings();
    return true;
}

// close() runs closeEvent. If the window still refuses to close, the flag is cleared so a later
// ordinary close asks as usual.
void TForm1::closeForTermination()
{
    m_terminating = true;
    if (!close())
        m_terminating = false;
}

// Does nothing before startSession, so a window that never started a session writes no settings.
void TForm1::saveSettings()
{
    if (!m_session)
        return;
    m_settings.geometry = saveGeometry();
    const double scale = std::min(NoBDEResizerPanel1->scaleX(), NoBDEResizerPanel1->scaleY());
    // The size is stored for the design scale: 15 points at scale 1.5 are kept as 10. A zero scale
    // keeps the previous value and avoids dividing by zero.
    if (scale > 0)
        m_settings.designPointSize = RxRichEdit1->pointSize() / scale;
    m_settings.englishSteps = CheckBox3->isChecked();
    QSettings store = settings();
    m_settings.save(store);
}
