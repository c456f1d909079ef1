// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ui/form4.h"

#include "text/utf8.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/cataloguefolder.h"
#include "widgets/colours.h"
#include "widgets/fixedfont.h"
#include "widgets/messages.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>
#include <optional>

using namespace melvora;

namespace melvora {
namespace {

// Background of the use-code panel and of its list.
const QColor LightBlue(240, 251, 255);

// The lowest height of a list row at design scale; RowDelegate never makes a row lower than this.
constexpr int ComboRowHeight = 16;
// The window's size as designed; the controls scale from it.
constexpr QSize DesignSize(539, 441);

// Lines of the use-code list, read as Latin-1 and joined with newlines in buildControls.
const char *const UseCodes[] = {
    "001  PREGHIERA: PREGHIERA DEL MATTINO",
    "002  PREGHIERA: PREGHIERA DELLA SERA",
    "003  PREGHIERA: ADORAZIONE EUCARISTICA",
    "004  VITA CRISTIANA: PASTI",
    "005  VITA CRISTIANA: CIRCOSTANZE VARIE (RIUNIONI, AVVENIMENTI)",
    "006  VITA CRISTIANA: PACE",
    "007  VITA CRISTIANA: SOFFERENZA",
    "008  VITA CRISTIANA: POVERTA', UMILTA', OBBEDIENZA",
    "009  VITA CRISTIANA: IMPEGNO, SERVIZIO, TESTIMONIANZA, VOCAZIONE",
    "010  VITA CRISTIANA: CARITA', COMUNIONE, AMICIZIA",
    "011  VITA CRISTIANA: LODE, ADORAZIONE, RINGRAZIAMENTO, GIOIA, FESTA",
    "012  VITA CRISTIANA: FEDE, FIDUCIA, SPERANZA, SUPPLICA",
    "013  CHIESA: CHIESA POPOLO DI DIO",
    "014  CHIESA: PAPA, VESCOVI, SACERDOTI",
    "015  CHIESA: UNITA'",
    "016  CHIESA: MISSIONI",
    "017  ANNO LITURGICO: AVVENTO",
    "018  ANNO LITURGICO: NATALE, EPIFANIA",
    "019  ANNO LITURGICO: QUARESIMA",
    "020  ANNO LITURGICO: SETTIMANA SANTA",
    "021  ANNO LITURGICO: PASQUA",
    "022  ANNO LITURGICO: PENTECOSTE",
    "023  ANNO LITURGICO: FESTE DELLA MADONNA",
    "024  ANNO LITURGICO: FESTE DEI SANTI",
    "025  SACRAMENTI: BATTESIMO",
    "026  SACRAMENTI: CONFERMAZIONE",
    "027  SACRAMENTI: EUCARESTIA",
    "028  SACRAMENTI: PENITENZA, PERDONO",
    "029  SACRAMENTI: ORDINE",
    "030  SACRAMENTI: MATRIMONIO",
    "031  SACRAMENTI: PROFESSIONE RELIGIOSA",
    "032  SACRAMENTI: DEFUNTI",
    "033  SACRAMENTI: DEDICAZIONE DI CHIESA",
    "034  CANTI PER LA MESSA: INIZIO",
    "035  CANTI PER LA MESSA: ATTO PENITENZIALE (SIGNORE PIETA')",
    "036  CANTI PER LA MESSA: INNO DI LODE (GLORIA)",
    "037  CANTI PER LA MESSA: TRA LE LETTURE",
    "038  CANTI PER LA MESSA: ACCLAMAZIONE AL VANGELO (ALLELUIA)",
    "039  CANTI PER LA MESSA: PREGHIERA UNIVERSALE (PREGHIERA DEI FEDELI)",
    "040  CANTI PER LA MESSA: OFFERTORIO",
    "041  CANTI PER LA MESSA: SANTO",
    "042  CANTI PER LA MESSA: ANAMNESI (MISTERO DELLA FEDE)",
    "043  CANTI PER LA MESSA: DOSSOLOGIA (AMEN)",
    "044  CANTI PER LA MESSA: PADRE NOSTRO",
    "045  CANTI PER LA MESSA: CANTO DI PACE (AGNELLO DI DIO)",
    "046  CANTI PER LA MESSA: COMUNIONE",
    "047  CANTI PER LA MESSA: CONCLUSIONE",
    "048  CANTI PER LA MESSA: ALTRI CANTI",
    "049  SALMO",
    "050  CANTICO BIBLICO",
    "051  CANONE",
};

QFont courier(int pixels, bool bold = false)
{
    QFont f = courierFont(pixels);
    f.setBold(bold);
    return f;
}

QString display(const std::string &fileText)
{
    // toUtf8 turns the catalogue's text into UTF-8 first, which is what QString::fromStdString
    // reads.
    return QString::fromStdString(toUtf8(fileText));
}

QStringList displayLines(const std::vector<std::string> &lines)
{
    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const std::string &line : lines)
        out.append(display(line));
    return out;
}

// Text the window writes never counts as the user's change: no handler runs.
void setFieldText(QComboBox *field, const QString &text)
{
    const QSignalBlocker blocker(field);
    // The matching entry is made current first, so the index and the text agree. findText gives -1
    // when no entry matches, so no entry is current, and setEditText still shows the text.
    field->setCurrentIndex(field->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    field->setEditText(text);
}

void clearList(QComboBox *field)
{
    // clear() also empties the edit text of an editable combo box, so the text is saved first and
    // put back after.
    const QString text = field->currentText();
    const QSignalBlocker blocker(field);
    field->clear();
    field->setEditText(text);
}

// What a title list entry stands for, beside the text it shows.
enum TitleRole { EntryRole = Qt::UserRole, OccurrenceRole, CodeRole };

// Items sorted ignoring case, equal ones in the order they came, as a sorted list adds them.
void fillSorted(QComboBox *field, const QList<QStandardItem *> &unsorted)
{
    // Entries are compared with Italian collation rules.
    QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Keys made once per entry: comparing through the collator each time is what makes a large
    // catalogue slow to open.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(std::size_t(unsorted.size()));
    // Each key carries the index of its item. stable_sort keeps equal keys in input order, and the
    // items are then taken back by that index.
    for (qsizetype i = 0; i < unsorted.size(); ++i)
        keys.emplace_back(collator.sortKey(unsorted[i]->text()), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QList<QStandardItem *> items;
    items.reserve(unsorted.size());
    for (const auto &key : keys)
        items.append(unsorted[key.second]);
    // Adding rows can make an entry current and replace the edit text, so the text is saved first
    // and set back afterwards.
    const QString text = field->currentText();
    {
        const QSignalBlocker blocker(field);
        // One insertion for the whole list instead of one per entry.
        auto *model = qobject_cast<QStandardItemModel *>(field->model());
        // appendRows hands the items to the combo box's model, which owns them from then on.
        model->invisibleRootItem()->appendRows(items);
    }
    setFieldText(field, text);
}

void fillSorted(QComboBox *field, const std::vector<std::string> &entries)
{
    QList<QStandardItem *> items;
    items.reserve(qsizetype(entries.size()));
    for (const std::string &entry : entries)
        items.append(new QStandardItem(display(entry)));
    fillSorted(field, items);
}

// Songs of one title and author get entries of their own, each finding its record.
void fillTitles(QComboBox *field, const ListScanResult &lists)
{
    QList<QStandardItem *> items;
    items.reserve(qsizetype(lists.titleEntries.size()));
    for (const ListedTitle &title : listedTitles(lists)) {
        auto *item = new QStandardItem(display(title.shown));
        // TitoloChange reads EntryRole and OccurrenceRole; listedTitle compares EntryRole and
        // CodeRole.
        item->setData(display(title.entry), EntryRole);
        item->setData(qulonglong(title.occurrence), OccurrenceRole);
        item->setData(display(title.code), CodeRole);
        items.append(item);
    }
    fillSorted(field, items);
}

void setCaption(QLabel *panel, const QString &caption)
{
    panel->setText(caption);
    // The accessible name follows the caption, so a screen reader reads the value now shown.
    panel->setAccessibleName(caption);
}

// Nothing may be typed into the title and code fields; deleting and moving through them may.
bool discardsTypedKey(const QKeyEvent *event)
{
    // Tab, Backtab and Delete pass on to the field. Backspace, Return and Enter are eaten.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Editing shortcuts that would change the text without typing a character are eaten too.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    // Any other key that produces text is eaten. Keys with empty text, such as arrows, Home and
    // End, pass.
    return !event->text().isEmpty();
}

// A key that moves through the closed list's entries.
bool isBrowsingKey(const QKeyEvent *event)
{
    // With Alt held, an arrow key is not treated as browsing and goes to discardsTypedKey like any
    // other key.
    if (event->modifiers() & Qt::AltModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// List rows as high as their font needs, and never below the designed height: the window
// scales the fonts when it is maximised.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A font 14 pixels high gives a row of 16, and one 20 pixels high gives 22.
        size.setHeight(std::max(ComboRowHeight, option.fontMetrics.height() + 2));
        return size;
    }
};

} // namespace
} // namespace melvora

// The controls are not made here; ensureBuilt makes them before the first showing.
TForm4::TForm4(SheetEditor *sheet, QWidget *parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(CatalogueWindowCaption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    setFont(courier(12));
    // Restoring from maximised gives the design size back.
    resize(DesignSize);
}

void TForm4::ensureBuilt()
{
    // NoBDEResizerPanel1 stays null until buildControls runs, so it serves as the "built" mark and
    // later calls do nothing.
    if (!NoBDEResizerPanel1)
        buildControls();
}

void TForm4::setVisible(bool visible)
{
    // Built before showing, so the controls are shown and laid out along with the window.
    if (visible)
        ensureBuilt();
    // The window is shown with the controls already made.
    QDialog::setVisible(visible);
}

void TForm4::buildControls()
{
    // Each control is added with its rectangle at design size; the panel scales them to the window
    // in refit.
    NoBDEResizerPanel1 = new ResizerPanel(DesignSize, this);
    NoBDEResizerPanel1->setObjectName(QStringLiteral("NoBDEResizerPanel1"));
    NoBDEResizerPanel1->setFont(courier(12));
    ResizerPanel *panel = NoBDEResizerPanel1;

    auto combo = [&](QComboBox *&field, const char *name, const QString &accessible,
                     QRect geometry) {
        field = new QComboBox(panel);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(accessible);
        field->setEditable(true);
        // Entries have no length limit; a cut one would find its song no more.
        field->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
        // Neither Enter nor an edit adds the field's text as a new entry.
        field->setInsertPolicy(QComboBox::NoInsert);
        field->setMaxVisibleItems(20);
        // The panel sets the geometry, so a font change need not measure thousands of entries.
        field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With uniform sizes, the view measures one row instead of every row.
        if (auto *view = qobject_cast<QListView *>(field->view()))
            view->setUniformItemSizes(true);
        field->view()->setItemDelegate(new RowDelegate(field->view()));
        field->setFont(courier(12, true));
        setFixedBackground(field, QPalette::Base, Peach);
        setFixedBackground(field, QPalette::Button, Peach);
        setFocusMarkColours(field);
        // The caption label gets the same rectangle as its field.
        panel->addControl(field, geometry);
        // A combo box's accessible name is its value: a label names it instead, kept under the
        // field, where the eye never meets it and a screen reader does.
        auto *caption = new QLabel(accessible, panel);
        caption->setObjectName(field->objectName() + QStringLiteral("Etichetta"));
        caption->setBuddy(field);
        panel->addControl(caption, geometry);
        // lower() puts the label under its field, where it stays hidden.
        caption->lower();
        // The line edit takes the same name, since it holds the focus while the field is being
        // edited.
        field->lineEdit()->setAccessibleName(accessible);
    };
    combo(Titolo, "Titolo", QStringLiteral("Titolo"), {8, 3, 521, 24});
    combo(Codice_Canto, "Codice_Canto", QStringLiteral("Codice canto"), {8, 27, 113, 24});
    combo(Autore, "Autore", QStringLiteral("Autore"), {128, 27, 201, 24});

    for (QComboBox *field : {Titolo, Codice_Canto}) {
        // Completion would write text that nobody typed; the key filter lets none in anyway.
        field->setCompleter(nullptr);
        QLineEdit *edit = field->lineEdit();
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setAcceptDrops(false);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        // The filter goes on both the combo box and its line edit, because keys reach whichever
        // has the focus; eventFilter accepts either.
        field->installEventFilter(this);
        edit->installEventFilter(this);
    }

    auto button = [&](QPushButton *&b, const char *name, const QString &caption, const QFont &font,
                      QWidget *parent, QRect geometry) {
        b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        b->setFont(font);
        // No button stands for Enter: Enter in a field must not reset or close the window.
        b->setAutoDefault(false);
        panel->addControl(b, geometry);
    };
    auto label = [&](QLabel *&l, const char *name, const QString &caption, int pixels,
                     QRect geometry) {
        l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        // Plain text, so a song's captions are shown as written and never read as markup.
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setAutoFillBackground(true);
        setFixedBackground(l, QPalette::Window, MoneyGreen);
        l->setFont(courier(pixels, true));
        setCaption(l, caption);
        panel->addControl(l, geometry);
    };
    auto pane = [&](SheetEditor *&p, const char *name, int points, SheetEditor::ScrollBars bars,
                    QRect geometry) {
        p = new SheetEditor(panel);
        p->setObjectName(QString::fromLatin1(name));
        p->setAccessibleName(QString::fromLatin1(name));
        p->setPointSize(points);
        p->setScrollBars(bars);
        setFixedBackground(p, QPalette::Base, MoneyGreen);
        // Tab moves to the next control instead of being typed into the pane.
        p->setTabChangesFocus(true);
        panel->addControl(p, geometry);
    };

    button(Button3, "Button3", QStringLiteral("RESET"), courier(12), panel, {336, 27, 57, 20});
    label(Uso, "Uso", QStringLiteral("Uso"), 11, {8, 52, 321, 14});
    button(Button1, "Button1", QStringLiteral("CODICI"), courier(12), panel, {336, 52, 57, 14});
    // The counts start at "Midi: 0." and the like; clearSongPanes later puts back the bare names.
    label(Midi, "Midi", QStringLiteral("Midi: 0."), 12, {8, 68, 95, 21});
    label(Karaoke, "Karaoke", QStringLiteral("Karaoke: 0."), 12, {110, 68, 91, 21});
    label(Spartiti, "Spartiti", QStringLiteral("Spartiti: 0."), 12, {208, 68, 89, 21});
    label(Mp3, "Mp3", QStringLiteral("Mp3: 0."), 12, {304, 68, 89, 21});
    // Character heights of 9 and 11 pixels, in the points the sheet editor is set in.
    pane(Notizie, "Notizie", 7, SheetEditor::ScrollBars::Both, {8, 92, 385, 117});
    pane(Testo, "Testo", 8, SheetEditor::ScrollBars::None, {8, 210, 385, 199});
    button(Esci, "Esci", QStringLiteral("ESCI"), courier(19, true), panel, {8, 416, 57, 23});
    button(Copia, "Copia", QStringLiteral("COPIA IL TESTO"), courier(11, true), panel,
           {72, 416, 321, 23});

    CaricaMidi = new MediaList(panel);
    CaricaMidi->setObjectName(QStringLiteral("CaricaMidi"));
    CaricaMidi->setAccessibleName(QStringLiteral("File multimediali"));
    CaricaMidi->setFont(courier(11));
    panel->addControl(CaricaMidi, {400, 27, 129, 412});

    ListaCodiciContenitore = new QFrame(panel);
    ListaCodiciContenitore->setObjectName(QStringLiteral("ListaCodiciContenitore"));
    ListaCodiciContenitore->setFrameShape(QFrame::Panel);
    ListaCodiciContenitore->setFrameShadow(QFrame::Raised);
    ListaCodiciContenitore->setAutoFillBackground(true);
    setFixedBackground(ListaCodiciContenitore, QPalette::Window, LightBlue);
    // The code panel covers the upper part of the window. raise() keeps it above the fields, and
    // it stays hidden until Button1Click.
    panel->addControl(ListaCodiciContenitore, {1, 1, 537, 368});
    button(Button2, "Button2", QStringLiteral("CHIUDI LA FINESTRA DEI CODICI"), courier(19),
           ListaCodiciContenitore, {8, 9, 521, 23});
    ListaCodici = new QPlainTextEdit(ListaCodiciContenitore);
    ListaCodici->setObjectName(QStringLiteral("ListaCodici"));
    ListaCodici->setAccessibleName(QStringLiteral("Codici d'uso"));
    // Nothing reads the list back, so there is nothing to edit.
    ListaCodici->setReadOnly(true);
    ListaCodici->setLineWrapMode(QPlainTextEdit::NoWrap);
    ListaCodici->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListaCodici->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaCodici->setFont(courier(11));
    setFixedBackground(ListaCodici, QPalette::Base, LightBlue);
    QStringList codes;
    for (const char *line : UseCodes)
        codes.append(QString::fromLatin1(line));
    // The list's text is set once and never read back.
    ListaCodici->setPlainText(codes.join(QLatin1Char('\n')));
    panel->addControl(ListaCodici, {8, 40, 521, 321});
    ListaCodiciContenitore->raise();
    ListaCodiciContenitore->hide();

    // The tab order follows the layout; it ends with the code panel's button and list.
    QWidget::setTabOrder(Titolo, Codice_Canto);
    QWidget::setTabOrder(Codice_Canto, Autore);
    QWidget::setTabOrder(Autore, Button3);
    QWidget::setTabOrder(Button3, Button1);
    QWidget::setTabOrder(Button1, Notizie);
    QWidget::setTabOrder(Notizie, Testo);
    QWidget::setTabOrder(Testo, Esci);
    QWidget::setTabOrder(Esci, Copia);
    QWidget::setTabOrder(Copia, CaricaMidi);
    QWidget::setTabOrder(CaricaMidi, Button2);
    QWidget::setTabOrder(Button2, ListaCodici);

    connect(Titolo, &QComboBox::activated, this, &TForm4::TitoloChange);
    // textEdited reports only changes made by the user, never setEditText, so the text the window
    // writes runs no handler.
    connect(Titolo->lineEdit(), &QLineEdit::textEdited, this, &TForm4::TitoloChange);
    connect(Codice_Canto, &QComboBox::activated, this, &TForm4::Codice_CantoChange);
    connect(Codice_Canto->lineEdit(), &QLineEdit::textEdited, this, &TForm4::Codice_CantoChange);
    // Autore connects only activated: typing an author starts nothing until an entry is picked.
    connect(Autore, &QComboBox::activated, this, &TForm4::AutoreClick);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Copia, &QPushButton::clicked, this, &TForm4::CopiaClick);
    connect(Esci, &QPushButton::clicked, this, &TForm4::EsciClick);
    // The list's row goes to CaricaMidiClick, which opens that row's media for the current code.
    connect(CaricaMidi, &MediaList::rowPicked, this, &TForm4::CaricaMidiClick);
}

void TForm4::setProgramFolder(const QString &folder)
{
    m_folderOverride = folder;
    // A trailing slash is added: "/data" becomes "/data/". An empty folder keeps the application's
    // folder in use.
    if (!m_folderOverride.isEmpty() && !m_folderOverride.endsWith(QLatin1Char('/')))
        m_folderOverride += QLatin1Char('/');
}

void TForm4::setMediaOpener(MediaLauncher::Opener opener)
{
    // The opener is handed on to m_launcher, which CaricaMidiClick uses to open media.
    m_launcher.setOpener(std::move(opener));
}

bool TForm4::TitoloKeyPress(const QKeyEvent *event) const
{
    return discardsTypedKey(event);
}

bool TForm4::Codice_CantoKeyPress(const QKeyEvent *event) const
{
    return discardsTypedKey(event);
}

void TForm4::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window coming back from the taskbar is no new opening.
    if (!event->spontaneous())
        FormShow();
}

