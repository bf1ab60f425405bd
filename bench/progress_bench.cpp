// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of a child's progress records: one key appended, a year of play read and summarised.
// Run: build/bench/progress_bench
#include "quirlano/progress/record_file.h"
#include "quirlano/progress/summary.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace quirlano::progress;

namespace {

Record Key(LocalSeconds when, int i) {
    Record r;
    r.when = when;
    r.letter = char32_t('A' + i % 26);
    r.key = i % 7 == 0 ? char32_t('A' + (i + 3) % 26) : r.letter;
    r.right = r.key == r.letter;
    r.firstTry = i % 4 != 3;
    r.ms = 400 + i % 3000;
    return r;
}

// Every key appended as the game appends it: open, lock, one write, close.
void BM_AppendOneKey(benchmark::State& state) {
    QTemporaryDir dir;
    const auto file = std::filesystem::path(dir.path().toStdString()) / "progressi" / "^anna.csv";
    const LocalSeconds start = CivilSeconds(2026, 12, 13, 10);
    int i = 0;
    for (auto _ : state) {
        if (!AppendRecord(file, Key(start + i, i))) {
            state.SkipWithError("cannot append");
            break;
        }
        ++i;
    }
}
BENCHMARK(BM_AppendOneKey)->Unit(benchmark::kMicrosecond);

// A year of daily play, about 100 000 records, as they are before any folding: the file read
// and summarised for the last 30 days and for everything.
void BM_ReadAndSummariseAYear(benchmark::State& state) {
    QTemporaryDir dir;
    const auto file = std::filesystem::path(dir.path().toStdString()) / "^anna.csv";
    const LocalSeconds first = CivilSeconds(2026, 1, 1, 17);
    std::vector<Record> year;
    for (int day = 0; day < 365; ++day)
        for (int k = 0; k < 275; ++k)
            year.push_back(Key(first + day * kSecondsPerDay + k * 5, day * 275 + k));
    if (!AppendRecords(file, year)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(1);
    }
    const LocalSeconds now = first + 365 * kSecondsPerDay;
    for (auto _ : state) {
        const auto records = ReadRecords(file);
        benchmark::DoNotOptimize(Summarise(records, Window::Last30Days, now));
        benchmark::DoNotOptimize(Summarise(records, Window::Everything, now));
    }
    state.counters["records"] = double(year.size());
    state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_ReadAndSummariseAYear)->Unit(benchmark::kMillisecond);

// The same year folded as it would be, past the threshold: months of daily totals.
void BM_FoldAYear(benchmark::State& state) {
    std::string text = std::string(kHeader) + '\n';
    const LocalSeconds first = CivilSeconds(2026, 1, 1, 17);
    for (int day = 0; day < 365; ++day)
        for (int k = 0; k < 275; ++k)
            text += RecordLine(Key(first + day * kSecondsPerDay + k * 5, day * 275 + k));
    for (auto _ : state)
        benchmark::DoNotOptimize(FoldedText(text));
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_FoldAYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
