// SPDX-License-Identifier: GPL-3.0-or-later
// A 200-song book against printing the same songs one by one into PDF files, as "Stampa..." does:
// each from its sheet file on disk to PDF on disk. Wall time: the PDF is written as it is drawn.
// The songs are the tests' real sheets, a fifth of them moved up a tone.
#include "files/filewriter.h"
#include "files/textfile.h"
#include "songbook/bookpdf.h"
#include "songbook/booksong.h"
#include "widgets/fixedfont.h"
#include "widgets/printing.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

using namespace melvora;

namespace {

constexpr int Songs = 200;

// The real sheets of the tests, as found on public pages, over and over to make 200 songs.
std::vector<std::string> realSheets()
{
    std::vector<std::string> sheets;
    for (const auto &file : std::filesystem::directory_iterator(MELVORA_REALSHEETS_DIR)) {
        if (file.path().extension() == ".txt")
            sheets.push_back(file.path().string());
    }
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

std::string songPath(int i)
{
    static const std::vector<std::string> sheets = realSheets();
    return sheets[std::size_t(i) % sheets.size()];
}

const QTemporaryDir &outputFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

BookList listOf200Songs()
{
    BookList list;
    list.title = "Canzoniere di prova";
    for (int i = 0; i < Songs; ++i) {
        BookEntry entry;
        entry.reference = songPath(i);
        if (i % 5 == 0)
            entry.commands = {"up:2"};
        list.entries.push_back(entry);
    }
    return list;
}

void bookOf200Songs(benchmark::State &state)
{
    const BookList list = listOf200Songs();
    const std::string out = outputFolder().filePath(QStringLiteral("libro.pdf")).toStdString();
    for (auto _ : state) {
        const LoadedBook book = loadBook(list, {});
        const Result<std::string> pdf = bookPdf(book.book, {});
        if (!book.problems.empty() || !pdf || !writeFileSafely(out, *pdf))
            state.SkipWithError("the book was not made");
    }
}
BENCHMARK(bookOf200Songs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its two halves: the songs read, moved and laid out in pairs; the pages drawn.
void bookOf200SongsRead(benchmark::State &state)
{
    const BookList list = listOf200Songs();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadBook(list, {}));
}
BENCHMARK(bookOf200SongsRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void bookOf200SongsDrawn(benchmark::State &state)
{
    const LoadedBook book = loadBook(listOf200Songs(), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(bookPdf(book.book, {}));
}
BENCHMARK(bookOf200SongsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void sameSongsPrintedOneByOne(benchmark::State &state)
{
    const QFont font = courierFont(12);
    for (auto _ : state) {
        for (int i = 0; i < Songs; ++i) {
            const Result<std::string> bytes = readTextFile(songPath(i));
            if (!bytes) {
                state.SkipWithError("a song was not read");
                return;
            }
            QStringList lines;
            for (const std::string &line : decodeText(*bytes).lines)
                lines << QString::fromStdString(line);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(
                outputFolder().filePath(QStringLiteral("canto%1.pdf").arg(i)));
            printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            if (!printLines(printer, lines, font, true))
                state.SkipWithError("a song was not printed");
        }
    }
}
BENCHMARK(sameSongsPrintedOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