void TForm4::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A desktop switching between light and dark: the focus marks follow.
    if (event->type() == QEvent::ApplicationPaletteChange && Titolo) {
        for (QComboBox *field : {Titolo, Codice_Canto, Autore})
            setFocusMarkColours(field);
    }
}

void TForm4::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only after buildControls, so Titolo and Codice_Canto exist here.
    const bool titleField = watched == Titolo || watched == Titolo->lineEdit();
    const bool codeField = watched == Codice_Canto || watched == Codice_Canto->lineEdit();
    if (titleField || codeField) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Browsing keys on the title combo are passed to its own handler while
            // m_browsingTitles is set. Any TitoloChange this sets off then leaves the focus in the
            // title field.
            if (watched == Titolo && isBrowsingKey(key)) {
                m_browsingTitles = true;
                Titolo->event(event);
                m_browsingTitles = false;
                // true, so the key already handled is not delivered a second time.
                return true;
            }
            // true eats the key; false lets the field handle it.
            return titleField ? TitoloKeyPress(key) : Codice_CantoKeyPress(key);
        }
        // A middle click would paste the selection clipboard.
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
            return true;
    }
    // Every other event goes the ordinary way.
    return QDialog::eventFilter(watched, event);
}

void TForm4::relayout()
{
    // A window never opened has nothing to lay out; the first opening does it.
    if (!NoBDEResizerPanel1)
        return;
    // The panel fills the dialog, and refit scales every control to that size.
    NoBDEResizerPanel1->setGeometry(rect());
    NoBDEResizerPanel1->refit();
}

