// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of a child's progress records: one key appended, a year of play read and summarised,
// the adults' summary window opened on it.
// Run: build/bench/progress_bench
#include "quiet_ports.h"
#include "quirlano/progress/record_file.h"
#include "quirlano/progress/summary.h"
#include "quirlano/progress/summary_view.h"
#include "quirlano/progress_window/form_progressi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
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

// A year of daily play, about 100 000 records, as they are before any folding.
struct YearFile {
    YearFile() {
        std::vector<Record> year;
        for (int day = 0; day < 365; ++day)
            for (int k = 0; k < 275; ++k)
                year.push_back(Key(first + day * kSecondsPerDay + k * 5, day * 275 + k));
        if (!AppendRecords(file, year)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
        records = year.size();
    }
    void Count(benchmark::State& state) const {
        state.counters["records"] = double(records);
        state.counters["bytes"] = double(std::filesystem::file_size(file));
    }

    QTemporaryDir dir;
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "^anna.csv";
    LocalSeconds first = CivilSeconds(2026, 1, 1, 17);
    LocalSeconds now = first + 365 * kSecondsPerDay;
    std::size_t records = 0;
};

// The file read and summarised for the last 30 days and for everything.
void BM_ReadAndSummariseAYear(benchmark::State& state) {
    const YearFile year;
    for (auto _ : state) {
        const auto records = ReadRecords(year.file);
        benchmark::DoNotOptimize(Summarise(records, Window::Last30Days, year.now));
        benchmark::DoNotOptimize(Summarise(records, Window::Everything, year.now));
    }
    year.Count(state);
}
BENCHMARK(BM_ReadAndSummariseAYear)->Unit(benchmark::kMillisecond);

// What the summary window shows when it opens, from the file: read, summarised, put in words.
void BM_SummaryViewOfAYear(benchmark::State& state) {
    const YearFile year;
    for (auto _ : state) {
        ReadTrouble trouble = ReadTrouble::None;
        const auto records = ReadRecords(year.file, &trouble);
        benchmark::DoNotOptimize(trouble);
        benchmark::DoNotOptimize(
            ViewOf(records, Window::Last30Days, year.now, QStringLiteral("Anna")));
    }
    year.Count(state);
}
BENCHMARK(BM_SummaryViewOfAYear)->Unit(benchmark::kMillisecond);

// The summary window itself, offscreen, from its making until it has been drawn once.
void BM_OpenSummaryWindowOnAYear(benchmark::State& state) {
    const YearFile year;
    SilentDialogs dialogs;
    for (auto _ : state) {
        quirlano::FormProgressi w(year.file, QStringLiteral("Anna"), dialogs,
                                  [&year] { return year.now; });
        w.show();
        QApplication::processEvents();
        if (w.findChild<QTableWidget*>("TabellaLettere")->item(0, 1)->text() == "0")
            state.SkipWithError("nothing shown");
    }
    year.Count(state);
}
BENCHMARK(BM_OpenSummaryWindowOnAYear)->Unit(benchmark::kMillisecond);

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
