// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the word game's dictionary file. Run: build/bench/dictionary_bench
#include "quirlano/dictionary/dictionary.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace quirlano;

namespace {

// `perLength` different words of each length 3 to 10.
WordLists MakeLists(int perLength) {
    WordLists lists;
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        QStringList& list = ListOf(lists, length);
        list.reserve(perLength);
        for (int i = 0; i < perLength; ++i) {
            QString word(length, 'A');
            for (int c = 0, n = i; c < length && n > 0; ++c, n /= 26)
                word[length - 1 - c] = QChar('A' + n % 26);
            list << word;
        }
    }
    return lists;
}

// A folder holding a dictionary of `perLength` words of each length.
struct Folder {
    explicit Folder(int perLength) : lists(MakeLists(perLength)) {
        WriteProgress quiet;
        if (!dir.isValid() || WriteDictionary(path, lists, quiet, table) != WriteResult::Written) {
            std::fprintf(stderr, "cannot write the dictionary in %s\n", path.c_str());
            std::exit(1);
        }
    }
    QTemporaryDir dir;
    std::filesystem::path path = dir.path().toStdString();
    WordLists lists;
    SectionTable table;
};

// 32,750 words of each of 8 lengths: 262,000 words.
// The same without the cost of reseeding the system's generator: the file's share.
class CheapRandom final : public platform::Random {
public:
    void reseed() override {}
    double uniform() override {
        next_ = next_ * 0.618034 + 0.1;
        next_ -= int(next_);
        return next_;
    }

private:
    double next_ = 0.5;
};

template <class Generator> void ReadRandomWords(benchmark::State& state) {
    static Folder folder(32750);
    Generator random;
    int length = 5;
    for (auto _ : state) {
        auto word = ReadRandomWord(folder.path, folder.table, length, random);
        if (!word)
            state.SkipWithError("no word");
        benchmark::DoNotOptimize(word);
        length = length == 8 ? 5 : length + 1;
    }
}

void BM_ReadRandomWord(benchmark::State& state) {
    ReadRandomWords<platform::SystemRandom>(state);
}
BENCHMARK(BM_ReadRandomWord)->Unit(benchmark::kMicrosecond);

void BM_ReadRandomWordWithoutReseed(benchmark::State& state) {
    ReadRandomWords<CheapRandom>(state);
}
BENCHMARK(BM_ReadRandomWordWithoutReseed)->Unit(benchmark::kMicrosecond);

// What the dictionary manager reads: every word of 3 to 10 letters, 32,767 of each.
void BM_ReadEveryWord(benchmark::State& state) {
    static Folder folder(kMaxDrawnWord);
    for (auto _ : state) {
        std::size_t words = 0;
        for (int length = kFirstListLength; length <= kLastListLength; ++length)
            words += ReadSection(folder.path, folder.table, length).size();
        if (words != std::size_t(8 * kMaxDrawnWord))
            state.SkipWithError("words missing");
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_ReadEveryWord)->Unit(benchmark::kMillisecond);

// The same words one positioned read each: why the manager reads whole sections.
void BM_ReadEveryWordOneByOne(benchmark::State& state) {
    static Folder folder(kMaxDrawnWord);
    for (auto _ : state) {
        std::size_t words = 0;
        for (int length = kFirstListLength; length <= kLastListLength; ++length) {
            for (int k = 1; k <= folder.table[length].count; ++k)
                words += ReadWord(folder.path, folder.table, length, k).has_value();
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_ReadEveryWordOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rewriting that dictionary from its lists, flush and rename included.
void BM_WriteDictionary(benchmark::State& state) {
    static Folder folder(kMaxDrawnWord);
    WriteProgress quiet;
    for (auto _ : state) {
        if (WriteDictionary(folder.path, folder.lists, quiet, folder.table) != WriteResult::Written)
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_WriteDictionary)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
