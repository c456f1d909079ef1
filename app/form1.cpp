// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"

#include "app/keypanel.h"
#include "app/placementwarning.h"
#include "app/songbookdialog.h"

#include "catalogue/ui/form4.h"
#include "chords/agreement.h"
#include "chords/ui/agreementsita2.h"
#include "transpose/chordline.h"
#include "transpose/operations.h"
#include "transpose/pass.h"
#include "transpose/sheetcommands.h"
#include "transpose/workline.h"
#include "widgets/colours.h"
#include "widgets/fixedfont.h"
#include "widgets/gradbutton.h"
#include "widgets/lazylineedit.h"
#include "widgets/messages.h"
#include "widgets/printing.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <new>
#include <span>
#include <utility>

using namespace melvora;

namespace melvora {
namespace {

const QColor Teal(0, 128, 128);
const QColor Grey(128, 128, 128);
const QColor SeaGreen(48, 152, 96);
const QColor Green(0, 128, 0);
const QColor ChordLineGreen(178, 206, 178);
const QColor WarningAmber(196, 96, 0);

// Room left between the chord diagram and the controls it must not cover.
constexpr int DiagramGap = 2;

// The sheet's room, and its room while the warning stands under it.
const QRect SheetGeometry(4, 4, 375, 250);
const QRect SheetGeometryWithWarning(4, 4, 375, 231);
const QRect WarningGeometry(4, 236, 375, 18);

QString caption(CommandId command)
{
    const std::string_view text = commandCaption(command);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A new chord command is one row of the engine's table and one row here.
struct CommandButton {
    GradButton *TForm1::*button;
    const char *name;
    CommandId command;
    QColor face;
    QRect geometry;
    void (TForm1::*handler)();
};

const CommandButton commandButtons[] = {
    {&TForm1::GradButton1,
     "GradButton1",
     CommandId::Up,
     Teal,
     {4, 258, 92, 20},
     &TForm1::GradButton1Click},
    {&TForm1::GradButton12,
     "GradButton12",
     CommandId::Down,
     Teal,
     {98, 258, 92, 20},
     &TForm1::GradButton12Click},
    {&TForm1::GradButton19,
     "GradButton19",
     CommandId::ToneUp,
     Teal,
     {192, 258, 92, 20},
     &TForm1::GradButton19Click},
    {&TForm1::GradButton20,
     "GradButton20",
     CommandId::ToneDown,
     Teal,
     {286, 258, 92, 20},
     &TForm1::GradButton20Click},
    {&TForm1::GradButton3,
     "GradButton3",
     CommandId::EnglishToItalian,
     Grey,
     {4, 280, 92, 20},
     &TForm1::GradButton3Click},
    {&TForm1::GradButton11,
     "GradButton11",
     CommandId::ItalianToEnglish,
     Grey,
     {98, 280, 92, 20},
     &TForm1::GradButton11Click},
    {&TForm1::GradButton17,
     "GradButton17",
     CommandId::ToneUpEnglish,
     Grey,
     {192, 280, 92, 20},
     &TForm1::GradButton17Click},
    {&TForm1::GradButton18,
     "GradButton18",
     CommandId::ToneDownEnglish,
     Grey,
     {286, 280, 92, 20},
     &TForm1::GradButton18Click},
    {&TForm1::GradButton22,
     "GradButton22",
     CommandId::MinorToDash,
     SeaGreen,
     {4, 302, 92, 20},
     &TForm1::GradButton22Click},
    {&TForm1::GradButton23,
     "GradButton23",
     CommandId::DashToMinor,
     SeaGreen,
     {98, 302, 92, 20},
     &TForm1::GradButton23Click},
    {&TForm1::GradButton24,
     "GradButton24",
     CommandId::FlatToSharp,
     SeaGreen,
     {192, 302, 92, 20},
     &TForm1::GradButton24Click},
    {&TForm1::GradButton25,
     "GradButton25",
     CommandId::SharpToFlat,
     SeaGreen,
     {286, 302, 92, 20},
     &TForm1::GradButton25Click},
};

} // namespace
} // namespace melvora

bool melvora::installItalianQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitle + QStringLiteral("  ") + WebAddress);
    setFont(courierFont(13));
    buildControls();
    buildPopupMenu();
    // Restoring from maximised gives the design size back.
    resize(NoBDEResizerPanel1->scaledDesignSize());
    // Below half the design size the controls would be too small to use.
    setMinimumSize(NoBDEResizerPanel1->scaledDesignSize() / 2);
    FormCreate();
    // Child fields keep their own undo keys and the step selector its wheel: the window decides.
    qApp->installEventFilter(this);
}

void TForm1::buildControls()
{
    NoBDEResizerPanel1 = new ResizerPanel(QSize(537, 377), this);
    NoBDEResizerPanel1->setObjectName(QStringLiteral("NoBDEResizerPanel1"));
    ResizerPanel *panel = NoBDEResizerPanel1;

    buildSheetEditors(panel);
    buildButtons(panel);
    buildStepSelector(panel);
    buildHiddenControls();
    connectControls();
    setInitialSheetAndAccessibility();
}

