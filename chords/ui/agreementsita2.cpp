// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/ui/agreementsita2.h"

#include "chords/agreement.h"
#include "widgets/lazylineedit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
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

// Labels are written on an opaque background in the brush colour, black, so they read white on
// black.
void drawLabel(QPainter &painter, const QString &text, int left, int top)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect box(left, top, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(box, Qt::black);
    painter.save();
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.restore();
}

} // namespace
} // namespace melvora

TAgreementsIta2::TAgreementsIta2(QWidget *parent) : QWidget(parent)
{
    resize(200, 200);
    FLsBx = new QComboBox(this);
    // The names' own kind of model from the start: the edit field's completer is then made once.
    FLsBx->setModel(new QStringListModel(FLsBx));
    FLsBx->setLineEdit(new LazyLineEdit);
    // Typing a name and pressing Enter must not add it to the list.
    FLsBx->setInsertPolicy(QComboBox::NoInsert);
    // The list's geometry is set by Resize, so neither it nor its popup need measure every name:
    // with 754 of them, each font change would otherwise lay them all out again.
    FLsBx->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *view = qobject_cast<QListView *>(FLsBx->view()))
        view->setUniformItemSizes(true);
    SetColorLsBx(FColorLsBx);
    connect(FLsBx, &QComboBox::editTextChanged, this, &TAgreementsIta2::LsBxChange);
    // Choosing the name on show again brings back its first fingering.
    connect(FLsBx, &QComboBox::activated, this, &TAgreementsIta2::LsBxChange);
    connect(FLsBx->lineEdit(), &QLineEdit::editingFinished, this,
            &TAgreementsIta2::listEditingFinished);
    FLsBx->installEventFilter(this);
    FLsBx->lineEdit()->installEventFilter(this);
    FLsBx->setAccessibleName(QStringLiteral("Nome dell'accordo"));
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

void TAgreementsIta2::LsBxChange()
{
    // The name as the sheet writes it finds the table's; a text that names no chord empties the
    // diagram rather than leave another chord under it.
    const QString text = FLsBx ? FLsBx->currentText() : QString();
    const std::string_view name = agreementNameFor(text.toStdString());
    showIndex(name.empty() ? -1 : findAgreement(name));
}

bool TAgreementsIta2::showChordName(const QString &text)
{
    const std::string_view name = agreementNameFor(text.toStdString());
    if (name.empty() || !FLsBx)
        return false;
    // The caret resting on the chord on show keeps the fingering the user stepped to.
    if (FChordIndex >= 0 && AgreementTable[FChordIndex].Name == name)
        return true;
    {
        const QSignalBlocker blocker(FLsBx);
        FLsBx->setCurrentIndex(
            FLsBx->findText(nameText(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    showIndex(findAgreement(name));
    return true;
}

void TAgreementsIta2::showIndex(int index)
{
    if (index == FChordIndex)
        return;
    FChordIndex = index;
    describeForAccessibility();
    update();
}

void TAgreementsIta2::syncListToText()
{
    const std::string_view name = agreementNameFor(FLsBx->currentText().toStdString());
    if (name.empty())
        return;
    const int item = FLsBx->findText(nameText(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item < 0 || item == FLsBx->currentIndex())
        return;
    const QSignalBlocker blocker(FLsBx);
    FLsBx->setCurrentIndex(item);
}

void TAgreementsIta2::listEditingFinished()
{
    // Once typing is done the field shows the name as the list spells it.
    if (FChordIndex >= 0)
        syncListToText();
}

void TAgreementsIta2::describeForAccessibility()
{
    if (FChordIndex < 0) {
        setAccessibleName(QStringLiteral("Diagramma dell'accordo"));
        setAccessibleDescription(QStringLiteral("Nessun accordo scelto."));
        return;
    }
    const TAgreement &chord = AgreementTable[FChordIndex];
    int place = 1;
    for (int i = previousAgreement(FChordIndex); i >= 0; i = previousAgreement(i))
        ++place;
    int total = place;
    for (int i = nextAgreement(FChordIndex); i >= 0; i = nextAgreement(i))
        ++total;
    QStringList frets;
    for (int f : chord.Frets)
        frets.append(f < 0 ? QStringLiteral("X") : QString::number(f));
    setAccessibleName(QStringLiteral("Diagramma dell'accordo ") + nameText(chord.Name));
    setAccessibleDescription(
        QStringLiteral("%1, diteggiatura %2 di %3; tasti dal Mi basso al Mi cantino: %4. "
                       "Spazio o freccia destra per la successiva, freccia sinistra per la "
                       "precedente.")
            .arg(nameText(chord.Name))
            .arg(place)
            .arg(total)
            .arg(frets.join(QLatin1Char(' '))));
}

void TAgreementsIta2::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (FChordIndex == -1)
        return;
    const int next = nextAgreement(FChordIndex);
    if (next >= 0)
        showIndex(next);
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
    for (int f : AgreementTable[FChordIndex].Frets)
        highest = std::max(highest, f);
    return highest - 5;
}

void TAgreementsIta2::Paint()
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), true, 1);
    if (!FLsBx || FChordIndex == -1)
        return;

    const double W = width();
    const double H = height();
    const double s = W / 7;
    const double t = H - W;
    painter.setBrush(Qt::black);
    QPen pen(Qt::black, 3);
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
    const TAgreement &chord = AgreementTable[FChordIndex];
    for (int i = 1; i <= 6; ++i) {
        const int f = chord.Frets[i - 1];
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
    if (FChordIndex >= 0) {
        const int other = forward ? nextAgreement(FChordIndex) : previousAgreement(FChordIndex);
        if (other >= 0)
            showIndex(other);
    }
    event->accept();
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
