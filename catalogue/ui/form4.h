// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/ui/launcher.h"
#include "melvoraversion.h"
#include "text/result.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace melvora {

class ResizerPanel;
class SheetEditor;
struct SongView;

inline const QString CatalogueWindowCaption = QStringLiteral("Melvora ") +
                                              QLatin1String(MelvoraVersion) +
                                              QStringLiteral(" - Canti e canzoni");

} // namespace melvora

// The song catalogue window: finds a song by title, code or author, shows it, opens its media
// files and copies it into the song sheet. Shown modally from the main window.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // sheet is the main window's song sheet, which "COPIA IL TESTO" rewrites.
    explicit TForm4(melvora::SheetEditor *sheet, QWidget *parent = nullptr);

    // A folder other than the executable's, for tests; empty returns to the executable's.
    void setProgramFolder(const QString &folder);
    // The folder as the last list scan took it, ending with "/".
    QString programFolder() const { return m_programFolder; }
    void setMediaOpener(melvora::MediaLauncher::Opener opener);

    // Builds the controls below unless built already. Opening the window or FormShow does it:
    // a window the user never opens costs the program's start nothing.
    void ensureBuilt();
    void setVisible(bool visible) override;

    melvora::ResizerPanel *NoBDEResizerPanel1 = nullptr;
    QComboBox *Titolo = nullptr;
    QComboBox *Codice_Canto = nullptr;
    QComboBox *Autore = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *Uso = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Midi = nullptr, *Karaoke = nullptr, *Spartiti = nullptr, *Mp3 = nullptr;
    melvora::SheetEditor *Notizie = nullptr;
    melvora::SheetEditor *Testo = nullptr;
    QPushButton *Esci = nullptr;
    QPushButton *Copia = nullptr;
    melvora::MediaList *CaricaMidi = nullptr;
    QFrame *ListaCodiciContenitore = nullptr;
    QPlainTextEdit *ListaCodici = nullptr;
    QPushButton *Button2 = nullptr;

    // True when the key is to be discarded.
    bool TitoloKeyPress(const QKeyEvent *event) const;
    bool Codice_CantoKeyPress(const QKeyEvent *event) const;

public slots:
    void FormShow();
    void FormResize();
    void TitoloChange();
    void Codice_CantoChange();
    void AutoreClick();
    void Button3Click();
    void Button1Click();
    void Button2Click();
    void CopiaClick();
    void EsciClick();
    void CaricaMidiClick(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void relayout();
    void takeProgramFolder();
    std::string cataloguePath() const;
    // Program folder, lists, totals and caption, as Show and RESET share them.
    void reloadLists();
    // The message as it came, then the file, and for a count the song and line.
    void showCatalogueError(const melvora::Error &error);
    void clearSongPanes();
    void showSong(const melvora::SongView &view);
    using SongLookup = std::function<melvora::Result<melvora::SongView>(const std::string &path,
                                                                        const std::string &key)>;
    // The song a lookup finds under either spelling of the key; nothing after an error, shown.
    std::optional<melvora::SongView> lookUpSong(const QString &key, const SongLookup &lookup);
    // The title list's text for the song, which tells it from others of its title and author.
    QString listedTitle(const melvora::SongView &view) const;
    // Where the window leaves the focus and the panes after showing a song.
    void songShown();

    melvora::SheetEditor *m_sheet;
    QString m_folderOverride;
    QString m_programFolder;
    melvora::MediaLauncher m_launcher;
    // A song found by a lookup is on show; "COPIA IL TESTO" has something to copy.
    bool m_songShown = false;
    // The title lookup runs for an arrow key in the title field.
    bool m_browsingTitles = false;
};