void TForm1::buildSheetEditors(ResizerPanel *panel)
{
    RxRichEdit1 = new SheetEditor(panel);
    RxRichEdit1->setObjectName(QStringLiteral("RxRichEdit1"));
    RxRichEdit1->setToolTip(
        QStringLiteral("Incolla o scrivi qui il testo da trasporre - Accordi nelle linee dispari"));
    QPalette pal = RxRichEdit1->palette();
    pal.setColor(QPalette::Base, MoneyGreen);
    pal.setColor(QPalette::Text, Qt::black);
    RxRichEdit1->setPalette(pal);
    // A deeper shade marks the chord positions, so chords sitting on lyric lines show at once.
    RxRichEdit1->setChordLineTint(ChordLineGreen);
    RxRichEdit1->setPointSize(9);
    panel->addControl(RxRichEdit1, SheetGeometry);

    RxRichEdit2 = new SheetEditor(this);
    RxRichEdit2->setObjectName(QStringLiteral("RxRichEdit2"));
    RxRichEdit2->hide();
    RxRichEdit3 = new SheetEditor(this);
    RxRichEdit3->setObjectName(QStringLiteral("RxRichEdit3"));
    RxRichEdit3->setFont(font());
    RxRichEdit3->hide();
}

void TForm1::buildButtons(ResizerPanel *panel)
{
    auto button = [panel](GradButton *&b, const char *name, const QString &caption,
                          const QColor &face, QRect geometry, int fontPixels = 12) {
        b = new GradButton(caption, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setFaceColor(face);
        b->setFont(courierFont(fontPixels));
        panel->addControl(b, geometry);
    };
    // The chord buttons: caption and command come from the engine's table.
    for (const CommandButton &c : commandButtons) {
        button(this->*c.button, c.name, caption(c.command), c.face, c.geometry);
        connect(this->*c.button, &GradButton::clicked, this, c.handler);
        connect(this->*c.button, &GradButton::clicked, this, &TForm1::returnFocusToSheet);
    }
    button(GradButton4, "GradButton4", QStringLiteral("CANTI CON ACCORDI"), Green,
           {4, 325, 280, 22});
    button(GradButton2, "GradButton2", QStringLiteral("ESCI"), Teal, {286, 325, 92, 22});
    GradButton3->setToolTip(QStringLiteral("Conversione dal formato A B C D E F G"));
    GradButton11->setToolTip(QStringLiteral("Conversione nel formato A B C D E F G"));

    auto field = [&](GradButton *&b, const char *name, const QString &caption, QRect geometry) {
        button(b, name, caption, Grey, geometry, 13);
        b->setField(true);
    };
    field(GradButton15, "GradButton15", QStringLiteral("Righe"), {8, 351, 89, 17});
    field(GradButton8, "GradButton8", QStringLiteral("Cursore:"), {96, 351, 65, 17});
    field(GradButton5, "GradButton5", QString(), {160, 351, 81, 17});
    field(GradButton6, "GradButton6", QString(), {240, 351, 97, 17});
    field(GradButton7, "GradButton7", QString(), {336, 351, 193, 17});

    // Under the sheet, where the eye already is: a line out of place would lose chords or
    // change lyrics under the next chord command. A click aligns, as F6 does.
    button(m_placementWarning, "placementWarning", QString(), WarningAmber, WarningGeometry, 12);
    m_placementWarning->setFocusPolicy(Qt::NoFocus);
    m_placementWarning->setToolTip(
        QStringLiteral("Clic o F6: accordi nelle righe dispari, testo nelle righe pari"));
    m_placementWarning->hide();
}

void TForm1::buildStepSelector(ResizerPanel *panel)
{
    Label1 = new QLabel(QStringLiteral("TASTO DESTRO PER"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("LE ALTRE FUNZIONI"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *label : {Label1, Label2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(courierFont(12));
    }
    panel->addControl(Label1, {383, 196, 150, 15});
    panel->addControl(Label2, {383, 212, 150, 15});

    Altri = new QFrame(panel);
    Altri->setObjectName(QStringLiteral("Altri"));
    Altri->setFrameShape(QFrame::StyledPanel);
    Altri->setAutoFillBackground(true);
    QPalette peach = Altri->palette();
    peach.setColor(QPalette::Window, Peach);
    // A dark desktop theme would write white on the fixed peach.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        peach.setColor(group, QPalette::WindowText, Qt::black);
    peach.setColor(QPalette::Disabled, QPalette::WindowText, QColor(80, 80, 80));
    Altri->setPalette(peach);
    panel->addControl(Altri, {383, 232, 150, 114});

    CheckBox1 = new QCheckBox(QStringLiteral("+"), Altri);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("-"), Altri);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ComboBox1 = new QComboBox(Altri);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Its font comes first: a combo box lays its list out again on every change of font.
    ComboBox1->setFont(courierFont(12));
    ComboBox1->setMaxVisibleItems(15);
    // Around it the peach, whatever the desktop's theme.
    setFocusMarkColours(ComboBox1, Peach);
    QStringList steps;
    for (std::string_view item : StepSelectorItems)
        steps.append(QString::fromUtf8(item.data(), qsizetype(item.size())));
    ComboBox1->addItems(steps);
    // The items go in before the edit field, which then starts empty instead of laying out the
    // first item only to be cleared.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setLineEdit(new LazyLineEdit);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Completion would turn a half-typed item into a whole one and start a step too early.
    ComboBox1->setCompleter(nullptr);
    CheckBox3 = new QCheckBox(QStringLiteral("Notaz. anglosassone"), Altri);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    for (QCheckBox *box : {CheckBox1, CheckBox2})
        box->setFont(courierFont(12));
    CheckBox3->setFont(courierFont(10));
    panel->addControl(CheckBox1, {8, 6, 60, 22});
    panel->addControl(CheckBox2, {78, 6, 60, 22});
    panel->addControl(ComboBox1, {6, 34, 138, 26});
    panel->addControl(CheckBox3, {6, 72, 140, 22});

    m_keyLabel = new QLabel(Altri);
    m_keyLabel->setObjectName(QStringLiteral("keyLabel"));
    m_keyLabel->setFont(courierFont(10));
    m_keyLabel->setAccessibleName(QStringLiteral("Tonalità"));
    panel->addControl(m_keyLabel, {6, 95, 140, 16});
}

void TForm1::buildHiddenControls()
{
    // Screen readers list hidden children too, but no window that was never shown.
    auto *unseen = new QWidget(this, Qt::Window);
    RxRichEdit2->setParent(unseen);
    RxRichEdit3->setParent(unseen);
    auto hidden = [this, unseen](QPushButton *&b, int n, void (TForm1::*handler)()) {
        b = new QPushButton(QStringLiteral("Button%1").arg(n), unseen);
        b->setObjectName(QStringLiteral("Button%1").arg(n));
        b->hide();
        connect(b, &QPushButton::clicked, this, handler);
    };
    hidden(Button1, 1, &TForm1::Button1Click);
    hidden(Button2, 2, &TForm1::Button2Click);
    hidden(Button3, 3, &TForm1::Button3Click);
    hidden(Button4, 4, &TForm1::Button4Click);
    hidden(Button5, 5, &TForm1::Button5Click);
    hidden(Button6, 6, &TForm1::Button6Click);
    hidden(Button7, 7, &TForm1::Button7Click);

    Accordi = new TAgreementsIta2(this);
    Accordi->setObjectName(QStringLiteral("Accordi"));
    Accordi->setFont(courierFont(13));
    Accordi->setGeometry(272, 104, 154, 185);
}

void TForm1::connectControls()
{
    connect(GradButton2, &GradButton::clicked, this, &TForm1::GradButton2Click);
    connect(GradButton4, &GradButton::clicked, this, &TForm1::GradButton4Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TForm1::CheckBox3Click);
    // Only a pick from the list or Enter on an item runs a step: a text typed, or corrected
    // back into an item, runs nothing by itself, and browsing only shows items.
    connect(ComboBox1, &QComboBox::textActivated, this, &TForm1::ComboBox1Change);
    connect(RxRichEdit1, &SheetEditor::changed, this, &TForm1::RxRichEdit1Change);
    // The cursor fields follow the caret and the text however they changed: a file opened, a
    // song pasted or copied from the catalogue, a command.
    connect(RxRichEdit1, &SheetEditor::caretMoved, this, &TForm1::Button3Click);
    connect(RxRichEdit1, &SheetEditor::changed, this, &TForm1::Button3Click);
    // After a command, an undo or a load the diagram shows the chord the caret is on now.
    connect(RxRichEdit1, &SheetEditor::changed, this, &TForm1::scheduleDiagram);
    connect(RxRichEdit1, &SheetEditor::wholeTextReplaced, this, [this] {
        m_sheetReplaced = true;
        scheduleDiagram();
    });
    m_placement = new PlacementWarning(RxRichEdit1, m_placementWarning, this);
    connect(m_placement, &PlacementWarning::shownChanged, this, [this](bool shown) {
        NoBDEResizerPanel1->setDesignGeometry(RxRichEdit1,
                                              shown ? SheetGeometryWithWarning : SheetGeometry);
    });
    connect(m_placementWarning, &GradButton::clicked, this, &TForm1::alignSheet);
    m_keyPanel = new KeyPanel(RxRichEdit1, m_keyLabel, this);
    connect(m_keyPanel, &KeyPanel::keyChosen, this, [this](const SheetCommand &command) {
        runCommand(command);
        m_keyPanel->update();
    });
    connect(m_keyPanel, &KeyPanel::capoChosen, this, &TForm1::applyCapo);
    connect(RxRichEdit1, &SheetEditor::mouseDown, this, &TForm1::RxRichEdit1MouseDown);
    connect(RxRichEdit1, &SheetEditor::keyReleased, this, &TForm1::RxRichEdit1KeyUp);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showPopupMenu(mapToGlobal(pos)); });
    RxRichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxRichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        showPopupMenu(RxRichEdit1->viewport()->mapToGlobal(pos));
    });
    NoBDEResizerPanel1->setContextMenuPolicy(Qt::NoContextMenu);
}

