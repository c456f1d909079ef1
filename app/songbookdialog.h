// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/booklayout.h"
#include "songbook/booklist.h"
#include "songbook/booksong.h"
#include "text/lines.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace melvora {

// "Canzoniere...": the songs of a book in the order they are dragged to, each with its key and
// capo, the edition ("Con accordi", "Solo testo") and the paper; the book previewed, printed or
// saved as PDF, and its list saved and opened again. Every problem stands in the dialog, named
// with its song, and the list stays as it is.
class SongbookDialog : public QDialog {
    Q_OBJECT
public:
    // The main window's sheet when "Aggiungi il foglio aperto" takes it.
    struct OpenSheet {
        Lines lines;
        QString filePath; // empty while the sheet was never saved
        bool modified = false;
    };
    using SheetSource = std::function<OpenSheet()>;

    // The dialogs it asks through, so tests can answer them.
    struct Dialogs {
        std::function<QStringList(QWidget *, const QString &caption, const QString &folder,
                                  const QString &filter)>
            openNames;
        std::function<QString(QWidget *, const QString &caption, const QString &folder,
                              const QString &filter)>
            openName, saveName;
        // The codes of the catalogue's songs the user picks; empty when none.
        std::function<QStringList(QWidget *, const QString &cataloguePath)> pickCodes;
    };

    explicit SongbookDialog(SheetSource sheet, QWidget *parent = nullptr);

    void setDialogs(Dialogs dialogs);
    void setCataloguePath(const QString &path) { m_cataloguePath = path; }

    void addOpenSheet();
    void addFiles();
    void addFromCatalogue();
    void removeSelected();
    // The chosen song one place up (-1) or down (1), as dragging it does.
    void moveSelected(int by);
    // With no path the user is asked; false when nothing was opened or saved.
    bool openList(QString path = {});
    bool saveList(QString path = {});
    bool savePdf(QString path = {});
    void preview();
    void print();

    // The book's list as the dialog holds it, in the order shown, every path absolute.
    BookList list() const;
    BookOptions options() const;
    // Every problem the last check found, as shown.
    QStringList problems() const;

    QListWidget *songList() const { return m_songs; }
    QComboBox *keyBox() const { return m_key; }
    QComboBox *capoBox() const { return m_capo; }
    QLineEdit *titleField() const { return m_title; }
    QRadioButton *lyricsButton() const { return m_lyrics; }
    QCheckBox *sharePagesBox() const { return m_sharePages; }
    QComboBox *paperBox() const { return m_paper; }

private:
    void addEntry(BookEntry entry);
    // Every song read again: problems shown, each song's caption from its title.
    std::optional<Book> checkSongs();
    void showProblems(const std::vector<BookProblem> &problems, const QStringList &more = {});
    std::optional<BookEntry> selectedEntry() const;
    void selectionChanged();
    void keyChosen(int index);
    void capoChosen(int index);
    // The chosen song's key and capo commands made these (empty: none).
    void setKeyAndCapo(const QString &key, std::optional<int> capo);
    QString captionOf(const BookEntry &entry, const QString &title) const;
    void refreshCaption(int id);
    QString dialogFolder() const;
    SongSources sources() const;

    SheetSource m_sheet;
    Dialogs m_dialogs;
    QString m_cataloguePath;
    QString m_listPath;
    std::map<int, BookEntry> m_entries; // by the id each list item holds
    std::map<int, QString> m_titles;    // as the last check read them
    std::vector<std::string> m_closingRemarks;
    int m_nextId = 1;
    bool m_filling = false; // the key and capo lists are being filled, not picked

    QLineEdit *m_title;
    QListWidget *m_songs;
    QComboBox *m_key;
    QComboBox *m_capo;
    QRadioButton *m_chords;
    QRadioButton *m_lyrics;
    QCheckBox *m_sharePages;
    QComboBox *m_paper;
    QLabel *m_problemsLabel;
    QListWidget *m_problems;
};

} // namespace melvora
