// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/sheetdocument.h"
#include "app/windowsettings.h"
#include "files/textfile.h"
#include "melvoraversion.h"
#include "text/lines.h"
#include "transpose/sheetcommands.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrintPreviewDialog;
class QPushButton;
class QTimer;
class TAgreementsIta2;
class TForm4;

namespace melvora {

class GradButton;
class KeyPanel;
class PlacementWarning;
class ResizerPanel;
class SheetEditor;

inline const QString ApplicationTitle = QStringLiteral("Melvora ") + QLatin1String(MelvoraVersion);
inline const QString WebAddress = QStringLiteral("https://melvora.org");

// Qt's own menus and dialogs (the edit menu of a field, the print dialog) in Italian, as the rest
// of the window; false when the translations are not installed.
bool installItalianQtTranslations();

} // namespace melvora

// The main window: the song sheet, every chord command, the step selector and the status fields.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    void setCatalogueWindow(TForm4 *form) { Form4 = form; }

    melvora::ResizerPanel *NoBDEResizerPanel1;
    melvora::SheetEditor *RxRichEdit1;
    melvora::SheetEditor *RxRichEdit2;
    melvora::SheetEditor *RxRichEdit3;
    melvora::GradButton *GradButton1, *GradButton12, *GradButton19, *GradButton20, *GradButton2;
    melvora::GradButton *GradButton22, *GradButton23, *GradButton24, *GradButton25;
    melvora::GradButton *GradButton3, *GradButton11, *GradButton17, *GradButton18, *GradButton4;
    melvora::GradButton *GradButton15, *GradButton8, *GradButton5, *GradButton6, *GradButton7;
    QFrame *Altri;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QComboBox *ComboBox1;
    QLabel *Label1, *Label2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
    TAgreementsIta2 *Accordi;
    QMenu *PopupMenu1;
    QAction *Copiainmemoria1, *Ricavailtesto1, *Stampa1, *Stampasoloiltesto1, *Copiadallamemoria1;
    QAction *Pulisci1, *Font2, *Font1, *Invertilerighe1, *Eliminalerighevuote1,
        *Eliminalultimarigasevuota1;
    QAction *Annulla, *Ripristina;
    TForm4 *Form4 = nullptr;

    // "Allinea accordi e testo" (F6) in the popup menu.
    QAction *alignAction() const { return m_alignAction; }
    // "Stampa..." (Ctrl+P): the print dialog, with a preview and output to PDF.
    QAction *printDialogAction() const { return m_printDialogAction; }
    // Under the sheet while a line is out of place; hidden otherwise.
    melvora::GradButton *placementWarning() const { return m_placementWarning; }
    // The sheet's key in the peach panel, with "Trasporta in..." and "Capotasto...".
    melvora::KeyPanel *keyPanel() const { return m_keyPanel; }
    QLabel *keyLabel() const { return m_keyLabel; }
    // The chords rewritten as shapes for a capo on fret (0: none), as one step of the history.
    void applyCapo(int fret);

    // Sheet files: the dialogs the file commands ask through, so tests can answer them.
    enum class SaveChoice { Save, Discard, Cancel };
    struct FileDialogs {
        std::function<QString(QWidget *, const QString &caption, const QString &folder,
                              const QString &filter)>
            openName, saveName;
        std::function<SaveChoice(QWidget *, const QString &fileName)> askSave;
        std::function<bool(QWidget *, const QString &question)> askYesNo;
        // A question whose safe answer is no: replacing a file.
        std::function<bool(QWidget *, const QString &question)> askReplace;
    };
    void setFileDialogs(FileDialogs dialogs);
    // Settings, recent files and the autosave exist only once this has run (the program runs it
    // at start), so a window made anywhere else reads and writes no file of the user's. Offers
    // back a sheet an earlier run left unsaved.
    void startSession();
    // Whether startSession found the window's size and state of the last run.
    bool hasSavedGeometry() const { return m_savedGeometry; }
    bool openFile(const QString &path);
    // The same, asking first about unsaved changes of the sheet it replaces.
    bool openFileAsking(const QString &path);
    bool saveFile();
    bool saveFileAs();
    bool exportChordPro();
    QString filePath() const;
    bool isSheetModified() const;
    // A logout or a kill: the sheet goes to the autosave and the window closes unasked.
    void closeForTermination();
    bool isTerminating() const { return m_terminating; }
    QAction *Apri1, *Salva1, *Salvaconnome1, *EsportaChordPro1;
    QMenu *FileRecenti1;

    // The sheet's lines as bytes (UTF-8), as the chord engine reads them.
    melvora::Lines sheetLines() const;
    void setSheetLines(melvora::Lines lines);

