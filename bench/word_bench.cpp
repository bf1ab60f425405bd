// SPDX-License-Identifier: GPL-3.0-or-later
// The word game's new word: from the draw to the word handed to the voice, the row of cells and
// their pictures built on the way. Run: build/bench/word_bench
// Goal: under 20 ms.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform/sound_out.h"
#include "platform/system_voice.h"
#include "quiet_machine.h"
#include "quiet_ports.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/quirlano1.h"
#include "quirlano/windows/form1.h"
#include "speech/durations.h"
#include "speech/engine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Builds the whole game once and times only NewWord; the loading, the measured unit durations and
// the first layout stay outside the timed loop.
void BM_NewWord(benchmark::State& state) {
    QuietGame quiet(PROGRAM_DIR);
    const fs::path& folder = quiet.folder;
    quirlano::QUIRLANO1 data;
    speech::Parlatore parlatore(folder, speech::MeasureUnitDurations(folder).durations, quiet.sound,
                                quiet.clock);
    quirlano::GameVoice game(data, {folder, quiet.dialogs, quiet.voice}, parlatore);
    game.LoadLetterTable();
    quirlano::LoadSectionTable(folder, data.sections);
    // Each word the window hands over goes to the game's voice, and returning true reports it as
    // spoken.
    quirlano::Form1 window(
        data, quiet.machine(),
        [&](QString text, const quirlano::Cue& cue) {
            game.GameSpeak(text, cue);
            return true;
        },
        nullptr);
    // Sized, shown and given one pass of events before timing, so the first layout and paint are
    // not counted.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 760);
    window.show();
    QApplication::processEvents();
    for (auto _ : state)
        window.NewWord();
    // Fails the run when the quiet voice counted fewer spoken words than there were NewWord calls.
    if (quiet.voice.spoken < int(state.iterations()))
        state.SkipWithError("not every word was spoken");
}
BENCHMARK(BM_NewWord)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, since Qt picks its platform then; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
