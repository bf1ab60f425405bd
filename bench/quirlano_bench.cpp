// SPDX-License-Identifier: GPL-3.0-or-later
// What the alphabet game does before every spoken text. Run: build/bench/quirlano_bench
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform/sound_out.h"
#include "platform/system_voice.h"
#include "quiet_ports.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/letters/letter_turn.h"
#include "quirlano/quirlano1.h"
#include "settings/settings.h"
#include "speech/durations.h"
#include "speech/engine.h"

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

// Goal: under 200 µs together.
void BM_ReadSettingsAndLoadLetterTable(benchmark::State& state) {
    Folder folder;
    SilentDialogs dialogs; // no message box is ever asked for: the file is there
    settings::QuirlanoSettings s;
    quirlano::LetterTable table;
    for (auto _ : state) {
        settings::ReadSettings(folder.path, s);
        quirlano::LoadLetterTable(folder.path, table, dialogs);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ReadSettingsAndLoadLetterTable)->Unit(benchmark::kMicrosecond);

// Ends the text at its first recording: the time up to there is what the child waits.
class FirstSound final : public platform::SoundOut {
public:
    void start(const std::filesystem::path&) override {
        if (parlatore)
            parlatore->abort();
    }
    void stop() override {}
    speech::Parlatore* parlatore = nullptr;
};

class NoVoice final : public platform::SystemVoice {
public:
    void setSpeed(int) override {}
    bool pending() override { return false; }

private:
    bool say(const QString&, platform::SpeakMode) override { return true; }
};

// Goal: under 10 ms from a right key to the praise's first recording, with the parlatore.
void BM_RightKeyToFirstRecording(benchmark::State& state) {
    Folder folder;
    std::filesystem::copy(std::filesystem::path(PROGRAM_DIR) / "wav", folder.path / "wav");
    SilentDialogs dialogs; // no message box is ever asked for: the file is there
    NoVoice voice;
    platform::SystemRandom random;
    platform::SteadyClock clock;
    FirstSound sound;
    const auto measured = speech::MeasureUnitDurations(folder.path);
    quirlano::QUIRLANO1 data;
    data.systemVoice = false;
    quirlano::LetterTurn turn;
    turn.DrawLetter(random, false, quirlano::DefaultLetterTable(), false);
    for (auto _ : state) {
        speech::Parlatore parlatore(folder.path, measured.durations, sound, clock);
        sound.parlatore = &parlatore;
        quirlano::GameVoice game(data, {folder.path, dialogs, voice}, parlatore);
        QString phrase = turn.JudgeKey(turn.currentLetter(), random).phrase;
        game.GameSpeak(phrase);
        benchmark::DoNotOptimize(phrase);
    }
}
BENCHMARK(BM_RightKeyToFirstRecording)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
