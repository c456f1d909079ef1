// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue window's work against plain reads of the same file with the same line reader.
#include "catalogue/cataloguefile.h"
#include "catalogue/linereader.h"
#include "catalogue/ui/form4.h"
#include "widgets/sheeteditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

using namespace melvora;

namespace {

QTemporaryDir *folder = nullptr;
std::string path;
constexpr int Songs = 10000;

void writeCatalogue()
{
    std::mt19937 random(7);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < Songs; ++i) {
        out << "-Titolo\nCanto numero " << i << "\n-Autore\nAutore " << random() % 400
            << "\n-Codice\nK" << i << "\n-\n-\n-\nSpartiti: " << random() % 3
            << ".\nMidi: " << random() % 4 << ".\nKaraoke: " << random() % 2
            << ".\nMp3: " << random() % 2 << ".\n-Notizie\nTesto e musica: tradizionale.\n"
            << "-Uso\n00" << 1 + random() % 9 << "\n-Testo\n";
        for (int pair = 0; pair < 8; ++pair)
            out << "Re      Sol     La7     Re\nSignore, pieta' di noi, Signore pieta'\n";
        out << ":Canti\n";
    }
}

void plainRead()
{
    Result<LineReader> reader = LineReader::open(path);
    if (!reader)
        std::abort();
    while (!reader->atEnd())
        benchmark::DoNotOptimize(reader->readLine());
}

void twoPlainReads(benchmark::State &state)
{
    for (auto _ : state) {
        plainRead();
        plainRead();
    }
}

void onePlainRead(benchmark::State &state)
{
    for (auto _ : state)
        plainRead();
}

void windowShow(benchmark::State &state)
{
    SheetEditor sheet;
    TForm4 form(&sheet);
    form.setProgramFolder(folder->path());
    for (auto _ : state)
        form.FormShow();
    state.counters["titles"] = form.Titolo->count();
}

void windowTitleLookup(benchmark::State &state)
{
    SheetEditor sheet;
    TForm4 form(&sheet);
    form.setProgramFolder(folder->path());
    form.FormShow();
    const int middle = form.Titolo->count() / 2;
    for (auto _ : state) {
        form.Titolo->setCurrentIndex(middle);
        form.TitoloChange();
    }
}

void windowCodeLookup(benchmark::State &state)
{
    SheetEditor sheet;
    TForm4 form(&sheet);
    form.setProgramFolder(folder->path());
    form.FormShow();
    const int middle = form.Codice_Canto->count() / 2;
    for (auto _ : state) {
        form.Codice_Canto->setCurrentIndex(middle);
        form.Codice_CantoChange();
    }
}

} // namespace

BENCHMARK(twoPlainReads)->Unit(benchmark::kMillisecond);
BENCHMARK(windowShow)->Unit(benchmark::kMillisecond);
BENCHMARK(onePlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(windowTitleLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(windowCodeLookup)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    path = QDir(dir.path()).filePath(QStringLiteral("crd.txt")).toStdString();
    writeCatalogue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
