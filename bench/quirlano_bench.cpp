// What the alphabet game does before every spoken text. Run: build/bench/quirlano_bench
#include "platform/dialogs.h"
#include "quirlano/letters/letter_table.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// A program folder with the files as the programs write them.
struct Folder {
    QTemporaryDir tmp;
    std::filesystem::path path{tmp.path().toStdString()};
    Folder() {
        std::ofstream(path / "vOCIMBOX.INI", std::ios::binary)
            << settings::FormatSettings(settings::VocimboxSettings{});
        std::ofstream(path / "datiquirlano.txt", std::ios::binary)
            << quirlano::DefaultLetterTableBytes();
    }
};

// No message box is ever asked for: the file is there.
class NoDialogs final : public platform::Dialogs {
public:
    void message(const QString&) override {}
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool confirm(const QString&) override { return false; }
};

// Goal: under 200 µs together.
void BM_ReadSettingsAndLoadLetterTable(benchmark::State& state) {
    Folder folder;
    NoDialogs dialogs;
    settings::QuirlanoSettings s;
    quirlano::LetterTable table;
    for (auto _ : state) {
        settings::ReadSettings(folder.path, s);
        quirlano::LoadLetterTable(folder.path, table, dialogs);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ReadSettingsAndLoadLetterTable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