void TForm4::takeProgramFolder()
{
    // A folder given through setProgramFolder takes the place of the one worked out from the
    // application.
    if (!m_folderOverride.isEmpty()) {
        m_programFolder = m_folderOverride;
        return;
    }
    const QByteArray programFolder =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    m_programFolder = QFile::decodeName(catalogueFolder(programFolder.toStdString()).c_str());
}

std::string TForm4::cataloguePath() const
{
    // The catalogue's path is built from the folder taken by the last takeProgramFolder call.
    return catalogueFilePath(QFile::encodeName(m_programFolder).toStdString());
}

void TForm4::FormShow()
{
    // Each opening builds the controls if needed, empties the author list but keeps its text, lays
    // out the window, then reads the catalogue again.
    ensureBuilt();
    clearList(Autore);
    relayout();
    reloadLists();
}

void TForm4::FormResize()
{
    relayout();
}

void TForm4::showCatalogueError(const Error &error)
{
    const std::string path = cataloguePath();
    // The message ends with a full stop and is followed by the catalogue's path.
    QString text = display(withPeriod(error.message)) + QStringLiteral("\nFile: \"") +
                   QFile::decodeName(QByteArray::fromStdString(path)) + QStringLiteral("\".");
    // Only the count scan finds a malformed line; its song and line are read again.
    if (error.kind == ErrorKind::Malformed) {
        // When the place cannot be found again, the box shows only the message and the path.
        if (const std::optional<CountErrorPlace> place = invalidCountPlace(path)) {
            text += QStringLiteral("\nCanto \"%1\", riga %2.")
                        .arg(display(place->title))
                        .arg(qulonglong(place->line));
        }
    }
    showErrorBox(this, text);
}