void TForm1::setInitialSheetAndAccessibility()
{
    const Lines initial{"Re Mi",  "Incolla qui il tuo canto: accordi sopra, testo sotto",
                        "Fa#-",   "Apri un file con Ctrl+O, o trascinalo qui",
                        "Solb7+", WebAddress.toStdString(),
                        ""};
    setSheetLines(initial);
    RxRichEdit1->clearUndoRedoStacks();

    RxRichEdit1->setAccessibleName(QStringLiteral("Testo del canto"));
    // Tab types a tab in the sheet, as the sheets pasted from the web hold them.
    RxRichEdit1->setAccessibleDescription(RxRichEdit1->toolTip() +
                                          QStringLiteral(". Ctrl+Tab passa ai pulsanti."));
    // A combo box's accessible name is its value on Linux: a label names it instead, kept under
    // the field, where the eye never meets it and a screen reader does.
    const QString stepName = QStringLiteral("Trasporta di");
    ComboBox1->setAccessibleName(stepName);
    ComboBox1->lineEdit()->setAccessibleName(stepName);
    auto *stepLabel = new QLabel(stepName, Altri);
    stepLabel->setObjectName(QStringLiteral("ComboBox1Etichetta"));
    stepLabel->setBuddy(ComboBox1);
    NoBDEResizerPanel1->addControl(stepLabel, {6, 34, 138, 26});
    stepLabel->lower();
    CheckBox1->setAccessibleName(QStringLiteral("Trasporta in su (+)"));
    CheckBox2->setAccessibleName(QStringLiteral("Trasporta in giù (-)"));
    for (QCheckBox *box : {CheckBox1, CheckBox2})
        box->setAccessibleDescription(QStringLiteral("Poi scegli nell'elenco di quanto"));
    const QList<QWidget *> order{RxRichEdit1,  GradButton1,  GradButton12, GradButton19,
                                 GradButton20, GradButton3,  GradButton11, GradButton17,
                                 GradButton18, GradButton22, GradButton23, GradButton24,
                                 GradButton25, GradButton4,  GradButton2,  CheckBox1,
                                 CheckBox2,    ComboBox1,    CheckBox3,    Accordi};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [&](QAction *&action, const char *name, const QString &caption, QKeySequence key,
                    void (TForm1::*handler)()) {
        action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            // The window carries the action too, so its key works while the menu is closed.
            addAction(action);
        }
        connect(action, &QAction::triggered, this, handler);
    };
    item(Copiainmemoria1, "Copiainmemoria1", QStringLiteral("Copia in memoria"), Qt::Key_F3,
         &TForm1::Copiainmemoria1Click);
    item(Ricavailtesto1, "Ricavailtesto1", caption(CommandId::Lyrics), Qt::Key_F4,
         &TForm1::Ricavailtesto1Click);
    item(Stampa1, "Stampa1", QStringLiteral("Stampa"), Qt::Key_F7, &TForm1::Stampa1Click);
    item(Stampasoloiltesto1, "Stampasoloiltesto1", QStringLiteral("Stampa solo il testo"),
         Qt::Key_F8, &TForm1::Stampasoloiltesto1Click);
    item(m_printDialogAction, "printDialogAction", QStringLiteral("Stampa..."),
         QKeySequence(Qt::CTRL | Qt::Key_P), &TForm1::printWithDialog);
    item(Copiadallamemoria1, "Copiadallamemoria1", QStringLiteral("Copia dalla memoria"),
         Qt::Key_F2, &TForm1::Copiadallamemoria1Click);
    item(Pulisci1, "Pulisci1", QStringLiteral("Pulisci"), Qt::Key_F5, &TForm1::Pulisci1Click);
    item(Font2, "Font2", QStringLiteral("Font +"), Qt::Key_F9, &TForm1::Font2Click);
    item(Font1, "Font1", QStringLiteral("Font -"), Qt::Key_F10, &TForm1::Font1Click);
    item(Invertilerighe1, "Invertilerighe1", caption(CommandId::SwapPairs), {},
         &TForm1::Invertilerighe1Click);
    item(Eliminalerighevuote1, "Eliminalerighevuote1", caption(CommandId::DropEmpty), {},
         &TForm1::Eliminalerighevuote1Click);
    item(Eliminalultimarigasevuota1, "Eliminalultimarigasevuota1",
         QStringLiteral("Elimina l'ultima riga se vuota"), {},
         &TForm1::Eliminalultimarigasevuota1Click);

    // Every command that rewrites the sheet is one step of the editor's history.
    PopupMenu1->addSeparator();
    m_alignAction = PopupMenu1->addAction(caption(CommandId::Align));
    m_alignAction->setObjectName(QStringLiteral("alignAction"));
    m_alignAction->setShortcut(Qt::Key_F6);
    m_alignAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_alignAction);
    connect(m_alignAction, &QAction::triggered, this, &TForm1::alignSheet);
    Annulla = PopupMenu1->addAction(QStringLiteral("Annulla"));
    Annulla->setObjectName(QStringLiteral("Annulla"));
    Annulla->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Ripristina = PopupMenu1->addAction(QStringLiteral("Ripristina"));
    Ripristina->setObjectName(QStringLiteral("Ripristina"));
    Ripristina->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {Annulla, Ripristina}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        addAction(action);
    }
    // The key's lists after the history: moving to a key is one more step of it.
    PopupMenu1->addMenu(m_keyPanel->keyMenu());
    PopupMenu1->addMenu(m_keyPanel->capoMenu());
    connect(Annulla, &QAction::triggered, RxRichEdit1, &SheetEditor::undo);
    connect(Ripristina, &QAction::triggered, RxRichEdit1, &SheetEditor::redo);
    connect(RxRichEdit1, &SheetEditor::undoAvailable, Annulla, &QAction::setEnabled);
    connect(RxRichEdit1, &SheetEditor::redoAvailable, Ripristina, &QAction::setEnabled);
    buildFileMenu();
    // The songbook's dialog stays open beside the window, which hands it the sheet on show.
    QAction *songbook = PopupMenu1->addAction(QStringLiteral("Canzoniere..."));
    songbook->setObjectName(QStringLiteral("Canzoniere1"));
    connect(songbook, &QAction::triggered, this, [this] {
        auto *dialog = findChild<SongbookDialog *>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog)
            dialog = new SongbookDialog(
                [this] {
                    return SongbookDialog::OpenSheet{sheetLines(), filePath(), isSheetModified()};
                },
                this);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

void TForm1::showPopupMenu(const QPoint &globalPos)
{
    PopupMenu1->popup(globalPos);
}

Lines TForm1::sheetLines() const
{
    return RxRichEdit1->sheetLines();
}

void TForm1::setSheetLines(Lines lines)
{
    RxRichEdit1->assignSheetLines(std::move(lines));
}

void TForm1::FormCreate()
{
    NoBDEResizerPanel1->setGeometry(rect());
    NoBDEResizerPanel1->refit();
    RxRichEdit1Change();
    Button3->click();
    placeAccordi();
    updatePlacementWarning();
    m_keyPanel->update();
}

void TForm1::FormResize()
{
    NoBDEResizerPanel1->setGeometry(rect());
    placeAccordi();
}

void TForm1::placeAccordi()
{
    // The diagram keeps its size while it has room; on a short or narrow window it draws smaller
    // rather than cover the caption, the check boxes or the sheet.
    const QSize design(154, 185);
    const int below = Label1->geometry().top() - DiagramGap;
    const int beside =
        NoBDEResizerPanel1->width() - RxRichEdit1->geometry().right() - 1 - DiagramGap;
    int width = std::min({design.width(), beside, int(below / 1.2)});
    // The diagram keeps an even width and a height of 1.2 widths.
    width = std::max(2, width - width % 2);
    const QSize size = width == design.width() ? design : QSize(width, int(width * 1.2));
    if (Accordi->size() != size)
        Accordi->resize(size);
    Accordi->move(NoBDEResizerPanel1->width() - Accordi->width(), NoBDEResizerPanel1->y());
    Accordi->raise();
}

void TForm1::setVisible(bool visible)
{
    // Shown maximised for the first time: take the screen's size before the controls are shown,
    // so they lay out and load their fonts once, at about the size they will have.
    const Qt::WindowStates state = windowState();
    if (visible && !m_shown && isWindow() &&
        (state & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (const QScreen *s = screen()) {
            QSize size = (state & Qt::WindowFullScreen) ? s->size() : s->availableSize();
            if (const QWindow *w = windowHandle(); w && !(state & Qt::WindowFullScreen)) {
                const QMargins m = w->frameMargins();
                size -= QSize(m.left() + m.right(), m.top() + m.bottom());
            }
            resize(size);
            setWindowState(state);
        }
    }
    m_shown = m_shown || visible;
    QWidget::setVisible(visible);
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isWindow())
        return;
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((was & large) && !(windowState() & (large | Qt::WindowMinimized)))
        // After the window system has put back the size it had when first shown: the screen's.
        QTimer::singleShot(0, this, &TForm1::restoreDesignGeometry);
}

void TForm1::restoreDesignGeometry()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    QMargins frame;
    if (const QWindow *w = windowHandle())
        frame = w->frameMargins();
    const QSize framing(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = NoBDEResizerPanel1->scaledDesignSize()
                             .boundedTo(available.size() - framing)
                             .expandedTo(minimumSize());
    QRect outer(QPoint(), client + framing);
    outer.moveCenter(available.center());
    outer.moveTopLeft(
        QPoint(std::max(available.left(), outer.left()), std::max(available.top(), outer.top())));
    setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!prepareToClose()) {
        event->ignore();
        return;
    }
    if (Form4)
        Form4->close();
    event->accept();
}

