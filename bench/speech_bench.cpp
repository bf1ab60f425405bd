// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and accuracy figures of the built-in voice. Run: build/bench/speech_bench
#include "audio/sdl_sound_out.h"
#include "platform/clock.h"
#include "platform/sound_out.h"
#include "speech/durations.h"
#include "speech/engine.h"
#include "speech/units.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const std::filesystem::path kFolder = PROGRAM_DIR;

speech::UnitDurations Durations() {
    const auto measured = speech::MeasureUnitDurations(kFolder);
    if (!measured.ok()) {
        std::fprintf(stderr, "missing %s in %s\n", measured.missingFile.c_str(), PROGRAM_DIR);
        std::exit(1);
    }
    return measured.durations;
}

// Notes when each unit's recording was started, on the real clock.
class StartTimes final : public platform::SoundOut {
public:
    explicit StartTimes(platform::Clock& clock) : clock_(clock) {}
    void start(const std::filesystem::path&) override { times.push_back(clock_.now()); }
    void stop() override {}
    std::vector<double> times;

private:
    platform::Clock& clock_;
};

const char* const kUnits[] = {"a", "ci", "o", "s", "ei", "gn", "t", "uu", "r", "l"};

void ReportErrors(benchmark::State& state, std::vector<double> errors) {
    std::sort(errors.begin(), errors.end());
    state.counters["median_error_ms"] = errors[errors.size() / 2];
    state.counters["p99_error_ms"] = errors[errors.size() * 99 / 100];
}

// How far each real pause strays from the formula, over 300 units at speed 290.
void BM_PauseAccuracy(benchmark::State& state) {
    const auto durations = Durations();
    std::vector<double> errors;
    for (auto _ : state) {
        platform::SteadyClock clock;
        StartTimes sound(clock);
        speech::Parlatore voice(kFolder, durations, sound, clock);
        const auto params = speech::FixedParams(290, false, true);
        std::vector<double> expected;
        for (int i = 0; i < 301; ++i) {
            voice.PlayUnit(kUnits[i % 10], params);
            expected.push_back(
                speech::PauseSeconds(speech::UnitKey(kUnits[i % 10]), durations, 290));
        }
        for (std::size_t i = 0; i + 1 < sound.times.size(); ++i)
            errors.push_back(std::abs(sound.times[i + 1] - sound.times[i] - expected[i]) * 1000);
    }
    ReportErrors(state, std::move(errors));
}
BENCHMARK(BM_PauseAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same pauses slept with nothing else around them: what the machine itself allows. On a
// virtual machine whose processor is sometimes taken away, its p99 bounds the one above.
void BM_PlainSleepBaseline(benchmark::State& state) {
    const auto durations = Durations();
    std::vector<double> errors;
    for (auto _ : state) {
        platform::SteadyClock clock;
        for (int i = 0; i < 300; ++i) {
            const double pause =
                speech::PauseSeconds(speech::UnitKey(kUnits[i % 10]), durations, 290);
            const double deadline = clock.now() + pause;
            clock.sleepUntil(deadline);
            errors.push_back(std::abs(clock.now() - deadline) * 1000);
        }
    }
    ReportErrors(state, std::move(errors));
}
BENCHMARK(BM_PlainSleepBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU used while a sentence of about ten seconds is spoken through the sound adapter.
void BM_SpeakingCpu(benchmark::State& state) {
    const auto durations = Durations();
    const QString sentence =
        QStringLiteral("Ciao, sono io che parlo. Oggi il sole splende sulla città.");
    double spoken = 0;
    for (auto _ : state) {
        platform::SteadyClock clock;
        audio::SdlSoundOut sound({11025, 1});
        speech::Parlatore voice(kFolder, durations, sound, clock);
        const double begin = clock.now();
        voice.SpeakUnits(sentence, speech::FixedParams(150, false, true));
        spoken = clock.now() - begin;
    }
    state.counters["spoken_s"] = spoken;
}
BENCHMARK(BM_SpeakingCpu)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Converting the largest text the talking program loads.
void BM_TextToUnits32k(benchmark::State& state) {
    QString text;
    while (text.size() < 32000)
        text += QStringLiteral("Il gnomo sceglie gli gnocchi, poiché città è già qui! ");
    text.truncate(32000);
    for (auto _ : state) {
        speech::TextToUnits conversion(text, [] { return true; });
        std::size_t n = 0;
        while (auto unit = conversion.next())
            n += unit->size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TextToUnits32k)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