void TForm4::reloadLists()
{
    // The folder is worked out again on each reload, so a change made through setProgramFolder
    // counts from the next reload.
    takeProgramFolder();
    // The author list is not emptied here, because fillSorted only adds rows; FormShow and
    // Button3Click clear it before calling.
    clearList(Titolo);
    clearList(Codice_Canto);
    const std::string path = cataloguePath();
    const Result<ListScanResult> lists = listScan(path);
    // On a failed scan the lists stay empty and the window title stays as it was.
    if (!lists) {
        showCatalogueError(lists.error());
        return;
    }
    fillTitles(Titolo, *lists);
    fillSorted(Autore, lists->authors);
    fillSorted(Codice_Canto, lists->codes);
    // The counts are scanned after the lists are filled. A failure here leaves the lists in place
    // and only the title unchanged.
    const Result<CountTotals> totals = countScan(path);
    if (!totals) {
        showCatalogueError(totals.error());
        return;
    }
    // The window title shows the number of title entries together with the totals.
    setWindowTitle(QString::fromStdString(catalogueSummary(lists->titleEntries.size(), *totals)));
}

void TForm4::clearSongPanes()
{
    setCaption(Spartiti, QStringLiteral("Spartiti"));
    setCaption(Midi, QStringLiteral("Midi"));
    setCaption(Karaoke, QStringLiteral("Karaoke"));
    setCaption(Uso, QStringLiteral("Uso"));
    setCaption(Mp3, QStringLiteral("Mp3"));
    Notizie->clearLines();
    Testo->clearLines();
    // CopiaClick copies nothing while this is false.
    m_songShown = false;
}