void TForm1::GradButton2Click()
{
    close();
}

bool TForm1::withinMemory(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::bad_alloc &) {
        showErrorBox(this, QStringLiteral("Memoria insufficiente per questo comando: il testo "
                                          "è rimasto com'era"));
        return false;
    }
}

void TForm1::runCommand(const SheetCommand &command)
{
    const std::vector<ChordOperation> passes = chordPasses(command);
    const SheetEditor::Blocks &blocks = RxRichEdit1->blocks();
    const int lineCount = RxRichEdit1->lineCount();
    // When the pass leaves every line where it is, it runs on the sheet's own lines: no copy of
    // the sheet, and only the lines it changes kept for undo.
    const bool inPlace = isChordCommand(command) &&
                         static_cast<int>(blocks.size()) == lineCount + 1 &&
                         passKeepsLines(std::span(blocks).first(std::size_t(lineCount)));
    const bool done = withinMemory([&] {
        if (inPlace) {
            RxRichEdit1->beginRewrite();
            try {
                // Every pass of a composite in one go: its chords are laid out once, against
                // the columns they started on.
                RxRichEdit1->rewriteLines(0, 2, lineCount, ChordLinePass(passes));
                RxRichEdit1->endRewrite();
            } catch (...) {
                RxRichEdit1->cancelRewrite();
                throw;
            }
            return;
        }
        Lines lines = sheetLines();
        runSheetCommand(lines, command);
        setSheetLines(std::move(lines));
    });
    if (done && isChordCommand(command)) {
        // Rebuilt as before, but long chord lines stay in reach of the horizontal bar.
        RxRichEdit1->setScrollBars(SheetEditor::ScrollBars::Vertical);
        RxRichEdit1->setScrollBars(SheetEditor::ScrollBars::Both);
    }
}