public slots:
    void FormCreate();
    void FormResize();
    void GradButton2Click();

    void GradButton1Click();
    void GradButton12Click();
    void GradButton3Click();
    void GradButton11Click();
    void GradButton22Click();
    void GradButton23Click();
    void GradButton24Click();
    void GradButton25Click();
    void GradButton19Click();
    void GradButton20Click();
    void GradButton17Click();
    void GradButton18Click();
    void GradButton4Click();

    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void ComboBox1Change();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    void RxRichEdit1Change();
    void RxRichEdit1MouseDown();
    void RxRichEdit1KeyUp();
    void showChordAtCaret();

    void Copiainmemoria1Click();
    void Ricavailtesto1Click();
    void Stampa1Click();
    void Stampasoloiltesto1Click();
    void Copiadallamemoria1Click();
    void Pulisci1Click();
    void Font2Click();
    void Font1Click();
    void Invertilerighe1Click();
    void Eliminalerighevuote1Click();
    void Eliminalultimarigasevuota1Click();

    // Lays the sheet out in chord and lyric pairs, as one step of the undo history.
    void alignSheet();
    // Shows or hides the warning for the sheet as it is now.
    void updatePlacementWarning();
    // Lets the user choose the printer, see the pages first or print to a PDF file.
    void printWithDialog();

    void setVisible(bool visible) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void buildSheetEditors(melvora::ResizerPanel *panel);
    void buildButtons(melvora::ResizerPanel *panel);
    void buildStepSelector(melvora::ResizerPanel *panel);
    void buildHiddenControls();
    void connectControls();
    void setInitialSheetAndAccessibility();
    void buildPopupMenu();
    void placeAccordi();
    void showPopupMenu(const QPoint &globalPos);
    // Runs one command of the engine's table on the sheet, as one step of the undo history. A
    // command of several chord passes clicks each pass's button in turn on the held sheet.
    void runCommand(const melvora::SheetCommand &command);
    void clearStepSelector();
    void gatherLyrics();
    void printSheetEditor(const melvora::SheetEditor *editor, bool keepPairs);
    // How much the window enlarges the sheet over its design size.
    double sheetZoom() const;
    static void putPrintFirst(QPrintPreviewDialog &dialog);
    // False, with the sheet as it was and a message box, when the command ran out of memory.
    bool withinMemory(const std::function<void()> &command);
    // The sheet's undo or redo for a key that a child field would take for its own history.
    bool sheetHistoryKey(QWidget *target, QKeyEvent *event);
    // Wheel and arrow keys over the step selector only show items; choosing one is deliberate.
    bool stepSelectorBrowse(QEvent *event);
    // Shift+F10 opens the popup menu as the Menu key does.
    bool menuKey(QKeyEvent *event);
    void returnFocusToSheet();
    // The word of a chord line the caret stands on or right after; empty elsewhere.
    QString chordWordAtCaret() const;
    // The diagram follows the sheet once its edit is done and the caret is in place.
    void scheduleDiagram();
    void updateDiagram();
    void restoreDesignGeometry();
    // A file dropped on the sheet opens; dropped text goes on to the sheet.
    bool fileDropEvent(QObject *watched, QEvent *event);

    void buildFileMenu();
    void sheetEdited();
    void updateTitle();
    // Asks before unsaved changes of an opened file are dropped; false when the user cancels.
    bool confirmDiscard(bool neverSavedToo);
    // Run by closeEvent: asks about unsaved changes, then keeps the settings; false to stay open.
    bool prepareToClose();
    // Writes the sheet in format, or in UTF-8 when the user agrees: the format written, or
    // nothing after a message.
    std::optional<melvora::TextFormat> writeSheet(const QString &path, melvora::TextFormat format);
    // A recovered sheet keeps its text as it was: without finalBreak it ends with no line break.
    void loadSheet(melvora::SheetDocument::Loaded loaded, bool modified, bool finalBreak = true);
    void saveSettings();
    void addRecentFile(const QString &path);
    void rebuildRecentMenu();
    QString dialogFolder() const;
    // Asks before a save replaces a file that is there; true when nothing is replaced or the
    // user agrees.
    bool mayReplace(const QString &path);

    FileDialogs m_dialogs;
    melvora::SheetDocument *m_document = nullptr;
    bool m_loading = false;
    // The text the file holds, as the history names it; none while it holds another.
    std::optional<std::uint64_t> m_savedStamp;
    // The sheet's name on either side of a paste that started an untitled sheet (F2), so undo
    // and redo take the name along with the text.
    struct NamedText {
        std::uint64_t stamp = 0;
        QString filePath, chordProPath;
        melvora::TextFormat format;
        std::optional<std::uint64_t> savedStamp;
    };
    std::optional<NamedText> m_beforePaste, m_afterPaste;
    NamedText currentName() const;
    void takeName(const NamedText &name);
    bool m_session = false;
    bool m_savedGeometry = false;
    bool m_terminating = false;
    melvora::WindowSettings m_settings;
    bool m_shown = false;
    bool m_diagramPending = false;
    // Another text took the whole sheet's place: no chord of the one before may stay drawn.
    bool m_sheetReplaced = false;
    QAction *m_alignAction = nullptr;
    QAction *m_printDialogAction = nullptr;
    melvora::GradButton *m_placementWarning = nullptr;
    melvora::PlacementWarning *m_placement = nullptr;
    melvora::KeyPanel *m_keyPanel = nullptr;
    QLabel *m_keyLabel = nullptr;
};