void TForm4::showSong(const SongView &view)
{
    // setFieldText blocks signals, so showing a song does not run the author or code handlers.
    setFieldText(Autore, display(view.author));
    setFieldText(Codice_Canto, display(view.code));
    setCaption(Spartiti, display(view.scoreLine));
    setCaption(Midi, display(view.midiLine));
    setCaption(Karaoke, display(view.karaokeLine));
    setCaption(Mp3, display(view.mp3Line));
    setCaption(Uso, QStringLiteral("Uso: ") + display(view.use));
    Notizie->assignLines(displayLines(view.notes));
    Testo->assignLines(displayLines(view.text));
    m_songShown = true;
}

std::optional<SongView> TForm4::lookUpSong(const QString &key, const SongLookup &lookup)
{
    const std::string path = cataloguePath();
    // The lookup receives the path and the key, and searchEitherEncoding calls it with the key.
    Result<SongView> view = searchEitherEncoding(
        key.toStdString(), [&path, &lookup](const std::string &k) { return lookup(path, k); });
    if (!view) {
        // After the error box, nullopt tells the caller to stop without calling songShown.
        showCatalogueError(view.error());
        return std::nullopt;
    }
    return std::move(view).value();
}

void TForm4::songShown()
{
    // Browsing the titles with the arrow keys goes on in the title field.
    if (!m_browsingTitles)
        Copia->setFocus();
    // The panes get their vertical scroll bars after any lookup that reaches here, even one that
    // found nothing.
    Notizie->setScrollBars(SheetEditor::ScrollBars::Vertical);
    Testo->setScrollBars(SheetEditor::ScrollBars::Vertical);
}

