// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/ui/agreementsita2.h"

#include "chords/agreement.h"
#include "widgets/colours.h"
#include "widgets/lazylineedit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringListModel>
#include <qdrawutil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_set>

using namespace melvora;

namespace melvora {
namespace {

// Coordinates are worked out in real numbers and rounded half to even only where drawn.
int px(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

QString nameText(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Black on a light background, white on a dark one: whichever stands out more.
QColor inkOn(const QColor &background)
{
    return contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

QColor otherInk(const QColor &ink)
{
    return ink == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

// Labels are written on an opaque background in the brush colour, so they read in the other ink
// on it.
void drawLabel(QPainter &painter, const QString &text, int left, int top)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect box(left, top, metrics.horizontalAdvance(text), metrics.height());
    const QColor ink = painter.brush().color();
    painter.fillRect(box, ink);
    painter.save();
    painter.setPen(otherInk(ink));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.restore();
}

QString fieldText(const ChordShapes &shapes)
{
    return QString::fromStdString(shapes.name);
}

QString noFingeringMessage(const QString &written)
{
    return QStringLiteral("Nessuna diteggiatura per «%1»").arg(written.trimmed());
}

// One fingering of the chord on show, as a screen reader meets it. A step moves the accessible
// focus to the new fingering, and the screen reader says it as it says any newly focused object.
// A change of the diagram's own name is not enough: Qt 6.4's AT-SPI bridge sends the object's
// path, not the new name, with the name-change event, and Orca 43 passes that on to its speech,
// which refuses it ("bad content sent to speak()") and says nothing.
class FingeringAccessible : public QAccessibleInterface {
public:
    FingeringAccessible(TAgreementsIta2 *diagram, int place) : m_diagram(diagram), m_place(place) {}

    bool isValid() const override { return m_diagram && m_place < m_diagram->fingeringCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_diagram ? m_diagram->window()->windowHandle() : nullptr;
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_diagram);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_diagram->fingeringText(m_place);
        case QAccessible::Description:
            return m_diagram->accessibleDescription();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_diagram)
            return {};
        return QRect(m_diagram->mapToGlobal(QPoint(0, 0)), m_diagram->size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.readOnly = true;
        const bool shown = isValid() && m_diagram->shownPlace() == m_place;
        state.focused = shown && m_diagram->hasFocus();
        state.invisible = !shown;
        return state;
    }

private:
    QPointer<TAgreementsIta2> m_diagram;
    int m_place;
};

// A picture to a screen reader, not a filler: its name says the chord and the fingering. After
// the field come the chord's fingerings, one a child, so a step can move the focus to its own.
class DiagramAccessible : public QAccessibleWidget {
public:
    explicit DiagramAccessible(TAgreementsIta2 *diagram)
        : QAccessibleWidget(diagram, QAccessible::Graphic)
    {
    }
    TAgreementsIta2 *diagram() const { return static_cast<TAgreementsIta2 *>(widget()); }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + diagram()->fingeringCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return diagram()->fingeringAccessible(index - widgets);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        for (int place = 0; place < diagram()->fingeringCount(); ++place) {
            if (diagram()->fingeringAccessible(place) == child)
                return widgets + place;
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *focusChild() const override
    {
        if (diagram()->hasFocus() && diagram()->shownPlace() >= 0)
            return diagram()->fingeringAccessible(diagram()->shownPlace());
        return QAccessibleWidget::focusChild();
    }
};

QAccessibleInterface *accessibleFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(TAgreementsIta2::staticMetaObject.className()))
        return new DiagramAccessible(static_cast<TAgreementsIta2 *>(object));
    return nullptr;
}

} // namespace
} // namespace melvora

TAgreementsIta2::TAgreementsIta2(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    resize(200, 200);
    FLsBx = new QComboBox(this);
    FLsBx->setModel(new QStringListModel(FLsBx));
    FLsBx->setLineEdit(new LazyLineEdit);
    // Completing "D" to "DO" as it is typed, or "DoM7" to "DOm7" on Enter, shows another chord
    // than the one typed; without a completer the list matches whole names in their case.
    FLsBx->setCompleter(nullptr);
    // Typing a name and pressing Enter must not add it to the list.
    FLsBx->setInsertPolicy(QComboBox::NoInsert);
    // The list's geometry is set by Resize, so neither it nor its popup need measure every name:
    // with 754 of them, each font change would otherwise lay them all out again.
    FLsBx->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *view = qobject_cast<QListView *>(FLsBx->view()))
        view->setUniformItemSizes(true);
    SetColorLsBx(FColorLsBx);
    setFocusMarkColours(FLsBx);
    connect(FLsBx, &QComboBox::editTextChanged, this, &TAgreementsIta2::LsBxChange);
    // Choosing the name on show again brings back its first fingering.
    connect(FLsBx, &QComboBox::activated, this, &TAgreementsIta2::LsBxChange);
    connect(FLsBx->lineEdit(), &QLineEdit::editingFinished, this,
            &TAgreementsIta2::listEditingFinished);
    FLsBx->installEventFilter(this);
    FLsBx->lineEdit()->installEventFilter(this);
    // A combo box's accessible name is its value on Linux: a label names it instead, kept under
    // the field, where the eye never meets it and a screen reader does.
    const QString fieldName = QStringLiteral("Nome dell'accordo");
    FLsBx->setAccessibleName(fieldName);
    FLsBx->lineEdit()->setAccessibleName(fieldName);
    m_fieldLabel = new QLabel(fieldName, this);
    m_fieldLabel->setObjectName(QStringLiteral("AccordiEtichetta"));
    m_fieldLabel->setBuddy(FLsBx);
    m_fieldLabel->lower();
    // The keys step through the fingerings; the main window's menu belongs to the sheet.
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    describeForAccessibility();
    Resize();
    FillLsBx();
}