// The chord operations work on WorkLine only; the pass called them with it filled.
void TForm1::Button1Click()
{
    applyOperation(ChordOperation::SemitoneUp, WorkLine);
}

void TForm1::Button4Click()
{
    applyOperation(ChordOperation::EnglishToItalian, WorkLine);
}

void TForm1::Button5Click()
{
    applyOperation(ChordOperation::ItalianToEnglish, WorkLine);
}

void TForm1::Button6Click()
{
    applyOperation(ChordOperation::SemitoneDown, WorkLine);
}

void TForm1::Button7Click() {}

void TForm1::Button2Click()
{
    Lines lines = RxRichEdit2->sheetLines();
    const std::size_t before = lines.size();
    trimTrailingLines(lines);
    if (lines.size() != before)
        RxRichEdit2->assignSheetLines(std::move(lines));
}

void TForm1::GradButton1Click()
{
    runCommand(sheetCommand(CommandId::Up));
}

void TForm1::GradButton12Click()
{
    runCommand(sheetCommand(CommandId::Down));
}

void TForm1::GradButton3Click()
{
    runCommand(sheetCommand(CommandId::EnglishToItalian));
}

void TForm1::GradButton11Click()
{
    runCommand(sheetCommand(CommandId::ItalianToEnglish));
}