void TForm4::TitoloChange()
{
    // The other fields and the panes are cleared first, so nothing of the previous song stays
    // behind when the lookup fails or finds nothing.
    setFieldText(Autore, QString());
    setFieldText(Codice_Canto, QString());
    clearSongPanes();
    const QString text = Titolo->currentText();
    if (!text.isEmpty()) {
        // The whole entry picked finds that one song among others of the same title; a text
        // that is no entry is looked up by its title part.
        int index = Titolo->currentIndex();
        // The current index counts only if its text equals the field's text; otherwise an exact
        // match is searched for.
        if (index < 0 || Titolo->itemText(index) != text)
            index = Titolo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A text that matches no entry is looked up as it stands, with occurrence 0.
        const QString entry = index < 0 ? text : Titolo->itemData(index, EntryRole).toString();
        const std::size_t occurrence =
            index < 0 ? 0 : std::size_t(Titolo->itemData(index, OccurrenceRole).toULongLong());
        std::optional<SongView> view =
            lookUpSong(entry, [occurrence](const std::string &path, const std::string &key) {
                return titleEntryLookup(path, key, occurrence);
            });
        // When the entry finds no song, titleKey takes the title part of the text and titleLookup
        // searches by it.
        if (view && view->matches == 0) {
            const QString key = QString::fromStdString(titleKey(text.toStdString()));
            view = lookUpSong(key, titleLookup);
        }
        if (!view)
            return;
        if (view->matches > 0) {
            // When both lookups find nothing, the panes stay cleared and songShown still runs.
            showSong(*view);
            // The pick stays current, so the arrow keys go on from it.
            const QSignalBlocker blocker(Titolo);
            // The field shows the found song's title with signals blocked, so TitoloChange does
            // not run again.
            Titolo->setEditText(display(view->title));
        }
    }
    songShown();
}