void TAgreementsIta2::SetColorLsBx(const QColor &value)
{
    FColorLsBx = value;
    if (!FLsBx)
        return;
    QPalette palette = FLsBx->palette();
    palette.setColor(QPalette::Base, value);
    // The list's own colour is fixed, so its text cannot follow a dark desktop theme.
    palette.setColor(QPalette::Text, value.lightnessF() > 0.5 ? Qt::black : Qt::white);
    FLsBx->setPalette(palette);
}

void TAgreementsIta2::FillLsBx()
{
    if (!FLsBx)
        return;
    // Filling the list is the program's doing, not a choice of the user's.
    const QSignalBlocker blocker(FLsBx);
    // Names already listed, folded as the list's own case-insensitive search folds them; a set
    // instead of a search per record keeps the program's start quick. The table's names are
    // ASCII, where folding is lowering.
    std::unordered_set<std::string> listed;
    listed.reserve(static_cast<std::size_t>(FLsBx->count()) + 1024);
    for (int i = 0; i < FLsBx->count(); ++i)
        listed.insert(FLsBx->itemText(i).toCaseFolded().toStdString());
    QStringList names;
    std::string folded;
    std::string_view previous;
    for (const TAgreement &a : AgreementTable) {
        // The previous record's name is in the list already, found or appended.
        if (a.Name == previous)
            continue;
        previous = a.Name;
        folded.assign(a.Name);
        for (char &c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (listed.insert(folded).second)
            names.append(nameText(a.Name));
    }
    // One list model filled in one go: a standard item per name would cost more than the names.
    auto *model = qobject_cast<QStringListModel *>(FLsBx->model());
    if (!model) {
        QStringList present;
        for (int i = 0; i < FLsBx->count(); ++i)
            present.append(FLsBx->itemText(i));
        model = new QStringListModel(present, FLsBx);
        FLsBx->setModel(model);
    }
    model->setStringList(model->stringList() + names);
    FLsBx->setCurrentIndex(-1);
    FLsBx->clearEditText();
}

TAgreementsIta2::~TAgreementsIta2()
{
    for (QAccessible::Id id : m_fingeringIds)
        QAccessible::deleteAccessibleInterface(id);
}

void TAgreementsIta2::LsBxChange()
{
    // The name as the sheet writes it finds the table's; a text that names no chord empties the
    // diagram rather than leave another chord under it. Picked, typed or read from the sheet, a
    // name draws the same chord first.
    const QString text = FLsBx ? FLsBx->currentText() : QString();
    showShapes(soundingShapesFor(text.toStdString()), text);
}

bool TAgreementsIta2::showChordName(const QString &text)
{
    if (!FLsBx)
        return false;
    // The caret resting on the chord on show keeps the fingering the user stepped to.
    if (text == m_shownText && (m_place >= 0 || !m_message.isEmpty()))
        return m_place >= 0;
    ChordShapes shapes = soundingShapesFor(text.toStdString());
    if (!shapes.fingerings.empty() && shapes.name == m_shapes.name && m_place >= 0) {
        m_shownText = text;
        return true;
    }
    {
        const QSignalBlocker blocker(FLsBx);
        const int item =
            FLsBx->findText(fieldText(shapes), Qt::MatchExactly | Qt::MatchCaseSensitive);
        FLsBx->setCurrentIndex(shapes.fingerings.empty() ? -1 : item);
        if (shapes.fingerings.empty())
            FLsBx->setEditText(text.trimmed());
        else if (item < 0)
            FLsBx->setEditText(fieldText(shapes));
    }
    showShapes(std::move(shapes), text);
    m_shownText = text;
    return m_place >= 0;
}

void TAgreementsIta2::clearChord()
{
    if (FLsBx) {
        const QSignalBlocker blocker(FLsBx);
        FLsBx->setCurrentIndex(-1);
        FLsBx->clearEditText();
    }
    showShapes({}, QString());
}

QAccessibleInterface *TAgreementsIta2::fingeringAccessible(int place) const
{
    if (place < 0 || place >= fingeringCount())
        return nullptr;
    while (static_cast<int>(m_fingeringIds.size()) <= place) {
        const int next = static_cast<int>(m_fingeringIds.size());
        m_fingeringIds.push_back(QAccessible::registerAccessibleInterface(
            new FingeringAccessible(const_cast<TAgreementsIta2 *>(this), next)));
    }
    return QAccessible::accessibleInterface(m_fingeringIds[std::size_t(place)]);
}

QString TAgreementsIta2::fingeringText(int place) const
{
    if (place < 0 || place >= fingeringCount())
        return {};
    QStringList frets;
    for (int f : m_shapes.fingerings[std::size_t(place)].frets)
        frets.append(f < 0 ? QStringLiteral("X") : QString::number(f));
    return QStringLiteral("%1, diteggiatura %2 di %3%4; tasti dal Mi basso al Mi cantino: %5")
        .arg(QString::fromStdString(m_shapes.name))
        .arg(place + 1)
        .arg(fingeringCount())
        .arg(m_shapes.derivedAt(std::size_t(place))
                 ? QStringLiteral(", derivata dalle regole della tabella")
                 : QString(),
             frets.join(QLatin1Char(' ')));
}

std::optional<Frets> TAgreementsIta2::shownFrets() const
{
    if (m_place < 0)
        return std::nullopt;
    return m_shapes.fingerings[std::size_t(m_place)].frets;
}

void TAgreementsIta2::showShapes(ChordShapes shapes, const QString &written)
{
    // The fingerings of the chord shown before are no longer there for a screen reader.
    for (QAccessible::Id id : m_fingeringIds)
        QAccessible::deleteAccessibleInterface(id);
    m_fingeringIds.clear();
    m_shapes = std::move(shapes);
    m_shownText.clear();
    m_message = m_shapes.fingerings.empty() && !written.trimmed().isEmpty()
                    ? noFingeringMessage(written)
                    : QString();
    m_place = -1;
    FChordIndex = -1;
    if (m_shapes.fingerings.empty()) {
        describeForAccessibility();
        update();
        return;
    }
    showPlace(0);
}

void TAgreementsIta2::showPlace(int place)
{
    const int index = place < 0 ? -1 : m_shapes.fingerings[std::size_t(place)].tableIndex;
    if (place == m_place && index == FChordIndex)
        return;
    m_place = place;
    FChordIndex = index;
    // The focus first: a name change on the focused object is what Orca cannot say.
    if (place >= 0 && hasFocus() && QAccessible::isActive()) {
        if (QAccessibleInterface *fingering = fingeringAccessible(place)) {
            QAccessibleEvent focus(fingering, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
    describeForAccessibility();
    update();
}

void TAgreementsIta2::syncListToText()
{
    const std::string_view name = agreementNameFor(FLsBx->currentText().toStdString());
    if (name.empty())
        return;
    const int item = FLsBx->findText(nameText(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item < 0 || (item == FLsBx->currentIndex() && FLsBx->currentText() == nameText(name)))
        return;
    const QSignalBlocker blocker(FLsBx);
    FLsBx->setCurrentIndex(item);
    FLsBx->setEditText(nameText(name));
}

void TAgreementsIta2::listEditingFinished()
{
    // Once typing is done the field shows the name as the list spells it.
    if (FChordIndex >= 0)
        syncListToText();
}

void TAgreementsIta2::describeForAccessibility()
{
    if (m_place < 0) {
        setAccessibleName(m_message.isEmpty()
                              ? QStringLiteral("Diagramma dell'accordo")
                              : QStringLiteral("Diagramma dell'accordo: ") + m_message);
        setAccessibleDescription(m_message.isEmpty() ? QStringLiteral("Nessun accordo scelto.")
                                                     : m_message + QLatin1Char('.'));
        return;
    }
    const QString name = QString::fromStdString(m_shapes.name);
    setAccessibleName(QStringLiteral("Diagramma dell'accordo %1, diteggiatura %2 di %3")
                          .arg(name)
                          .arg(m_place + 1)
                          .arg(fingeringCount()));
    setAccessibleDescription(fingeringText(m_place) +
                             QStringLiteral(". Spazio o freccia destra per la successiva, "
                                            "freccia sinistra per la precedente."));
}

void TAgreementsIta2::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (m_place >= 0 && m_place + 1 < static_cast<int>(m_shapes.fingerings.size()))
        showPlace(m_place + 1);
}

void TAgreementsIta2::Resize()
{
    int w = width();
    if (w % 2 != 0)
        ++w;
    const int h = static_cast<int>(std::lround(w * 1.2));
    if (width() != w || height() != h)
        resize(w, h);
    if (!FLsBx)
        return;
    FLsBx->setGeometry(4, 4, w - 8, 21);
    m_fieldLabel->setGeometry(FLsBx->geometry());
    // Before its first showing the control is still being placed; the resize event that showing
    // brings sets the font once for the size it is shown at.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    const int points = static_cast<int>(std::lround(w * 0.08));
    if (points == FListPoints)
        return;
    FListPoints = points;
    // Only the size is the list's own; the family follows the control's font.
    QFont listFont;
    listFont.setPointSize(points);
    FLsBx->setFont(listFont);
}

int TAgreementsIta2::FretShift() const
{
    int highest = 0;
    for (int f : m_shapes.fingerings[std::size_t(m_place)].frets)
        highest = std::max(highest, f);
    return highest - 5;
}

void TAgreementsIta2::Paint()
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Button);
    const QColor ink = inkOn(background);
    painter.fillRect(rect(), background);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), true, 1);
    if (hasFocus()) {
        // The highlight where it stands out, else the ink: a ring the eye finds either way.
        const QColor highlight = palette().color(QPalette::Highlight);
        QPen ring(contrast(highlight, background) >= 3 ? highlight : ink, 2);
        ring.setJoinStyle(Qt::MiterJoin);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const double W = width();
    const double H = height();
    const double s = W / 7;
    const double t = H - W;
    if (!FLsBx || m_place < 0) {
        if (!m_message.isEmpty()) {
            // Inside the box, where the diagram would be: the field keeps the name as written.
            painter.setPen(ink);
            painter.setFont(font());
            painter.drawText(QRectF(s / 2, t + s, W - s, H - t - 2 * s),
                             Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    painter.setBrush(ink);
    QPen pen(ink, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);

    static const char *const stringNames[] = {"E", "A", "D", "G", "B", "E"};
    painter.setFont(font());
    for (int i = 1; i <= 6; ++i) {
        painter.drawLine(px(s), px(t + i * s), px(W - s), px(t + i * s));
        painter.drawLine(px(i * s), px(t + s), px(i * s), px(H - s));
        const QString name = QString::fromLatin1(stringNames[i - 1]);
        const int textWidth = painter.fontMetrics().horizontalAdvance(name);
        drawLabel(painter, name, px(i * s - textWidth / 2.0), px(H - s));
    }

    const int shift = FretShift();
    QFont small = font();
    small.setPointSize(width() / 16);
    painter.setFont(small);
    const QFontMetrics metrics = painter.fontMetrics();
    const Frets &frets = m_shapes.fingerings[std::size_t(m_place)].frets;
    for (int i = 1; i <= 6; ++i) {
        const int f = frets[std::size_t(i - 1)];
        if (f >= 1) {
            const int row = shift > 0 ? f - shift : f;
            const int x = px(i * s);
            const int y = px(t + (row + 0.5) * s);
            painter.drawEllipse(QRectF(x - 5, y - 5, 10, 10));
            if (shift > 0) {
                const QString number = QString::number(shift + 1);
                drawLabel(painter, number, px((s - metrics.horizontalAdvance(number)) / 2),
                          px(t + (3 * s - metrics.height()) / 2));
            }
        } else {
            const QString marker = f == 0 ? QStringLiteral("0") : QStringLiteral("X");
            drawLabel(painter, marker, px(i * s) - metrics.horizontalAdvance(marker) / 2,
                      px(t + s / 2 - metrics.height() / 2.0));
        }
    }
    if (shownDerived()) {
        // Up the left margin, below the fret number: the table has no such fingering.
        QFont mark = font();
        mark.setPixelSize(std::max(8, px(s / 2.5)));
        painter.setFont(mark);
        const QString text = QStringLiteral("derivato");
        painter.save();
        painter.translate(px(s / 2 - painter.fontMetrics().height() / 2.0), px(H - s - 2));
        painter.rotate(-90);
        drawLabel(painter, text, 0, 0);
        painter.restore();
    }
}

void TAgreementsIta2::paintEvent(QPaintEvent *)
{
    Paint();
}

void TAgreementsIta2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void TAgreementsIta2::keyPressEvent(QKeyEvent *event)
{
    const bool forward = event->key() == Qt::Key_Space || event->key() == Qt::Key_Right;
    const bool back = event->key() == Qt::Key_Left;
    if (!forward && !back) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int other = m_place + (forward ? 1 : -1);
    if (m_place >= 0 && other >= 0 && other < static_cast<int>(m_shapes.fingerings.size()))
        showPlace(other);
    event->accept();
}

void TAgreementsIta2::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tab comes to the name field first: the diagram follows it.
    if (event->reason() == Qt::TabFocusReason && !m_movingFocus && FLsBx) {
        FLsBx->setFocus(Qt::TabFocusReason);
        return;
    }
    update();
}

void TAgreementsIta2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A desktop switching between light and dark: the field's focus mark follows.
    if (event->type() == QEvent::ApplicationPaletteChange && FLsBx)
        setFocusMarkColours(FLsBx);
}

void TAgreementsIta2::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool TAgreementsIta2::focusNextPrevChild(bool next)
{
    const QWidget *focus = QApplication::focusWidget();
    const bool inField = FLsBx && focus && (focus == FLsBx || FLsBx->isAncestorOf(focus));
    if (!inField && focus != this)
        return QWidget::focusNextPrevChild(next);
    m_movingFocus = true;
    if (inField && next) {
        setFocus(Qt::TabFocusReason);
    } else if (!inField && !next) {
        FLsBx->setFocus(Qt::BacktabFocusReason);
    } else {
        // Out of the control, past its own widgets wherever the window's chain puts them.
        for (int tries = 0; tries < 4; ++tries) {
            QWidget::focusNextPrevChild(next);
            const QWidget *now = QApplication::focusWidget();
            if (!now || (now != this && !isAncestorOf(now)))
                break;
        }
    }
    m_movingFocus = false;
    return true;
}

bool TAgreementsIta2::eventFilter(QObject *watched, QEvent *event)
{
    if (FLsBx && (watched == FLsBx || watched == FLsBx->lineEdit())) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool down = key->key() == Qt::Key_Down;
            if ((down || key->key() == Qt::Key_Up) && !(key->modifiers() & Qt::AltModifier)) {
                syncListToText();
                const int from = FLsBx->currentIndex();
                const int to =
                    from < 0 ? 0 : std::clamp(from + (down ? 1 : -1), 0, FLsBx->count() - 1);
                if (to != from) {
                    FLsBx->setCurrentIndex(to);
                    LsBxChange();
                }
                return true;
            }
            if (key->key() == Qt::Key_F4 || key->key() == Qt::Key_PageUp ||
                key->key() == Qt::Key_PageDown || (key->modifiers() & Qt::AltModifier))
                syncListToText();
        } else if (event->type() == QEvent::FocusIn && !m_movingFocus &&
                   static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason) {
            // Shift+Tab comes back to the diagram first, the name field after it.
            m_movingFocus = true;
            setFocus(Qt::BacktabFocusReason);
            m_movingFocus = false;
        } else if (event->type() == QEvent::MouseButtonPress && watched == FLsBx) {
            // The drop-down list opens on the typed name, not on the one picked before.
            syncListToText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAgreementsIta2::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