void TForm1::GradButton22Click()
{
    runCommand(sheetCommand(CommandId::MinorToDash));
}

void TForm1::GradButton23Click()
{
    runCommand(sheetCommand(CommandId::DashToMinor));
}

void TForm1::GradButton24Click()
{
    runCommand(sheetCommand(CommandId::FlatToSharp));
}

void TForm1::GradButton25Click()
{
    runCommand(sheetCommand(CommandId::SharpToFlat));
}

void TForm1::GradButton19Click()
{
    runCommand(sheetCommand(CommandId::ToneUp));
}

void TForm1::GradButton20Click()
{
    runCommand(sheetCommand(CommandId::ToneDown));
}

void TForm1::GradButton17Click()
{
    runCommand(sheetCommand(CommandId::ToneUpEnglish));
}

void TForm1::GradButton18Click()
{
    runCommand(sheetCommand(CommandId::ToneDownEnglish));
}

void TForm1::GradButton4Click()
{
    if (!Form4)
        return;
    Form4->setWindowState(Form4->windowState() | Qt::WindowMaximized);
    if (Form4->exec() == QDialog::Accepted)
        Button3Click();
}

void TForm1::CheckBox1Click()
{
    m_placement->clearNotice();
    if (CheckBox1->isChecked()) {
        CheckBox2->setChecked(false);
        clearStepSelector();
    }
}

void TForm1::CheckBox2Click()
{
    m_placement->clearNotice();
    if (CheckBox2->isChecked()) {
        CheckBox1->setChecked(false);
        clearStepSelector();
    }
}

void TForm1::CheckBox3Click()
{
    clearStepSelector();
    m_placement->setEnglishTick(CheckBox3->isChecked());
    saveSettings();
}

void TForm1::clearStepSelector()
{
    // The program's own emptying of the text is no choice of a step.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setEditText(QString());
}

void TForm1::ComboBox1Change()
{
    const std::optional<int> count = stepSelectorCount(ComboBox1->currentText().toStdString());
    if (!count)
        return;
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        // A step with no direction would do nothing and say nothing: the eye is on the sheet.
        m_placement->showNotice(
            QStringLiteral("Spunta + o - per scegliere se trasportare in su o in giù"));
        return;
    }
    const bool typing = ComboBox1->hasFocus();
    runCommand(stepSelectorCommand(CheckBox1->isChecked() ? Direction::Up : Direction::Down, *count,
                                   CheckBox3->isChecked()));
    // The Enter or Tab typed after a step belongs to the selector, never to the sheet.
    if (typing)
        ComboBox1->setFocus(Qt::OtherFocusReason);
}