QString TForm4::listedTitle(const SongView &view) const
{
    // A list row with the same entry and code is searched for, so the field shows the same text as
    // that row, even among songs sharing a title and author.
    const QString entry = display(titleEntry(view.title, view.author));
    const QString code = display(view.code);
    for (int i = 0; i < Titolo->count(); ++i) {
        if (Titolo->itemData(i, EntryRole).toString() == entry &&
            Titolo->itemData(i, CodeRole).toString() == code)
            return Titolo->itemText(i);
    }
    // With no such row, for example in a list narrowed to one author, the bare entry is shown.
    return entry;
}

void TForm4::Codice_CantoChange()
{
    setFieldText(Titolo, QString());
    setFieldText(Autore, QString());
    clearSongPanes();
    const QString code = Codice_Canto->currentText();
    if (!code.isEmpty()) {
        // A code lookup also fills in the title, through listedTitle, and then the song's panes.
        const std::optional<SongView> view = lookUpSong(code, codeLookup);
        if (!view)
            return;
        if (view->matches > 0) {
            setFieldText(Titolo, listedTitle(*view));
            showSong(*view);
        }
    }
    songShown();
}

void TForm4::AutoreClick()
{
    setFieldText(Titolo, QString());
    setFieldText(Codice_Canto, QString());
    // The choice clears the song, so its text and media go with it.
    clearSongPanes();
    // The title and code lists are rebuilt from the author's songs; the author list is left whole,
    // so another author can be picked.
    takeProgramFolder();
    clearList(Titolo);
    clearList(Codice_Canto);
    const std::string path = cataloguePath();
    // The author's text is scanned through searchEitherEncoding, like a song key.
    const Result<ListScanResult> lists = searchEitherEncoding(
        Autore->currentText().toStdString(),
        [&path](const std::string &author) { return listScanByAuthor(path, author); });
    if (!lists) {
        showCatalogueError(lists.error());
        return;
    }
    fillTitles(Titolo, *lists);
    fillSorted(Codice_Canto, lists->codes);
    setWindowTitle(QString::fromStdString(authorSongsCaption(lists->titleEntries.size())));
    // The title list opens at once so a song can be picked, even when it is empty.
    Titolo->showPopup();
}

