// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/songbookdialog.h"

#include "app/keypanel.h"
#include "app/sheetdocument.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/cataloguefolder.h"
#include "chords/capo.h"
#include "files/textfile.h"
#include "songbook/bookpdf.h"
#include "songbook/commandword.h"
#include "songbook/ui/bookpainter.h"
#include "text/encoding.h"
#include "transpose/key.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace melvora {

namespace {

// Filter for the file dialog that addFiles opens; the last entry lets any file be picked, whatever
// its suffix.
const QString SongFilter =
    QStringLiteral("Canti (*.txt *.cho *.crd *.chopro *.chordpro);;Tutti i file (*)");
// Used both to open and to save a list; saveList adds ".txt" only when the chosen name has no
// suffix at all.
const QString ListFilter = QStringLiteral("Elenchi di canti (*.txt);;Tutti i file (*)");
// Used by savePdf, which adds ".pdf" to a name with no suffix.
const QString PdfFilter = QStringLiteral("PDF (*.pdf)");

// The length is passed explicitly, so every byte of the string is decoded as UTF-8, not only those
// before a NUL.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStd(const QString &text)
{
    return text.toUtf8().toStdString();
}

// The prefix is 7 characters long, which is why captionOf drops the first 7 characters of such a
// word to get the key it names.
bool isKeyWord(const std::string &word)
{
    return word.starts_with("to-key:");
}

// The prefix is 5 characters long; captionOf drops them to show the fret alone.
bool isCapoWord(const std::string &word)
{
    return word.starts_with("capo:");
}

// The sheet with the commands of the entry other than its key and capo, as the lists of keys and
// capo frets start from.
std::optional<Lines> sheetBeforeKeyAndCapo(const BookEntry &entry, const SongSources &sources)
{
    // When the entry gives no sheet (an unreadable file, an unknown code), selectionChanged finds
    // no chords and leaves the key and capo boxes empty and disabled.
    ReadEntry read = readEntry(entry, sources);
    if (!read.sheet)
        return std::nullopt;
    Lines sheet = std::move(read.sheet->sheet);
    // The other commands run in the entry's order, so the key and fret lists are offered for the
    // sheet as the book would print it before any key or capo word.
    for (const std::string &word : entry.commands) {
        if (isKeyWord(word) || isCapoWord(word))
            continue;
        // A parse error is not reported here; whatever commands the word still yields are run, and
        // checkSongs reports problems through loadSong.
        std::string error;
        for (const SheetCommand &command : parseCommandWord(word, error))
            runSheetCommand(sheet, command);
    }
    return sheet;
}

// Runs the commands of one word in order on the sheet. A named-key change that keyChangeRefusal
// refuses stops the word there, leaving the sheet as the earlier commands of the same word left
// it.
void runWord(Lines &sheet, const std::string &word)
{
    std::string error;
    for (const SheetCommand &command : parseCommandWord(word, error)) {
        if (command.kind == SheetCommand::Kind::ToNamedKey &&
            !keyChangeRefusal(sheet, command).empty())
            return;
        runSheetCommand(sheet, command);
    }
}

// The catalogue's songs to pick from, found by typing part of a title or a code.
QStringList pickFromCatalogue(QWidget *parent, const QString &cataloguePath)
{
    // The catalogue path goes to listScan in the platform's file-name encoding, not as UTF-8.
    const Result<ListScanResult> lists = listScan(QFile::encodeName(cataloguePath).toStdString());
    // On failure the user gets an error box and no codes, so addFromCatalogue adds nothing and
    // does not call checkSongs.
    if (!lists) {
        showErrorBox(parent, QStringLiteral("Il catalogo %1 non si legge: %2")
                                 .arg(cataloguePath, fromStd(toUtf8(lists.error().message))));
        return {};
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Canti del catalogo"));
    // Every widget is parented to the dialog on the stack and is destroyed with it when this
    // function returns.
    auto *filter = new QLineEdit(&dialog);
    filter->setPlaceholderText(QStringLiteral("Cerca un titolo o un codice"));
    auto *songs = new QListWidget(&dialog);
    // Several songs can be picked at once; each selected one becomes its own entry.
    songs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each row shows the title followed by its code in parentheses, while the code alone is stored
    // under UserRole, and that stored code is what the function returns.
    for (const ListedTitle &title : listedTitles(*lists)) {
        auto *item =
            new QListWidgetItem(QStringLiteral("%1  (%2)")
                                    .arg(fromStd(toUtf8(title.shown)), fromStd(toUtf8(title.code))),
                                songs);
        item->setData(Qt::UserRole, fromStd(toUtf8(title.code)));
        // A song without a code cannot be named in a list.
        if (title.code.empty())
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // The filter matches the whole row text, title and code together, ignoring case; an empty
    // filter shows every row again.
    QObject::connect(filter, &QLineEdit::textChanged, songs, [songs](const QString &text) {
        for (int i = 0; i < songs->count(); ++i)
            songs->item(i)->setHidden(!songs->item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aggiungi"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click accepts at once, and the songs selected at that moment are the ones returned.
    QObject::connect(songs, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(filter);
    layout->addWidget(songs);
    layout->addWidget(buttons);
    dialog.resize(520, 480);
    // Cancel or closing the window gives an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList codes;
    // Disabled rows, the songs with no code, cannot be selected, so every code returned is
    // non-empty.
    for (const QListWidgetItem *item : songs->selectedItems())
        codes << item->data(Qt::UserRole).toString();
    return codes;
}

// The real file dialogs and the catalogue picker; setDialogs can replace all four with other
// functions of the same shape.
SongbookDialog::Dialogs standardDialogs()
{
    SongbookDialog::Dialogs d;
    d.openNames = [](QWidget *parent, const QString &caption, const QString &folder,
                     const QString &filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    };
    d.openName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    d.saveName = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    };
    d.pickCodes = pickFromCatalogue;
    return d;
}

// Adds the suffix only when the name has none: "libro" becomes "libro.txt", while "libro.bak"
// stays as it is.
QString withSuffix(QString path, const QString &suffix)
{
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    return path;
}

} // namespace

// The dialog builds its own widgets and reads the open sheet only through m_sheet, when
// addOpenSheet asks for it.
SongbookDialog::SongbookDialog(SheetSource sheet, QWidget *parent)
    : QDialog(parent), m_sheet(std::move(sheet)), m_dialogs(standardDialogs())
{
    setObjectName(QStringLiteral("SongbookDialog"));
    setWindowTitle(QStringLiteral("Canzoniere"));
    // The catalogue is looked for from the program's own folder; the trailing slash marks the path
    // as a folder for catalogueFolder.
    const QByteArray program =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    m_cataloguePath =
        QFile::decodeName(catalogueFilePath(catalogueFolder(program.toStdString())).c_str());

    m_title = new QLineEdit(this);
    // The placeholder shows the title checkSongs uses when the field is left empty.
    m_title->setPlaceholderText(fromStd(std::string(DefaultBookTitle)));
    m_title->setAccessibleName(QStringLiteral("Titolo del canzoniere"));
    auto *titleLabel = new QLabel(QStringLiteral("&Titolo:"), this);
    titleLabel->setBuddy(m_title);

    m_songs = new QListWidget(this);
    m_songs->setObjectName(QStringLiteral("songs"));
    m_songs->setAccessibleName(QStringLiteral("Canti del canzoniere"));
    // Dragged into the order of the book.
    m_songs->setDragDropMode(QAbstractItemView::InternalMove);
    // Each row stores only its entry id, so moving rows never touches m_entries; list() and
    // checkSongs read the book order from the rows.
    m_songs->setDefaultDropAction(Qt::MoveAction);
    // Key, capo, remove and move all act on the one current row.
    m_songs->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *songsLabel = new QLabel(QStringLiteral("&Canti, nell'ordine del libro:"), this);
    songsLabel->setBuddy(m_songs);

    // Makes a push button wired to a slot or lambda; autoDefault is off so that no button becomes
    // the dialog's default when it takes focus, and Enter does not press it.
    auto button = [this](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *side = new QVBoxLayout;
    side->addWidget(
        button(QStringLiteral("Aggiungi il &foglio aperto"), &SongbookDialog::addOpenSheet));
    side->addWidget(button(QStringLiteral("Aggiungi &file..."), &SongbookDialog::addFiles));
    side->addWidget(
        button(QStringLiteral("Aggiungi dal c&atalogo..."), &SongbookDialog::addFromCatalogue));
    side->addWidget(button(QStringLiteral("T&ogli"), &SongbookDialog::removeSelected));
    // Up and down move the current row by one place; moveSelected ignores a move past either end.
    side->addWidget(button(QStringLiteral("S&u"), [this] { moveSelected(-1); }));
    side->addWidget(button(QStringLiteral("&Giù"), [this] { moveSelected(1); }));
    side->addStretch();

    m_key = new QComboBox(this);
    m_key->setObjectName(QStringLiteral("key"));
    m_capo = new QComboBox(this);
    m_capo->setObjectName(QStringLiteral("capo"));
    auto *keyLabel = new QLabel(QStringLiteral("Tonalità del canto &scelto:"), this);
    keyLabel->setBuddy(m_key);
    auto *capoLabel = new QLabel(QStringLiteral("Ca&potasto:"), this);
    capoLabel->setBuddy(m_capo);

    m_chords = new QRadioButton(QStringLiteral("Con &accordi"), this);
    m_lyrics = new QRadioButton(QStringLiteral("Solo t&esto"), this);
    m_chords->setChecked(true);
    m_sharePages = new QCheckBox(QStringLiteral("Più canti in una pagi&na"), this);
    m_sharePages->setToolTip(
        QStringLiteral("Un canto breve segue il precedente nella stessa pagina, se vi sta intero"));
    m_paper = new QComboBox(this);
    // These names go to paperNamed in options(); a name it does not know falls back to A4.
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter")});
    auto *paperLabel = new QLabel(QStringLiteral("Fo&glio:"), this);
    paperLabel->setBuddy(m_paper);
    auto *edition = new QGroupBox(QStringLiteral("Edizione"), this);
    auto *editionLayout = new QHBoxLayout(edition);
    editionLayout->addWidget(m_chords);
    editionLayout->addWidget(m_lyrics);
    editionLayout->addWidget(m_sharePages);
    editionLayout->addStretch();
    editionLayout->addWidget(paperLabel);
    editionLayout->addWidget(m_paper);

    m_problemsLabel = new QLabel(QStringLiteral("Problemi:"), this);
    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setAccessibleName(QStringLiteral("Problemi"));
    m_problems->setMaximumHeight(110);
    m_problemsLabel->setBuddy(m_problems);
    // The problem list and its label stay hidden until showProblems has at least one line to show.
    m_problemsLabel->hide();
    m_problems->hide();

    auto *actions = new QHBoxLayout;
    actions->addWidget(button(QStringLiteral("Apri e&lenco..."), [this] { openList(); }));
    actions->addWidget(button(QStringLiteral("Sal&va elenco..."), [this] { saveList(); }));
    actions->addStretch();
    actions->addWidget(button(QStringLiteral("Ante&prima..."), &SongbookDialog::preview));
    actions->addWidget(button(QStringLiteral("Sta&mpa..."), &SongbookDialog::print));
    actions->addWidget(button(QStringLiteral("Salva PD&F..."), [this] { savePdf(); }));
    actions->addWidget(button(QStringLiteral("Chiudi"), &QDialog::close));

    // Five columns: the label and box pairs of rows 0 and 3 share columns 0 to 3, and column 4
    // holds the side buttons.
    auto *grid = new QGridLayout(this);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_title, 0, 1, 1, 3);
    grid->addWidget(songsLabel, 1, 0, 1, 4);
    grid->addWidget(m_songs, 2, 0, 1, 4);
    grid->addLayout(side, 2, 4);
    grid->addWidget(keyLabel, 3, 0);
    grid->addWidget(m_key, 3, 1);
    grid->addWidget(capoLabel, 3, 2);
    grid->addWidget(m_capo, 3, 3);
    grid->addWidget(edition, 4, 0, 1, 5);
    grid->addWidget(m_problemsLabel, 5, 0, 1, 5);
    grid->addWidget(m_problems, 6, 0, 1, 5);
    grid->addLayout(actions, 7, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    resize(760, 560);

    // Every change of the current row refills the key and capo boxes for that song.
    connect(m_songs, &QListWidget::currentRowChanged, this, &SongbookDialog::selectionChanged);
    // activated fires only when the user picks an item; the handlers also check m_filling while
    // the boxes are being refilled.
    connect(m_key, &QComboBox::activated, this, &SongbookDialog::keyChosen);
    connect(m_capo, &QComboBox::activated, this, &SongbookDialog::capoChosen);
    // With no song yet, this leaves both boxes empty and disabled.
    selectionChanged();
}

void SongbookDialog::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

SongSources SongbookDialog::sources() const
{
    // The dialog keeps every path absolute.
    return {{}, QFile::encodeName(m_cataloguePath).toStdString()};
}

// File dialogs start in the folder of the last list opened or saved, else in the home folder.
QString SongbookDialog::dialogFolder() const
{
    return m_listPath.isEmpty() ? QDir::homePath() : QFileInfo(m_listPath).absolutePath();
}

// Shows the title found by the last checkSongs, followed by where the song comes from and its
// commands.
QString SongbookDialog::captionOf(const BookEntry &entry, const QString &title) const
{
    QString source;
    switch (entry.kind) {
    case BookEntry::Kind::File:
        source = QFileInfo(QFile::decodeName(entry.reference.c_str())).fileName();
        break;
    case BookEntry::Kind::Catalogue:
        source = QStringLiteral("catalogo ") + fromStd(entry.reference);
        break;
    case BookEntry::Kind::Sheet:
        source = QStringLiteral("foglio aperto, non salvato");
        break;
    }
    // With no title known, for instance before checkSongs or after a failed load, the caption
    // starts with the source alone.
    QString caption = title.isEmpty() ? source : title + QStringLiteral("  —  ") + source;
    // The key and capo in the window's words, other commands as the list writes them.
    QStringList commands;
    // For example "capo:3" shows as "capotasto 3" and a word "to-key:X" as "in X"; any other word
    // is shown exactly as written.
    for (const std::string &word : entry.commands) {
        if (isKeyWord(word))
            commands << QStringLiteral("in ") + fromStd(word.substr(7));
        else if (isCapoWord(word))
            commands << QStringLiteral("capotasto ") + fromStd(word.substr(5));
        else
            commands << fromStd(word);
    }
    if (!commands.isEmpty())
        caption += QStringLiteral("  —  ") + commands.join(QStringLiteral(", "));
    return caption;
}

// A linear search for the row holding this id; at() requires that the id is still in m_entries.
void SongbookDialog::refreshCaption(int id)
{
    for (int row = 0; row < m_songs->count(); ++row) {
        QListWidgetItem *item = m_songs->item(row);
        if (item->data(Qt::UserRole).toInt() == id) {
            const auto title = m_titles.find(id);
            item->setText(
                captionOf(m_entries.at(id), title == m_titles.end() ? QString() : title->second));
        }
    }
}

// Ids come from a counter that only grows, so an id freed by removeSelected is never handed out
// again and m_titles cannot attach an old title to a new entry.
void SongbookDialog::addEntry(BookEntry entry)
{
    const int id = m_nextId++;
    m_entries[id] = std::move(entry);
    auto *item = new QListWidgetItem(m_songs);
    item->setData(Qt::UserRole, id);
    refreshCaption(id);
    // Making the new row current triggers selectionChanged through currentRowChanged.
    m_songs->setCurrentItem(item);
}

// Asks the window for its sheet at the moment the button is pressed.
void SongbookDialog::addOpenSheet()
{
    const OpenSheet open = m_sheet();
    BookEntry entry;
    // A sheet saved as it shows is its file, which a list can name; any other is taken as it is.
    if (!open.filePath.isEmpty() && !open.modified) {
        entry.kind = BookEntry::Kind::File;
        entry.reference =
            QFile::encodeName(QFileInfo(open.filePath).absoluteFilePath()).toStdString();
    } else {
        entry.kind = BookEntry::Kind::Sheet;
        // The entry holds the lines as they are now; later edits in the window do not reach it.
        entry.sheet = open.lines;
        // saveList names the entry by this when it tells the user which sheet stays out of the
        // saved list.
        entry.name = "Foglio aperto";
    }
    addEntry(std::move(entry));
    // Loads every song again to fill in titles and problems, the new entry included.
    checkSongs();
}

void SongbookDialog::addFiles()
{
    // An empty result, from Cancel, adds nothing and skips the check.
    const QStringList paths =
        m_dialogs.openNames(this, QStringLiteral("Aggiungi canti"), dialogFolder(), SongFilter);
    for (const QString &path : paths) {
        BookEntry entry;
        entry.kind = BookEntry::Kind::File;
        entry.reference = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
        addEntry(std::move(entry));
    }
    if (!paths.isEmpty())
        checkSongs();
}

void SongbookDialog::addFromCatalogue()
{
    const QStringList codes = m_dialogs.pickCodes(this, m_cataloguePath);
    for (const QString &code : codes) {
        BookEntry entry;
        entry.kind = BookEntry::Kind::Catalogue;
        entry.reference = toStd(code);
        addEntry(std::move(entry));
    }
    if (!codes.isEmpty())
        checkSongs();
}

// Removes the current row together with its entry and its title, then refills the key and capo
// boxes for whichever row is current now.
void SongbookDialog::removeSelected()
{
    QListWidgetItem *item = m_songs->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    delete item;
    m_entries.erase(id);
    m_titles.erase(id);
    selectionChanged();
}

// by is -1 for up and 1 for down. For example, row 0 moved by -1 gives -1 and nothing happens, as
// does the last row moved by 1.
void SongbookDialog::moveSelected(int by)
{
    const int row = m_songs->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_songs->count())
        return;
    // takeItem keeps the item, and with it its id, so the entry follows the row to its new place.
    QListWidgetItem *item = m_songs->takeItem(row);
    m_songs->insertItem(to, item);
    // The moved row stays selected, so repeated presses keep moving the same song.
    m_songs->setCurrentItem(item);
}

// Entries in row order with the trimmed title; the closing remarks are those of the last list
// opened and are carried over unchanged.
BookList SongbookDialog::list() const
{
    BookList list;
    // An empty title stays empty here; checkSongs and the written list deal with it.
    list.title = toStd(m_title->text().trimmed());
    for (int row = 0; row < m_songs->count(); ++row)
        list.entries.push_back(m_entries.at(m_songs->item(row)->data(Qt::UserRole).toInt()));
    list.closingRemarks = m_closingRemarks;
    return list;
}

// The options are read afresh from the widgets each time a book is made.
BookOptions SongbookDialog::options() const
{
    BookOptions options;
    options.edition = m_lyrics->isChecked() ? BookEdition::Lyrics : BookEdition::Chords;
    options.paper = paperNamed(toStd(m_paper->currentText())).value_or(BookPaper::A4);
    options.sharePages = m_sharePages->isChecked();
    return options;
}

// The problem lines exactly as shown, which openList uses to keep them below the problems of the
// list file.
QStringList SongbookDialog::problems() const
{
    QStringList shown;
    for (int i = 0; i < m_problems->count(); ++i)
        shown << m_problems->item(i)->text();
    return shown;
}

// Each problem reads "Canto N (entry): message", with N the place of the song in the list; the
// lines in more follow after them, and everything is shown in red.
void SongbookDialog::showProblems(const std::vector<BookProblem> &problems, const QStringList &more)
{
    m_problems->clear();
    for (const BookProblem &problem : problems) {
        QString text = QStringLiteral("Canto %1").arg(problem.line);
        if (!problem.entry.empty())
            text += QStringLiteral(" (%1)").arg(fromStd(problem.entry));
        m_problems->addItem(text + QStringLiteral(": ") + fromStd(problem.italian));
    }
    m_problems->addItems(more);
    for (int i = 0; i < m_problems->count(); ++i)
        m_problems->item(i)->setForeground(QColor(0xa0, 0x10, 0x10));
    const bool any = m_problems->count() > 0;
    m_problemsLabel->setVisible(any);
    m_problems->setVisible(any);
}

// Loads every song in list order, records the titles for the captions, shows every problem found,
// and gives a book only when all songs loaded without a problem.
std::optional<Book> SongbookDialog::checkSongs()
{
    BookList current = list();
    std::vector<int> ids;
    // The ids are collected in the same row order as list(), so ids[i] belongs to
    // current.entries[i].
    for (int row = 0; row < m_songs->count(); ++row)
        ids.push_back(m_songs->item(row)->data(Qt::UserRole).toInt());
    // Problems are named by the song's place in the list the user sees.
    for (std::size_t i = 0; i < current.entries.size(); ++i)
        current.entries[i].line = i + 1;
    Book book;
    // The printed title falls back to the placeholder's text when the field is empty.
    book.title = current.title.empty() ? std::string(DefaultBookTitle) : current.title;
    std::vector<BookProblem> problems;
    for (std::size_t i = 0; i < current.entries.size(); ++i) {
        // A song that fails to load loses its title and its caption goes back to the source alone.
        LoadedSong song = loadSong(current.entries[i], sources());
        problems.insert(problems.end(), song.problems.begin(), song.problems.end());
        if (song.song) {
            m_titles[ids[i]] = fromStd(song.song->title);
            book.songs.push_back(std::move(*song.song));
        } else {
            m_titles.erase(ids[i]);
        }
        refreshCaption(ids[i]);
    }
    QStringList more;
    if (current.entries.empty())
        more << QStringLiteral("Il canzoniere non ha ancora canti: aggiungine qualcuno.");
    showProblems(problems, more);
    // No book when any problem exists or no song loaded, so preview, print and savePdf stop after
    // the problems are shown.
    if (!problems.empty() || book.songs.empty())
        return std::nullopt;
    return book;
}

// A copy of the current entry, or nothing when no row is current.
std::optional<BookEntry> SongbookDialog::selectedEntry() const
{
    const QListWidgetItem *item = m_songs->currentItem();
    if (!item)
        return std::nullopt;
    return m_entries.at(item->data(Qt::UserRole).toInt());
}

// m_filling makes keyChosen and capoChosen ignore anything that happens while the boxes are being
// refilled.
void SongbookDialog::selectionChanged()
{
    m_filling = true;
    m_key->clear();
    m_capo->clear();
    const std::optional<BookEntry> entry = selectedEntry();
    std::optional<Lines> sheet =
        entry ? sheetBeforeKeyAndCapo(*entry, sources()) : std::optional<Lines>();
    const std::vector<SheetChord> chords = sheet ? sheetChords(*sheet) : std::vector<SheetChord>();
    // When no key can be judged from the chords, the boxes stay empty and disabled.
    const std::optional<MusicalKey> written = judgeKey(chords);
    m_key->setEnabled(written.has_value());
    m_capo->setEnabled(written.has_value());
    if (!written) {
        m_filling = false;
        return;
    }
    const NoteNaming naming = sheetNaming(chords);
    // The capo fret the sheet names. The key heard is the written one raised by that fret: written
    // tonic 9 with capo 3 sounds at tonic (9 + 3) % 12 = 0.
    const int fret = capoFret(*sheet);
    const MusicalKey sounding{(written->tonic + fret) % 12, written->minor};
    std::string keyWord, capoWord;
    for (const std::string &word : entry->commands) {
        if (isKeyWord(word))
            keyWord = word;
        else if (isCapoWord(word))
            capoWord = word;
    }
    // The keys of "Trasporta in...": what the song sounds in; the chords written are the shapes
    // of the capo the sheet names.
    m_key->addItem(QStringLiteral("Com'è scritto: ") + fromStd(keyName(sounding, naming)));
    // Each key of the same mode is offered by the name it sounds in, while its command word names
    // the chord shapes to play with the sheet's capo.
    for (const MusicalKey key : keysOfMode(sounding.minor)) {
        // Adding 12 keeps the result from going negative: a sounding tonic of 2 with capo 3 gives
        // shapes at (2 - 3 + 12) % 12 = 11.
        const MusicalKey shapes{(key.tonic - fret + 12) % 12, key.minor};
        const QString word =
            QStringLiteral("to-key:") + fromStd(keyChordName(shapes, NoteNaming::Italian));
        // The item data is the command word. The first item, "as written", has none, so choosing
        // it yields an empty key and setKeyAndCapo drops the key word.
        m_key->addItem(fromStd(keyName(key, naming)), word);
        // The key the entry already asks for is preselected; without one, the box keeps its first
        // item, "as written".
        if (toStd(word) == keyWord)
            m_key->setCurrentIndex(m_key->count() - 1);
    }
    // The key word runs on the sheet so that the capo choices below belong to the key chosen.
    if (!keyWord.empty())
        runWord(*sheet, keyWord);
    // The frets of "Capotasto...", best first, for the song in the key chosen.
    const int sheetFret = capoFret(*sheet);
    int chosen = sheetFret;
    // An explicit capo word overrides the sheet's own fret for the preselection; only the first
    // command of that word counts.
    if (!capoWord.empty()) {
        std::string error;
        const std::vector<SheetCommand> capo = parseCommandWord(capoWord, error);
        if (!capo.empty())
            chosen = capo.front().steps;
    }
    // A chosen fret that is not among the choices leaves the box on its first, best choice.
    for (const CapoChoice &choice : capoChoices(*sheet)) {
        m_capo->addItem(capoChoiceCaption(choice, naming), choice.fret);
        if (choice.fret == chosen)
            m_capo->setCurrentIndex(m_capo->count() - 1);
    }
    // Kept as a widget property so capoChosen can tell the sheet's own fret from a new one.
    m_capo->setProperty("sheetFret", sheetFret);
    m_filling = false;
}

// Rewrites the current entry's commands: every other word is kept in its order, the old key and
// capo words are dropped, and the new ones are appended.
void SongbookDialog::setKeyAndCapo(const QString &key, std::optional<int> capo)
{
    QListWidgetItem *item = m_songs->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    BookEntry &entry = m_entries.at(id);
    std::vector<std::string> commands;
    for (const std::string &word : entry.commands) {
        if (!isKeyWord(word) && !isCapoWord(word))
            commands.push_back(word);
    }
    // The key first: the capo then gives the shapes of the key chosen.
    if (!key.isEmpty())
        commands.push_back(toStd(key));
    if (capo)
        commands.push_back("capo:" + std::to_string(*capo));
    entry.commands = std::move(commands);
    // The caption shows the new commands, and the boxes are refilled to match the rewritten entry.
    refreshCaption(id);
    selectionChanged();
}

// Keeps any capo fret the entry already asks for and replaces only the key.
void SongbookDialog::keyChosen(int index)
{
    if (m_filling || index < 0)
        return;
    std::optional<BookEntry> entry = selectedEntry();
    std::optional<int> capo;
    for (const std::string &word : entry ? entry->commands : std::vector<std::string>()) {
        std::string error;
        if (isCapoWord(word))
            if (const std::vector<SheetCommand> c = parseCommandWord(word, error); !c.empty())
                capo = c.front().steps;
    }
    // For the "as written" item, the item data is empty and converts to an empty string, so the
    // key word is removed.
    setKeyAndCapo(m_key->itemData(index).toString(), capo);
}

// Keeps the entry's key word, the last one if there are several, and replaces only the capo.
void SongbookDialog::capoChosen(int index)
{
    if (m_filling || index < 0)
        return;
    const int fret = m_capo->itemData(index).toInt();
    QString key;
    if (const std::optional<BookEntry> entry = selectedEntry()) {
        for (const std::string &word : entry->commands) {
            if (isKeyWord(word))
                key = fromStd(word);
        }
    }
    // The fret the sheet names already needs no command.
    const bool asWritten = fret == m_capo->property("sheetFret").toInt();
    setKeyAndCapo(key, asWritten ? std::nullopt : std::optional<int>(fret));
}

// An empty path asks the user for one. Returns false on cancel or on a read error, with the
// current list left untouched in both cases.
bool SongbookDialog::openList(QString path)
{
    if (path.isEmpty())
        path = m_dialogs.openName(this, QStringLiteral("Apri un elenco di canti"), dialogFolder(),
                                  ListFilter);
    if (path.isEmpty())
        return false;
    const Result<std::string> bytes = readTextFile(QFile::encodeName(path).toStdString());
    if (!bytes) {
        showErrorBox(this, QStringLiteral("%1: %2").arg(path, fromStd(bytes.error().message)));
        return false;
    }
    const ParsedList parsed = parseBookList(decodeText(*bytes).lines);
    const QDir folder = QFileInfo(path).absoluteDir();
    // The current songs, titles and ids are dropped only after the file has been read
    // successfully.
    m_songs->clear();
    m_entries.clear();
    m_titles.clear();
    m_listPath = QFileInfo(path).absoluteFilePath();
    m_title->setText(fromStd(parsed.list.title));
    m_closingRemarks = parsed.list.closingRemarks;
    for (BookEntry entry : parsed.list.entries) {
        // File entries are resolved from the list's folder and cleaned: in a list in /a/b,
        // "canti/x.cho" becomes /a/b/canti/x.cho and "../x.cho" becomes /a/x.cho.
        if (entry.kind == BookEntry::Kind::File)
            entry.reference = QFile::encodeName(QDir::cleanPath(folder.absoluteFilePath(
                                                    QFile::decodeName(entry.reference.c_str()))))
                                  .toStdString();
        addEntry(std::move(entry));
    }
    // Loads every song, which shows the songs' problems and fills the captions.
    checkSongs();
    // Lines of the list that name no song stand first, with their line in the file.
    if (!parsed.problems.empty()) {
        QStringList lines;
        for (const BookProblem &problem : parsed.problems)
            lines << fromStd(problemItalian(problem));
        lines << problems();
        m_problems->clear();
        showProblems({}, lines);
    }
    return true;
}

// An empty path asks the user for one, suggesting the last list's own name. Returns false on
// cancel or on a write error.
bool SongbookDialog::saveList(QString path)
{
    if (path.isEmpty()) {
        const QString suggested =
            m_listPath.isEmpty() ? dialogFolder() + QStringLiteral("/canzoniere.txt") : m_listPath;
        path = m_dialogs.saveName(this, QStringLiteral("Salva l'elenco dei canti"), suggested,
                                  ListFilter);
    }
    if (path.isEmpty())
        return false;
    path = withSuffix(path, QStringLiteral(".txt"));
    const QDir folder = QFileInfo(path).absoluteDir();
    // A copy of the entries: rewriting references below does not change those in m_entries, which
    // stay absolute.
    BookList written = list();
    QStringList leftOut;
    // Unsaved sheets are named to the user afterwards; only file entries have their paths
    // rewritten.
    for (BookEntry &entry : written.entries) {
        if (entry.kind == BookEntry::Kind::Sheet)
            leftOut << fromStd(entry.name);
        if (entry.kind != BookEntry::Kind::File)
            continue;
        // Inside the list's folder a path is written from there, so the folder can move whole.
        const QString relative =
            folder.relativeFilePath(QFile::decodeName(entry.reference.c_str()));
        // With the list in /a/b, /a/b/c/x.cho is written as "c/x.cho", while /a/y.cho would give
        // "../y.cho" and so stays absolute.
        if (!relative.startsWith(QStringLiteral("../")))
            entry.reference = QFile::encodeName(relative).toStdString();
    }
    const std::string bytes = joinLines(writeBookList(written));
    if (const Result<void> saved = SheetDocument::writeBytes(path, bytes); !saved) {
        showErrorBox(this, QStringLiteral("L'elenco non è stato salvato in %1: %2")
                               .arg(path, fromStd(saved.error().message)));
        return false;
    }
    // The list's path changes only after a successful write, so later dialogs start in its folder.
    m_listPath = QFileInfo(path).absoluteFilePath();
    if (!leftOut.isEmpty())
        showMessage(this, QStringLiteral("Il foglio aperto non è in un file e resta fuori "
                                         "dall'elenco salvato: salvalo con un nome, poi "
                                         "aggiungilo di nuovo."));
    return true;
}

// The songs are checked before any file name is asked for, so with problems no dialog opens and
// nothing is written.
bool SongbookDialog::savePdf(QString path)
{
    const std::optional<Book> book = checkSongs();
    if (!book)
        return false;
    if (path.isEmpty()) {
        // The suggestion follows the list's name: a list at /x/coro.txt suggests /x/coro.pdf.
        const QString suggested = m_listPath.isEmpty()
                                      ? dialogFolder() + QStringLiteral("/canzoniere.pdf")
                                      : QFileInfo(m_listPath).absolutePath() + QLatin1Char('/') +
                                            QFileInfo(m_listPath).completeBaseName() +
                                            QStringLiteral(".pdf");
        path = m_dialogs.saveName(this, QStringLiteral("Salva il canzoniere in PDF"), suggested,
                                  PdfFilter);
    }
    if (path.isEmpty())
        return false;
    path = withSuffix(path, QStringLiteral(".pdf"));
    // The PDF is built in memory; a failure is reported before any file is written.
    const Result<std::string> pdf = bookPdf(*book, options());
    if (!pdf) {
        showErrorBox(this, fromStd(pdf.error().message));
        return false;
    }
    if (const Result<void> saved = SheetDocument::writeBytes(path, *pdf); !saved) {
        showErrorBox(this, QStringLiteral("Il PDF non è stato salvato in %1: %2")
                               .arg(path, fromStd(saved.error().message)));
        return false;
    }
    return true;
}

// Checks the songs first; with any problem nothing is shown beyond the problem list.
void SongbookDialog::preview()
{
    const std::optional<Book> book = checkSongs();
    if (!book)
        return;
    const BookOptions chosen = options();
    QPrinter printer(QPrinter::HighResolution);
    setUpBookDevice(printer, chosen, fromStd(book->title));
    printer.setDocName(fromStd(book->title));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Canzoniere: ") + fromStd(book->title));
    // The lambda captures book and chosen by reference; both outlive it because exec() returns
    // before this function does, and the dialog may ask for the pages more than once.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter *target) { paintBook(*target, *book, chosen); });
    dialog.exec();
}

// Checks the songs first, then prints only when the print dialog is accepted.
void SongbookDialog::print()
{
    const std::optional<Book> book = checkSongs();
    if (!book)
        return;
    const BookOptions chosen = options();
    QPrinter printer(QPrinter::HighResolution);
    setUpBookDevice(printer, chosen, fromStd(book->title));
    printer.setDocName(fromStd(book->title));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failure reported by paintBook or a printer left in an error state both give the same
    // message.
    if (!paintBook(printer, *book, chosen) || printer.printerState() == QPrinter::Error)
        showErrorBox(this, QStringLiteral("Stampa non riuscita."));
}

} // namespace melvora
