// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/espeak_voice.h"
#include "audio/synthesize.h"
#include "sound_measures.h"

#include "fakes/sdl_capture.h"

#include <gtest/gtest.h>

#include <espeak-ng/speak_lib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using audio::EspeakVoice;
using audio::kSampleRate;
using namespace espeak_test;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The voice's output through SDL's file-writing driver, which takes samples in real time as a
// sound card would.
class SpokenToFile : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string file = tmp.path().toStdString() + "/capture.raw";

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    double SecondsPlayed() const {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        return error ? 0.0 : double(bytes) / 2 / kSampleRate;
    }
    // Bounded: the driver plays in real time.
    void WaitUntilPlayed(double seconds) const {
        const auto start = Clock::now();
        while (SecondsPlayed() < seconds && SecondsSince(start) < seconds + 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<int16_t> Captured() const { return fakes::ReadCapture(file); }
    // Until `frames` of 10 ms have sounded: the device plays silence before the first text.
    void WaitUntilSounding(int frames) const {
        const auto start = Clock::now();
        while (SoundingFrames(Envelope(Captured())) < frames && SecondsSince(start) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST_F(SpokenToFile, TextsGivenWhileSpeakingFollowInOrder) {
    const QString first = QStringLiteral("Questa è la lettera A, come albero.");
    const QString second = QStringLiteral("Bravo!");
    const auto a = audio::SynthesizeItalian(first, 150);
    const auto b = audio::SynthesizeItalian(second, 150);
    ASSERT_TRUE(a && b);
    std::vector<int16_t> inOrder = *a, reversed = *b;
    inOrder.insert(inOrder.end(), b->begin(), b->end());
    reversed.insert(reversed.end(), a->begin(), a->end());

    {
        EspeakVoice voice;
        ASSERT_FALSE(voice.quiet());
        for (const QString& text : {first, second}) {
            // The sentence lasts seconds; speak must not wait for it.
            const auto start = Clock::now();
            EXPECT_TRUE(voice.speak(text));
            EXPECT_LT(SecondsSince(start), 0.5);
        }
        WaitUntilPlayed(double(inOrder.size()) / kSampleRate + 0.5);
    }

    const auto heard = FromFirstSound(Envelope(Captured()));
    const auto wanted = Envelope(inOrder);
    // Both whole: the second text neither cut the first nor went missing.
    EXPECT_NEAR(SoundingFrames(heard), SoundingFrames(wanted), SoundingFrames(wanted) / 10);
    const double likeInOrder = Correlation(heard, FromFirstSound(wanted));
    EXPECT_GT(likeInOrder, 0.9);
    EXPECT_GT(likeInOrder, Correlation(heard, FromFirstSound(Envelope(reversed))) + 0.1);
}

TEST_F(SpokenToFile, ALongTextIsQueuedAFewSecondsAheadAndPlayedWhole) {
    // Buffers of 512 samples a millisecond apart: eleven times faster than a sound card.
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("La piccola volpe cerca le lettere sotto le foglie del bosco. ");
    const auto whole = audio::SynthesizeItalian(text, EspeakVoice::kDefaultSpeed);
    ASSERT_TRUE(whole);
    const double seconds = double(whole->size()) / kSampleRate;

    EspeakVoice voice;
    ASSERT_FALSE(voice.quiet());
    ASSERT_TRUE(voice.speak(text));
    double most = 0;
    const auto start = Clock::now();
    while (SecondsPlayed() < seconds / 2 && SecondsSince(start) < seconds) {
        most = std::max(most, voice.queuedSeconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    voice.finish(std::chrono::seconds(30));

    EXPECT_LE(most, EspeakVoice::kMaxQueuedSeconds + double(audio::kMaxPieceSamples) / kSampleRate);
    // Ahead of the device, which never runs dry.
    EXPECT_GT(most, EspeakVoice::kMaxQueuedSeconds / 2);
    // finish waited for all of it.
    const auto heard = FromFirstSound(Envelope(Captured()));
    const auto wanted = FromFirstSound(Envelope(*whole));
    EXPECT_NEAR(SoundingFrames(heard), SoundingFrames(wanted), SoundingFrames(wanted) / 20);
    EXPECT_GT(Correlation(heard, wanted), 0.9);
}

TEST_F(SpokenToFile, StopsPromptlyInTheMiddleOfASentence) {
    auto voice = std::make_unique<EspeakVoice>();
    ASSERT_FALSE(voice->quiet());
    ASSERT_TRUE(voice->speak(QStringLiteral(
        "C'era una volta, in un bosco lontano lontano, una piccola volpe che cercava le lettere "
        "dell'alfabeto sotto le foglie, una dopo l'altra.")));
    ASSERT_TRUE(voice->speak(QStringLiteral("E poi tornò a casa.")));
    WaitUntilPlayed(1.0);
    const auto start = Clock::now();
    voice.reset();
    EXPECT_LT(SecondsSince(start), 0.5);
    // What was still queued was dropped, not played out.
    EXPECT_LT(SecondsPlayed(), 3.0);
}

// What is heard when `later` comes while `first` and `waiting` are still pending, `how` it is
// given: an interruption comes once a second of `first` has been played.
TEST_F(SpokenToFile, AnInterruptionStopsTheTextAtOnceAndAReplacementOnlyWhatWaits) {
    // Buffers of 512 samples two milliseconds apart: eleven times faster than a sound card.
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    const QString first = QStringLiteral(
        "C'era una volta, in un bosco lontano lontano, una piccola volpe che cercava le lettere.");
    const QString waiting = QStringLiteral("E poi tornò a casa, stanca ma contenta.");
    const QString later = QStringLiteral("Bravo!");
    const auto a = audio::SynthesizeItalian(first, EspeakVoice::kDefaultSpeed);
    const auto c = audio::SynthesizeItalian(later, EspeakVoice::kDefaultSpeed);
    ASSERT_TRUE(a && c);
    const int firstFrames = SoundingFrames(Envelope(*a));
    const int laterFrames = SoundingFrames(Envelope(*c));

    {
        SCOPED_TRACE("interrupt");
        EspeakVoice voice;
        ASSERT_FALSE(voice.quiet());
        EXPECT_FALSE(voice.pending());
        ASSERT_TRUE(voice.speak(first));
        ASSERT_TRUE(voice.speak(waiting));
        WaitUntilSounding(100);
        EXPECT_TRUE(voice.pending());
        ASSERT_TRUE(voice.speak(later, platform::SpeakMode::Interrupt));
        voice.finish(std::chrono::seconds(30));
        EXPECT_FALSE(voice.pending());
        // A second of the first text, at most what the device had queued ahead, and all of the
        // interrupting one; nothing of the text that waited.
        const int heard = SoundingFrames(Envelope(Captured()));
        EXPECT_LT(heard, 100 + int(EspeakVoice::kMaxQueuedSeconds * 100) / 2 + laterFrames);
        EXPECT_LT(heard, firstFrames);
        EXPECT_GT(heard, laterFrames);
    }
    std::filesystem::remove(file);
    {
        SCOPED_TRACE("replace what waits");
        EspeakVoice voice;
        ASSERT_TRUE(voice.speak(first));
        ASSERT_TRUE(voice.speak(waiting));
        // Until then the first text waits too.
        WaitUntilSounding(1);
        ASSERT_TRUE(voice.speak(later, platform::SpeakMode::ReplaceWaiting));
        voice.finish(std::chrono::seconds(30));
        // The first whole and the replacement: as long as both, far from all three. (At this
        // speed the device may run dry between pieces, so the shape is not compared.)
        EXPECT_NEAR(SoundingFrames(Envelope(Captured())), firstFrames + laterFrames,
                    (firstFrames + laterFrames) / 10);
    }
}

TEST_F(SpokenToFile, RefusesTextsUntilTheVoiceDataIsThere) {
    QTemporaryDir data;
    EspeakVoice voice(data.path().toUtf8().constData());
    ASSERT_FALSE(voice.quiet());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = Clock::now();
        EXPECT_FALSE(voice.speak(QStringLiteral("Ciao!"))) << attempt;
        EXPECT_LT(SecondsSince(start), 0.5);
    }
    // The data arrives (a package installed meanwhile): the next text is spoken.
    ASSERT_TRUE(audio::SynthesizeItalian({}, 150));
    const char* system = nullptr;
    espeak_Info(&system);
    ASSERT_TRUE(system);
    for (const auto& entry : std::filesystem::directory_iterator(system))
        std::filesystem::create_symlink(entry.path(),
                                        std::filesystem::path(data.path().toStdString()) /
                                            entry.path().filename());
    EXPECT_TRUE(voice.speak(QStringLiteral("Ciao!")));
}

TEST(EspeakVoice, WithoutASoundDeviceIsQuietAndSaysYes) {
    setenv("SDL_AUDIODRIVER", "nessun-driver", 1);
    QTemporaryDir empty;
    {
        // The empty data folder shows that nothing is synthesised.
        EspeakVoice voice(empty.path().toUtf8().constData());
        EXPECT_TRUE(voice.quiet());
        EXPECT_TRUE(voice.speak(QStringLiteral("Ciao!")));
    }
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