void TForm4::Button3Click()
{
    m_songShown = false;
    // Autore's rows are cleared here because reloadLists only adds rows to that list.
    clearList(Autore);
    setFieldText(Titolo, QString());
    setFieldText(Codice_Canto, QString());
    setFieldText(Autore, QString());
    reloadLists();
}

void TForm4::Button1Click()
{
    // The code panel covers the fields until Button2Click hides it.
    ListaCodiciContenitore->show();
}

void TForm4::Button2Click()
{
    ListaCodiciContenitore->hide();
}

void TForm4::CopiaClick()
{
    // With no song on show there is nothing to copy, and the sheet must not lose its text.
    if (!m_songShown)
        return;
    std::vector<std::string> text;
    // The sheet is made from the lines shown in Testo, together with the text of the title and
    // author fields.
    for (const QString &line : Testo->lines())
        text.push_back(line.toStdString());
    const std::vector<std::string> sheet =
        songSheet(Titolo->currentText().toStdString(), Autore->currentText().toStdString(), text);
    QStringList lines;
    for (const std::string &line : sheet)
        lines.append(QString::fromStdString(line));
    // With no sheet given to the constructor, nothing is written, but the window is still
    // accepted.
    if (m_sheet) {
        m_sheet->assignLines(lines);
        m_sheet->setScrollBars(SheetEditor::ScrollBars::Both);
    }
    setFieldText(Titolo, QString());
    setFieldText(Autore, QString());
    setFieldText(Codice_Canto, QString());
    clearSongPanes();
    // Accepted: the opener knows the sheet changed under its caret.
    accept();
}

void TForm4::EsciClick()
{
    close();
}

void TForm4::CaricaMidiClick(int row)
{
    // The launcher opens a row's media for the folder and the current code; launchMessage turns
    // its result into text, and an empty one shows no message.
    const int result = m_launcher.open(m_programFolder, Codice_Canto->currentText(), row);
    const QString message = launchMessage(result);
    if (!message.isEmpty())
        showMessage(this, message);
}
