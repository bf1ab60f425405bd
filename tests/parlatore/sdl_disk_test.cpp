// SPDX-License-Identifier: GPL-3.0-or-later
// The greeting through the real sound adapter, captured by SDL's file-writing driver.
#include "audio/sdl_sound_out.h"
#include "audio/wav_decode.h"
#include "fakes/sdl_capture.h"
#include "platform/clock.h"
#include "platform/wav.h"
#include "speech/durations.h"
#include "speech/engine.h"
#include "speech/units.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = PROGRAM_DIR;
const platform::AudioFormat kFormat{11025, 1};
const QString kGreeting = QStringLiteral("Ciao, sono io che parlo.");

// Speaks the greeting at the start-up speed, where every pause outlasts its recording, and
// returns what the driver wrote.
std::vector<int16_t> CaptureGreeting(const speech::UnitDurations& durations) {
    return fakes::CaptureSdlOutput(kFormat, [&](platform::SoundOut& sound, platform::Clock& clock) {
        speech::Parlatore voice(kFolder, durations, sound, clock);
        voice.SpeakUnits(kGreeting, speech::FixedParams(150, false, true));
    });
}

// How many of the greeting's recordings appear, in order, each at least its first half (a
// virtual machine that stalls the sound thread may cut one short, never reorder them).
int RecordingsFoundInOrder(const std::vector<int16_t>& captured, std::string* missing) {
    auto from = captured.begin();
    int found = 0;
    for (const auto& unit : speech::AllUnits(kGreeting, true)) {
        const auto file = kFolder / "wav" / (unit + ".wav");
        if (!fs::exists(file))
            continue;
        const auto samples = audio::LoadWavAs(file, kFormat);
        if (!samples ||
            std::all_of(samples->begin(), samples->end(), [](int16_t s) { return s == 0; }))
            continue; // a silent recording leaves nothing to find
        // A recording that starts while the one before still sounds has that one's fade-out
        // mixed into its first milliseconds.
        const auto half = samples->begin() + std::ptrdiff_t(samples->size() / 2);
        const auto fade = std::min(
            half, samples->begin() + std::ptrdiff_t(platform::kCutFadeSeconds * kFormat.rate));
        const auto at = std::search(from, captured.end(), fade, half);
        if (at == captured.end()) {
            *missing = unit;
            return found;
        }
        from = at + (half - fade);
        ++found;
    }
    return found;
}

} // namespace

TEST(SdlDiskOutput, GreetingReachesTheSoundCardUnitByUnit) {
    const auto measured = speech::MeasureUnitDurations(kFolder);
    ASSERT_TRUE(measured.ok()) << measured.missingFile;
    int found = 0;
    std::string missing;
    for (int attempt = 0; attempt < 3 && found != 17; ++attempt)
        found = RecordingsFoundInOrder(CaptureGreeting(measured.durations), &missing);
    // Every unit of the greeting but its blanks and punctuation.
    EXPECT_EQ(found, 17) << "unit " << missing << " not found in order";
}
