// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/render_sound_out.h"
#include "audio/sdl_sound_out.h"
#include "audio/wav_decode.h"
#include "fakes/sdl_capture.h"
#include "fakes/virtual_clock.h"
#include "platform/wav.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;
using platform::AudioFormat;

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// A PCM WAV of any sample width, with the raw sample bytes given.
std::string RawWav(int rate, int channels, int bits, const std::string& data) {
    std::string out = "RIFF";
    PutLe(out, uint32_t(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, uint32_t(channels), 2);
    PutLe(out, uint32_t(rate), 4);
    PutLe(out, uint32_t(uint64_t(rate) * uint64_t(channels) * uint64_t(bits) / 8), 4);
    PutLe(out, uint32_t(channels * bits / 8), 2);
    PutLe(out, uint32_t(bits), 2);
    out += "data";
    PutLe(out, uint32_t(data.size()), 4);
    return out + data;
}

// Conversions go through floating point, so allow one step of rounding.
void ExpectSamplesNear(const std::optional<std::vector<int16_t>>& got,
                       const std::vector<int16_t>& want) {
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR((*got)[i], want[i], 1) << "sample " << i;
}

class AudioTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path dir{tmp.path().toStdString()};

    fs::path Save(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

} // namespace

TEST_F(AudioTest, DecodesEightAndSixteenBitMonoAndStereo) {
    const AudioFormat mono{8000, 1};
    // 8-bit is unsigned: 0x80 is silence, 0xC0 half way up, 0x40 half way down.
    const auto eight = audio::LoadWavAs(Save("8.wav", RawWav(8000, 1, 8, "\x80\xC0\x40")), mono);
    ExpectSamplesNear(eight, {0, 16384, -16384});

    std::string stereoData;
    PutLe(stereoData, 1000, 2), PutLe(stereoData, 3000, 2);
    PutLe(stereoData, uint16_t(-2000), 2), PutLe(stereoData, uint16_t(-4000), 2);
    const auto stereo = audio::LoadWavAs(Save("s.wav", RawWav(8000, 2, 16, stereoData)), mono);
    ExpectSamplesNear(stereo, {2000, -3000}); // the two channels averaged

    const auto probed = platform::ProbeWavFormat(dir / "s.wav");
    ASSERT_TRUE(probed);
    EXPECT_EQ(*probed, (AudioFormat{8000, 2}));
}

TEST_F(AudioTest, OtherRatesAreConvertedToTheOutputRate) {
    const std::vector<int16_t> second(11025, 1000);
    const auto path = Save("r.wav", platform::EncodeWav(second, {11025, 1}));
    const auto converted = audio::LoadWavAs(path, {22050, 2});
    ASSERT_TRUE(converted);
    EXPECT_NEAR(double(converted->size()), 2.0 * 22050, 2.0 * 64);
}

TEST_F(AudioTest, EncodedWavReadsBackSampleForSample) {
    const std::vector<int16_t> samples{0, 1, -1, 32767, -32768, 1234};
    const std::string bytes = platform::EncodeWav(samples, {11025, 1});
    EXPECT_EQ(bytes.size(), 44u + 2 * samples.size());
    EXPECT_EQ(audio::LoadWavAs(Save("e.wav", bytes), {11025, 1}), samples);
}

TEST_F(AudioTest, BrokenOrMissingRecordingsAreNothing) {
    const std::string good = RawWav(8000, 1, 16, std::string(20, '\1'));
    const std::string cases[] = {
        "",
        "garbage that is not a wave file at all",
        good.substr(0, 30),                        // cut inside the header
        RawWav(8000, 1, 12, std::string(9, '\0')), // a sample width nobody plays
        RawWav(0, 1, 16, std::string(8, '\0')),
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(audio::LoadWavAs(Save(std::to_string(n++) + ".wav", bytes), {8000, 1}));
    }
    EXPECT_FALSE(audio::LoadWavAs(dir / "missing.wav", {8000, 1}));
    EXPECT_FALSE(audio::LoadWavAs(dir, {8000, 1}));
}

// Headers that lie about what follows are held to the file, or refused.
TEST_F(AudioTest, HeadersThatLieAreHeldToTheFile) {
    const std::string samples(20, '\1'); // ten 16-bit samples
    // A data chunk that claims 4 GiB: only what is there is decoded.
    std::string huge = RawWav(8000, 1, 16, samples);
    huge.replace(40, 4, std::string("\xff\xff\xff\xff", 4));
    const auto cut = audio::LoadWavAs(Save("huge.wav", huge), {8000, 1});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 10u);
    // A header with no samples is an empty recording.
    const auto empty = audio::LoadWavAs(Save("empty.wav", RawWav(8000, 1, 16, "")), {8000, 1});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // Rates and channel counts no recording has.
    for (const auto& [rate, channels] :
         {std::pair{0x7FFFFFFF, 1}, std::pair{999, 1}, std::pair{8000, 0}, std::pair{8000, 9}}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels));
        const auto path = Save("odd.wav", RawWav(rate, channels, 16, samples));
        EXPECT_FALSE(audio::LoadWavAs(path, {8000, 1}));
        EXPECT_FALSE(platform::ProbeWavFormat(path));
    }
    EXPECT_EQ(platform::ProbeWavFormat(Save("ok.wav", RawWav(22050, 2, 16, samples))),
              (AudioFormat{22050, 2}));
}

