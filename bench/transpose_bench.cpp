// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/plainpass.h"
#include "bench/sheetgen.h"
#include "transpose/align.h"
#include "transpose/key.h"
#include "transpose/operations.h"
#include "transpose/sheetcommands.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace melvora;

namespace {

constexpr std::size_t pairs = 100'000;

const Lines &sheet()
{
    static const Lines generated = generateSheet(pairs);
    return generated;
}

void referenceSteps(Lines &lines, Chain chain, int n)
{
    plainPass(lines, std::vector<Chain>(static_cast<std::size_t>(n), chain));
}

// A comparison is only fair if both sides compute the same sheet.
void checkSameResult()
{
    Lines engine = sheet(), reference = sheet();
    semitoneSteps(engine, Direction::Up, 10);
    referenceSteps(reference, semitoneUpChain(), 10);
    if (engine != reference) {
        std::fprintf(stderr, "engine and reference disagree\n");
        std::exit(1);
    }
}

void run(benchmark::State &state, int steps, bool engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = sheet();
        state.ResumeTiming();
        if (engine)
            semitoneSteps(lines, Direction::Up, steps);
        else
            referenceSteps(lines, semitoneUpChain(), steps);
        benchmark::DoNotOptimize(lines.data());
        state.PauseTiming();
        lines = Lines();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs) * steps);
}

void engineUp(benchmark::State &state)
{
    run(state, 1, true);
}
void referenceUp(benchmark::State &state)
{
    run(state, 1, false);
}
void engineTenSteps(benchmark::State &state)
{
    run(state, 10, true);
}
void referenceTenSteps(benchmark::State &state)
{
    run(state, 10, false);
}

// 100,000 lines as a web page gives them: a title, then verses of chord and lyric pairs, each
// verse after an empty line and a "RIT:" label, so every verse starts on the wrong position.
constexpr std::size_t alignLines = 100'000;

const Lines &fittingSheet()
{
    static const Lines generated = generateSheet(alignLines / 2);
    return generated;
}

const Lines &pastedSheet()
{
    static const Lines pasted = [] {
        const Lines &pairs = fittingSheet();
        Lines lines{"Canto per la Messa"};
        for (std::size_t i = 0; lines.size() < alignLines && i < pairs.size(); ++i) {
            if (i % 8 == 0) {
                lines.emplace_back();
                lines.emplace_back("RIT:");
            }
            lines.push_back(pairs[i]);
        }
        lines.resize(alignLines);
        return lines;
    }();
    return pasted;
}

template <typename Work> void timed(benchmark::State &state, const Lines &input, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        Lines lines = input;
        state.ResumeTiming();
        work(lines);
        benchmark::DoNotOptimize(lines.data());
        state.PauseTiming();
        lines = Lines();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// "Allinea" against one "+ 1 SEMITONO" pass on sheets of the same length.
void passUp100kLines(benchmark::State &state)
{
    timed(state, fittingSheet(), [](Lines &lines) { runPass(lines, ChordOperation::SemitoneUp); });
}
void alignPasted100kLines(benchmark::State &state)
{
    timed(state, pastedSheet(), [](Lines &lines) { lines = alignSheet(std::move(lines)); });
}
void alignFitting100kLines(benchmark::State &state)
{
    timed(state, fittingSheet(), [](Lines &lines) { lines = alignSheet(std::move(lines)); });
}

// The key shown in the window against one "+ 1 SEMITONO" pass, on a 10,000-line sheet.
const Lines &tenThousandLines()
{
    static const Lines generated = generateSheet(5'000);
    return generated;
}
void passUp10kLines(benchmark::State &state)
{
    timed(state, tenThousandLines(),
          [](Lines &lines) { runPass(lines, ChordOperation::SemitoneUp); });
}
void judgeKey10kLines(benchmark::State &state)
{
    timed(state, tenThousandLines(),
          [](Lines &lines) { benchmark::DoNotOptimize(judgeKey(lines)); });
}

BENCHMARK(engineUp)->Unit(benchmark::kMillisecond);
BENCHMARK(referenceUp)->Unit(benchmark::kMillisecond);
BENCHMARK(engineTenSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(referenceTenSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(passUp100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(alignPasted100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(alignFitting100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(passUp10kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(judgeKey10kLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    checkSameResult();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
