// The greeting through the real sound adapter, captured by SDL's file-writing driver.
#include "platform/clock.h"
#include "platform/sdl_sound_out.h"
#include "platform/wav.h"
#include "speech/durations.h"
#include "speech/engine.h"
#include "speech/units.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = PROGRAM_DIR;
const platform::AudioFormat kFormat{11025, 1};
const QString kGreeting = QStringLiteral("Ciao, sono io che parlo.");

// Speaks the greeting at the start-up speed, where every pause outlasts its recording, and
// returns what the driver wrote.
std::vector<int16_t> CaptureGreeting(const speech::UnitDurations& durations) {
    QTemporaryDir tmp;
    const std::string capture = tmp.path().toStdString() + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    {
        platform::SteadyClock clock;
        platform::SdlSoundOut sound(kFormat);
        EXPECT_FALSE(sound.silent()) << sound.deviceError();
        speech::Parlatore voice(kFolder, durations, sound, clock);
        voice.SpeakUnits(kGreeting, speech::FixedParams(150, false, true));
        sound.waitUntilQuiet(clock);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(capture, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> captured(raw.size() / 2);
    std::memcpy(captured.data(), raw.data(), captured.size() * 2);
    return captured;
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
        const auto samples = platform::LoadWavAs(file, kFormat);
        if (!samples ||
            std::all_of(samples->begin(), samples->end(), [](int16_t s) { return s == 0; }))
            continue; // a silent recording leaves nothing to find
        const auto half = samples->begin() + std::ptrdiff_t(samples->size() / 2);
        const auto at = std::search(from, captured.end(), samples->begin(), half);
        if (at == captured.end()) {
            *missing = unit;
            return found;
        }
        from = at + (half - samples->begin());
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