void TForm1::RxRichEdit1Change()
{
    const int n = RxRichEdit1->lineCount();
    GradButton15->setCaption(QString::number(n) +
                             (n == 1 ? QStringLiteral(" riga") : QStringLiteral(" righe")));
}

void TForm1::Button3Click()
{
    const int p = RxRichEdit1->selectionStart();
    const int line = RxRichEdit1->lineFromPosition(p);
    const int first = RxRichEdit1->lineStartPosition(line);
    const int k = RxRichEdit1->lineLengthAt(p);
    GradButton5->setCaption(QStringLiteral("Riga %1").arg(line + 1));
    GradButton6->setCaption(QStringLiteral("Colonna %1").arg(p - first + 1));
    GradButton7->setCaption(QString::number(k) + (k == 1
                                                      ? QStringLiteral(" carattere nella riga")
                                                      : QStringLiteral(" caratteri nella riga")));
}

void TForm1::RxRichEdit1MouseDown()
{
    Button3->click();
    showChordAtCaret();
}

void TForm1::RxRichEdit1KeyUp()
{
    Button3->click();
    showChordAtCaret();
}

QString TForm1::chordWordAtCaret() const
{
    const int p = RxRichEdit1->selectionStart();
    const int index = RxRichEdit1->lineFromPosition(p);
    const QString line = RxRichEdit1->line(index);
    const std::string text = line.toStdString();
    const LineShape shape = lineShape(text);
    if (shape != LineShape::Chord && !(shape == LineShape::Ambiguous && index % 2 == 0))
        return {};
    const qsizetype column = p - RxRichEdit1->lineStartPosition(index);
    const std::size_t byte = std::size_t(line.left(column).toUtf8().size());
    const std::string_view word = chordWordAt(text, byte);
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}

void TForm1::showChordAtCaret()
{
    // "How do I play this?" is one click on the chord: the diagram shows it. A word there with
    // no fingering ("H7") empties it and says so, rather than leave the chord before.
    if (const QString word = chordWordAtCaret(); !word.isEmpty())
        Accordi->showChordName(word);
}

void TForm1::scheduleDiagram()
{
    if (m_diagramPending)
        return;
    m_diagramPending = true;
    QTimer::singleShot(0, this, &TForm1::updateDiagram);
}

void TForm1::updateDiagram()
{
    m_diagramPending = false;
    const bool replaced = std::exchange(m_sheetReplaced, false);
    if (const QString word = chordWordAtCaret(); !word.isEmpty())
        Accordi->showChordName(word);
    else if (replaced)
        Accordi->clearChord();
}

void TForm1::Copiainmemoria1Click()
{
    RxRichEdit1->selectAll();
    RxRichEdit1->copy();
}

void TForm1::gatherLyrics()
{
    RxRichEdit3->assignSheetLines(lyricLines(sheetLines()));
}

void TForm1::Ricavailtesto1Click()
{
    gatherLyrics();
    RxRichEdit3->selectAll();
    QApplication::clipboard()->setText(RxRichEdit3->selectedText());
}

double TForm1::sheetZoom() const
{
    return std::min(NoBDEResizerPanel1->scaleX(), NoBDEResizerPanel1->scaleY());
}

void TForm1::printSheetEditor(const SheetEditor *editor, bool keepPairs)
{
    // Only the sheet grows with the window; paper gets its own size.
    const double zoom = editor == RxRichEdit1 ? sheetZoom() : 1.0;
    PrintLayout layout;
    if (const Result<void> printed = printOnDefaultPrinter(
            *editor, QStringLiteral("Stampa del testo"), keepPairs, zoom, &layout);
        !printed) {
        showMessage(this, QString::fromStdString(printed.error().message));
        return;
    }
    if (const QString cut = cutLineNotice(layout); !cut.isEmpty())
        m_placement->showNotice(cut);
}

void TForm1::Stampa1Click()
{
    printSheetEditor(RxRichEdit1, true);
}

void TForm1::Stampasoloiltesto1Click()
{
    gatherLyrics();
    printSheetEditor(RxRichEdit3, false);
}

void TForm1::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Stampa del testo"));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Stampa del testo"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &dialog](QPrinter *target) {
        PrintLayout layout;
        printLines(*target, RxRichEdit1->lines(), printFont(*RxRichEdit1, sheetZoom()), true,
                   &layout);
        const QString cut = cutLineNotice(layout);
        dialog.setWindowTitle(cut.isEmpty() ? QStringLiteral("Stampa del testo")
                                            : QStringLiteral("Stampa del testo: ") + cut);
        if (!cut.isEmpty())
            m_placement->showNotice(cut);
    });
    putPrintFirst(dialog);
    dialog.exec();
}

