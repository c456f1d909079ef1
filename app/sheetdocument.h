// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/autosave.h"
#include "files/textfile.h"
#include "text/lines.h"
#include "text/result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;
class QTimer;

namespace melvora {

// The sheet as a file: where it came from, how that file was written, whether the window holds
// changes the file lacks, and the autosave that keeps those changes through a crash. The window
// asks the questions and shows the messages; this class does the rest.
class SheetDocument : public QObject {
    Q_OBJECT
public:
    // The sheet's lines as the window holds them, read when the autosave is written.
    using LinesSource = std::function<Lines()>;
    explicit SheetDocument(LinesSource lines, QObject *parent = nullptr);
    ~SheetDocument() override;

    // Empty while the sheet was never saved as a sheet file.
    QString filePath() const { return m_filePath; }
    // The ChordPro song the sheet came from: named in the title, never written over.
    QString chordProPath() const { return m_chordProPath; }
    // The file the sheet is named after: its own, else its ChordPro song.
    QString sourcePath() const { return m_filePath.isEmpty() ? m_chordProPath : m_filePath; }
    const TextFormat &format() const { return m_format; }
    bool isModified() const { return m_modified; }

    struct Loaded {
        Lines lines;
        TextFormat format;
        QString filePath;     // absolute; empty for a ChordPro song
        QString chordProPath; // absolute; empty for a sheet file
        // The sheet file as it was read; none where unknown (an earlier name kept).
        std::optional<FileStamp> stamp = std::nullopt;
    };
    // A sheet file as it is, or a ChordPro song turned into chord and lyric lines.
    static Result<Loaded> read(const QString &path);
    // The window now shows what read gave (or a recovered sheet, modified).
    void adopt(const Loaded &loaded, bool modified);

    // The lines in format; nothing when its encoding lacks a character of the sheet.
    static std::optional<std::string> encode(const Lines &lines, const TextFormat &format);
    // Writes bytes to path through the one safe writer.
    static Result<void> writeBytes(const QString &path, std::string_view bytes);
    // The sheet is now the file at path, written in format, with no change the file lacks.
    void saved(const QString &absolutePath, const TextFormat &format);
    // The sheet's file was rewritten by someone else since it was read or saved here.
    bool changedOnDisk() const;

    // The user changed the sheet: modified, and the autosave follows a moment later.
    void edited();
    // Undo or redo brought back the text the file holds.
    void backToSaved();

    // From here on the autosave is kept, in a place of this window's own: each window running at
    // once keeps its sheet apart, and a window takes first a place some earlier window left a
    // sheet in. That sheet comes back once, then only the current sheet is kept.
    void startAutosave();
    // What an earlier run left: a sheet to offer back, or an autosave that cannot be offered,
    // kept aside (renamed beside it) so that nothing writes over it.
    struct Recovery {
        enum class Fault { None, Damaged, TooLarge };
        std::optional<AutosaveRecord> record;
        Fault fault = Fault::None;
        QString keptPath;         // with a fault: where the autosave now is
        bool movedAside = false;  // else it stayed in place, and this window keeps no autosave
        bool leftOnClose = false; // kept by a window closed with it unsaved, not by a crash
    };
    Recovery takeRecovery();
    void writeAutosave();
    // Closing with the sheet unsaved: it stays for the next start, which opens it again.
    void keepOnClose();
    void removeAutosave();
    QString autosavePath() const;
    // How many windows at once keep a sheet each.
    static constexpr int AutosavePlaces = 16;

signals:
    // The name or the modified state changed: the window's title follows.
    void stateChanged();

private:
    LinesSource m_lines;
    QString m_filePath;
    QString m_chordProPath;
    TextFormat m_format;
    // The file at m_stampPath as this window last read or wrote it.
    QString m_stampPath;
    std::optional<FileStamp> m_stamp;
    bool m_modified = false;
    bool m_autosaving = false;
    QTimer *m_autosaveTimer;
    std::unique_ptr<QLockFile> m_autosaveLock;
    int m_place = 0; // 1 for the first window's autosave, 0 while none is kept
    QString placePath(int place) const;
    QString leftMarkPath() const { return autosavePath() + QStringLiteral(".lasciato"); }
};

} // namespace melvora
