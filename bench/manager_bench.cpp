// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the dictionary manager on a full dictionary: 32,767 words of each length 3 to 10.
// Run: build/bench/manager_bench
#include "quiet_ports.h"
#include "quirlano/manager/word_manager.h"
#include "quirlano/manager_window/form9.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace quirlano;

namespace {

// 32,767 different words of each length, in a scrambled order, as a supplied file may hold
// them.
WordLists MakeLists() {
    WordLists lists;
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        QStringList& list = ListOf(lists, length);
        list.reserve(kMaxDrawnWord);
        for (int i = 0; i < kMaxDrawnWord; ++i) {
            QString word(length, 'A');
            const int n = int((int64_t(i) * 7919) % kMaxDrawnWord);
            for (int c = 0, rest = n; c < length && rest > 0; ++c, rest /= 26)
                word[length - 1 - c] = QChar('A' + rest % 26);
            list << word;
        }
    }
    return lists;
}

struct Folder {
    Folder() {
        WriteProgress quiet;
        if (!dir.isValid() ||
            WriteDictionary(path, MakeLists(), quiet, table) != WriteResult::Written) {
            std::fprintf(stderr, "cannot write the dictionary in %s\n", path.c_str());
            std::exit(1);
        }
    }
    QTemporaryDir dir;
    std::filesystem::path path = dir.path().toStdString();
    SectionTable table;
};

Folder& Full() {
    static Folder folder;
    return folder;
}

// The lists alone, with hooks as light as the window's.
void BM_ReadAllWords(benchmark::State& state) {
    Folder& folder = Full();
    WordManager manager;
    WordManager::ReadHooks hooks;
    int shown = 0;
    hooks.progress = [&](int, int, int) { ++shown; };
    hooks.yield = [](int, int) { return true; };
    for (auto _ : state) {
        if (manager.ReadAllWords(folder.path, folder.table, hooks) !=
                WordManager::ReadEnd::Complete ||
            manager.total() != 8 * kMaxDrawnWord)
            state.SkipWithError("words missing");
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_ReadAllWords)->Unit(benchmark::kMillisecond);

// The window offscreen, from opening until it says the reading is complete.
void BM_OpenManagerWindow(benchmark::State& state) {
    Folder& folder = Full();
    SilentDialogs dialogs;
    for (auto _ : state) {
        Form9 w(folder.path, dialogs, folder.table);
        w.show();
        QApplication::processEvents();
        if (w.findChild<QLabel*>("Label3")->text() != kReadDone ||
            w.words().total() != 8 * kMaxDrawnWord)
            state.SkipWithError("not read");
        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenManagerWindow)->Unit(benchmark::kMillisecond);

// Rewriting the file from the window's lists, flush and rename included.
void BM_RebuildDictionary(benchmark::State& state) {
    Folder& folder = Full();
    SilentDialogs dialogs;
    Form9 w(folder.path, dialogs, folder.table);
    w.show();
    QApplication::processEvents();
    for (auto _ : state) {
        w.RebuildDictionary();
        if (w.findChild<QLabel*>("Label3")->text() != kWritten)
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_RebuildDictionary)->Unit(benchmark::kMillisecond);

} // namespace