void TForm1::putPrintFirst(QPrintPreviewDialog &dialog)
{
    // On a small screen the toolbar's last buttons go behind its "»": printing must not.
    auto *toolbar = dialog.findChild<QToolBar *>();
    if (!toolbar)
        return;
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QList<QAction *> actions = toolbar->actions();
    for (QAction *action : actions) {
        if (action->text() == print && action != actions.front()) {
            toolbar->removeAction(action);
            toolbar->insertAction(actions.front(), action);
            toolbar->insertSeparator(actions.front());
            return;
        }
    }
}

void TForm1::Copiadallamemoria1Click()
{
    const NamedText before = currentName();
    if (!withinMemory([this] { RxRichEdit1->assignText(QApplication::clipboard()->text()); }))
        return;
    RxRichEdit1->setCaretPosition(0);
    // A pasted song is a new, untitled sheet: Ctrl+S must not write it over the file it replaced.
    if (before.filePath.isEmpty() && before.chordProPath.isEmpty())
        return;
    m_beforePaste = before;
    m_afterPaste = NamedText{RxRichEdit1->stateStamp(), {}, {}, {}, std::nullopt};
    takeName(*m_afterPaste);
}

void TForm1::Pulisci1Click()
{
    RxRichEdit1->clearLines();
}

void TForm1::Font2Click()
{
    RxRichEdit1->setPointSize(RxRichEdit1->pointSize() + 1);
    saveSettings();
}

void TForm1::Font1Click()
{
    RxRichEdit1->setPointSize(RxRichEdit1->pointSize() - 1);
    saveSettings();
}

void TForm1::Invertilerighe1Click()
{
    runCommand(sheetCommand(CommandId::SwapPairs));
}

void TForm1::Eliminalerighevuote1Click()
{
    runCommand(sheetCommand(CommandId::DropEmpty));
}

void TForm1::Eliminalultimarigasevuota1Click()
{
    const int n = RxRichEdit1->lineCount();
    if (n >= 1 && RxRichEdit1->line(n - 1).isEmpty())
        RxRichEdit1->deleteLine(n - 1);
}

void TForm1::alignSheet()
{
    // Told on the sheet as it stands: a copy might not fit.
    if (firstMisplacedLine(RxRichEdit1->blocks()) == NoMisplacedLine)
        return;
    runCommand(sheetCommand(CommandId::Align));
}

void TForm1::applyCapo(int fret)
{
    Lines lines;
    const bool done = withinMemory([&] {
        lines = sheetLines();
        setCapo(lines, fret);
        setSheetLines(lines);
    });
    if (!done)
        return;
    m_keyPanel->update();
    // The hands play the shapes now: the diagram shows the first one.
    const std::vector<SheetChord> chords = sheetChords(lines);
    if (!chords.empty())
        Accordi->showChordName(QString::fromStdString(chords.front().text));
}

void TForm1::updatePlacementWarning()
{
    m_placement->update();
}

void TForm1::returnFocusToSheet()
{
    // A command button keeps no focus, so Space or Enter types in the sheet instead of running
    // the command again.
    RxRichEdit1->setFocus(Qt::OtherFocusReason);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (fileDropEvent(watched, event))
        return true;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Wheel &&
        type != QEvent::ContextMenu)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
    if (key && menuKey(static_cast<QKeyEvent *>(event)))
        return true;
    const bool selector = widget == ComboBox1 || ComboBox1->isAncestorOf(widget);
    if (type == QEvent::ContextMenu) {
        // The selector passes the right button to its field's edit menu; it opens the window's
        // menu like every other control.
        if (!selector)
            return false;
        showPopupMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (selector && stepSelectorBrowse(event))
        return true;
    if (key && sheetHistoryKey(widget, static_cast<QKeyEvent *>(event)))
        return true;
    return false;
}

bool TForm1::menuKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier)
        return false;
    // Claimed before F10's own shortcut can take it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // The window gets what the Menu key gives it, so the menu opens where that key opens it.
    if (QWindow *window = windowHandle()) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(window, &menu);
    }
    return true;
}

bool TForm1::stepSelectorBrowse(QEvent *event)
{
    // A wheel notch over the closed list is no choice; the page does not scroll either.
    if (event->type() == QEvent::Wheel)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Alt+Down opens the list and Ctrl with an arrow belongs to the field.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        step = 1;
        break;
    default:
        return false;
    }
    const int index = std::clamp(ComboBox1->currentIndex() + step, 0, ComboBox1->count() - 1);
    ComboBox1->setCurrentIndex(index);
    ComboBox1->setEditText(ComboBox1->itemText(index));
    return true;
}

bool TForm1::sheetHistoryKey(QWidget *target, QKeyEvent *event)
{
    if (target == RxRichEdit1 || RxRichEdit1->isAncestorOf(target))
        return false;
    const QKeySequence key(event->keyCombination());
    QAction *action = nullptr;
    if (Annulla->shortcuts().contains(key))
        action = Annulla;
    else if (Ripristina->shortcuts().contains(key))
        action = Ripristina;
    if (!action)
        return false;
    // Claimed from the field, so its own history is never touched; the key press comes next.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (action->isEnabled())
        action->trigger();
    return true;
}
