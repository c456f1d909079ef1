// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands against the engine alone on the same sheet; the ratios are what count.
// The window is shown, and a command's time runs from the click until its new text is painted:
// wall time, since on xcb part of the painting is the display server's.
#include "app/form1.h"
#include "widgets/gradbutton.h"
#include "transpose/operations.h"
#include "transpose/sheetcommands.h"
#include "widgets/sheeteditor.h"
#include "bench/sheetgen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <functional>

using namespace melvora;

namespace {

const Lines &sheet()
{
    static const Lines lines = generateSheet(5000);
    return lines;
}

const QString &sheetText()
{
    static const QString text = QString::fromStdString(joinLines(sheet()));
    return text;
}

void engineUp(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = sheet();
        state.ResumeTiming();
        runPass(lines, ChordOperation::SemitoneUp);
        benchmark::DoNotOptimize(lines);
    }
}

// Everything the click left to do (layout, scroll, paint) done before the clock stops.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QGuiApplication::sync();
}

// Shown at a common laptop size, so the view's lines are laid out and painted as a user sees them.
void showForm(TForm1 &form)
{
    form.resize(1366, 768);
    form.show();
    settle();
}

void windowUp(benchmark::State &state)
{
    TForm1 form;
    showForm(form);
    for (auto _ : state) {
        state.PauseTiming();
        form.RxRichEdit1->setPlainText(sheetText());
        settle();
        state.ResumeTiming();
        form.GradButton1->click();
        settle();
    }
}

void engineFiveTones(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = sheet();
        state.ResumeTiming();
        semitoneSteps(lines, Direction::Up, 10);
        benchmark::DoNotOptimize(lines);
    }
}

void windowFiveTones(benchmark::State &state)
{
    TForm1 form;
    showForm(form);
    form.CheckBox1->click();
    for (auto _ : state) {
        state.PauseTiming();
        form.RxRichEdit1->setPlainText(sheetText());
        form.ComboBox1->setEditText(QString());
        settle();
        state.ResumeTiming();
        // A pick from the list, as the user makes it: the text shown, then the item activated.
        form.ComboBox1->setEditText(QStringLiteral("5 toni"));
        emit form.ComboBox1->textActivated(QStringLiteral("5 toni"));
        settle();
    }
}

// A key typed and taken back in the middle of a 10,000-line sheet on screen, each painted.
template <typename Editor>
void typeAndErase(benchmark::State &state, Editor &editor, const std::function<void()> &placeCaret)
{
    editor.resize(900, 700);
    editor.show();
    placeCaret();
    QApplication::processEvents();
    const auto key = [&](Qt::Key k, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &release);
        QApplication::processEvents();
    };
    for (auto _ : state) {
        key(Qt::Key_X, QStringLiteral("x"));
        key(Qt::Key_Backspace, QString());
    }
}

const QString &longSheetText()
{
    static const QString text = QString::fromStdString(joinLines(generateSheet(10000)));
    return text;
}

void sheetEditorKeys(benchmark::State &state)
{
    SheetEditor editor;
    editor.setPlainText(longSheetText());
    typeAndErase(state, editor, [&] {
        editor.setFocus();
        editor.setCaretPosition(editor.lineStartPosition(5001) + 3);
    });
}

void plainTextEditKeys(benchmark::State &state)
{
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setFont(SheetEditor().font());
    editor.setPlainText(longSheetText());
    typeAndErase(state, editor, [&] {
        editor.setFocus();
        QTextCursor cursor(editor.document()->findBlockByNumber(5001));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        editor.setTextCursor(cursor);
        editor.centerCursor();
    });
}

} // namespace

BENCHMARK(sheetEditorKeys)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainTextEditKeys)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(engineUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(windowUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(engineFiveTones)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(windowFiveTones)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // scripts/bench runs it offscreen and under Xvfb with xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