TEST(Splice, FadesWhatWasCutOverWhatFollows) {
    using V = std::vector<int16_t>;
    // A fade of 3 samples, along a raised cosine: 0.854, 0.5, 0.146.
    const AudioFormat mono{200, 1};
    struct Case {
        const char* what;
        V rest, next, expected;
        AudioFormat format;
    } cases[] = {
        {"nothing was sounding", {}, {7, 8}, {7, 8}, mono},
        {"a cut", V(9, 600), V(5, 10), {522, 310, 98, 10, 10}, mono},
        {"a stop", V(9, 600), {}, {512, 300, 88}, mono},
        {"a rest shorter than the fade", {600, 600}, {1}, {513, 300}, mono},
        {"no wrap-around", V(9, -30000), V(1, -30000), {-32768, -15000, -4393}, mono},
        {"stereo fades by frames", {600, -600, 600, -600}, {}, {512, -512, 300, -300}, {200, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::Splice(c.rest, c.next, c.format), c.expected);
    }
}

TEST_F(AudioTest, RenderCutsEachRecordingAtTheNextStartFadingItOut) {
    const AudioFormat f{1000, 1};
    const auto a = Save("a.wav", platform::EncodeWav(std::vector<int16_t>(500, 600), f));
    const auto b = Save("b.wav", platform::EncodeWav(std::vector<int16_t>(300, 2000), f));
    std::vector<int16_t> samples;
    audio::RenderSoundOut out(
        f, [&](std::span<const int16_t> s) { samples.insert(samples.end(), s.begin(), s.end()); });
    auto wait = [&](double s) { out.sleepUntil(out.now() + s); };
    out.start(a); // 0.0: cut by b at 0.2
    wait(0.2);
    out.start(b); // 0.2 to 0.5, whole
    wait(0.4);
    out.start(dir / "missing.wav"); // 0.6: a start that plays nothing still cuts
    out.start(a);                   // 0.6: cut by stop at 0.7
    wait(0.1);
    out.stop();
    wait(0.1);
    out.start(b); // 0.8: rings on past the end asked for
    out.finish(0.9);
    ASSERT_EQ(samples.size(), 1100u);
    auto slice = [&](std::size_t from, std::size_t to) {
        return std::vector<int16_t>(samples.begin() + std::ptrdiff_t(from),
                                    samples.begin() + std::ptrdiff_t(to));
    };
    auto count = [&](std::size_t from, std::size_t to, int16_t v) {
        return std::count(samples.begin() + std::ptrdiff_t(from),
                          samples.begin() + std::ptrdiff_t(to), v);
    };
    // Each cut is the splice of what was left over what starts.
    const auto fade = std::size_t(std::lround(platform::kCutFadeSeconds * f.rate));
    using V = std::vector<int16_t>;
    EXPECT_EQ(count(0, 200, 600), 200);
    EXPECT_EQ(slice(200, 200 + fade), platform::Splice(V(fade, 600), V(fade, 2000), f));
    EXPECT_EQ(count(200 + fade, 500, 2000), std::ptrdiff_t(300 - fade));
    EXPECT_EQ(count(500, 600, 0), 100);
    EXPECT_EQ(count(600, 700, 600), 100);
    EXPECT_EQ(slice(700, 700 + fade), platform::Splice(V(fade, 600), {}, f));
    EXPECT_EQ(count(700 + fade, 800, 0), std::ptrdiff_t(100 - fade));
    EXPECT_EQ(count(800, 1100, 2000), 300);
}

// Only the recording now playing is held: what comes before its start is handed over at once.
TEST_F(AudioTest, RenderHandsOverWhatNoLongerChanges) {
    const AudioFormat f{1000, 1};
    const auto a = Save("a.wav", platform::EncodeWav(std::vector<int16_t>(500, 600), f));
    std::size_t handed = 0;
    audio::RenderSoundOut out(f, [&](std::span<const int16_t> s) { handed += s.size(); });
    out.start(a);
    out.sleepUntil(0.2);
    EXPECT_EQ(handed, 0u) << "a is still playing";
    out.start(a);
    EXPECT_EQ(handed, 200u);
    out.sleepUntil(3600);
    out.stop();
    EXPECT_EQ(handed, 3'600'000u) << "an hour, of which 0.5 s sound";
    out.finish(3601);
    EXPECT_EQ(handed, 3'601'000u);
}

// The real output cuts the same way: a loud recording cut by silence fades out, without the
// jump of a recording stopped mid-wave.
TEST_F(AudioTest, SdlOutputFadesOutWhatTheNextRecordingCuts) {
    const AudioFormat f{11025, 1};
    std::vector<int16_t> loud(11025, 12000);
    for (int i = 0; i < 200; ++i)
        loud[std::size_t(i)] = int16_t(60 * i); // its own start is no click
    const auto a = Save("loud.wav", platform::EncodeWav(loud, f));
    const auto b = Save("quiet.wav", platform::EncodeWav(std::vector<int16_t>(220, 0), f));
    const auto captured =
        fakes::CaptureSdlOutput(f, [&](platform::SoundOut& out, platform::Clock&) {
            out.start(a);
            out.start(b);
        });
    int largestStep = 0, loudest = 0;
    for (std::size_t i = 1; i < captured.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(captured[i] - captured[i - 1]));
        loudest = std::max(loudest, int(captured[i]));
    }
    EXPECT_GT(loudest, 0) << "the fade-out was not heard";
    EXPECT_LT(largestStep, 1000);
}

TEST(SdlSoundOut, WithoutASoundDeviceEverythingIsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::SdlSoundOut out({11025, 1});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(out.silent());
    EXPECT_FALSE(out.deviceError().empty());
    out.start("/no/such/file.wav");
    out.stop();
    fakes::VirtualClock clock;
    out.waitUntilQuiet(clock);
    EXPECT_EQ(clock.now(), 0.0);
}
