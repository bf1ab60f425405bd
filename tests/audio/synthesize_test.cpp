// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/synthesize.h"
#include "sound_measures.h"

#include <gtest/gtest.h>

#include <espeak-ng/speak_lib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <span>
#include <string>

namespace fs = std::filesystem;
using audio::kSampleRate;
using audio::StreamItalian;
using audio::SynthesizeItalian;
using namespace espeak_test;
using Clock = std::chrono::steady_clock;

namespace {

const QString kSentence = QStringLiteral("Ciao! Questa è la lettera A, come albero.");

// Where the system's espeak-ng data lies (it has been started with it).
fs::path SystemDataPath() {
    const char* path = nullptr;
    espeak_Info(&path);
    return path ? fs::path(path) : fs::path();
}

TEST(SynthesizeItalian, SpeaksASentenceAudibly) {
    const auto samples = SynthesizeItalian(kSentence, 150);
    ASSERT_TRUE(samples);
    // Seven words at 150 words a minute, with a pause after the greeting.
    EXPECT_GT(samples->size(), std::size_t(1.5 * kSampleRate));
    EXPECT_LT(samples->size(), std::size_t(6 * kSampleRate));
    const auto envelope = Envelope(*samples);
    EXPECT_GT(SoundingFrames(envelope), int(envelope.size() / 3));
    EXPECT_GT(*std::max_element(envelope.begin(), envelope.end()), 0.05);
}

TEST(SynthesizeItalian, FasterSpeechIsShorter) {
    std::size_t previous = 0;
    for (const int speed : {290, 210, 130}) {
        const auto samples = SynthesizeItalian(kSentence, speed);
        ASSERT_TRUE(samples) << speed;
        EXPECT_GT(samples->size(), previous * 1.15) << speed;
        previous = samples->size();
    }
}

TEST(SynthesizeItalian, CancelStopsEarly) {
    const std::atomic<bool> cancel{true};
    const auto full = SynthesizeItalian(kSentence, 150);
    const auto cut = SynthesizeItalian(kSentence, 150, nullptr, &cancel);
    ASSERT_TRUE(full);
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->size(), full->size() / 4);
}

// `sentences` sentences of ten words each.
QString Story(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("La piccola volpe cerca le lettere sotto le foglie del bosco. ");
    return text;
}

TEST(StreamItalian, ALongTextComesInBoundedPieces) {
    const auto one = SynthesizeItalian(Story(1), 290);
    ASSERT_TRUE(one);
    // Three thousand words: ten minutes of speech.
    std::size_t total = 0, largest = 0, empty = 0;
    ASSERT_TRUE(StreamItalian(Story(300), 290, [&](std::span<const int16_t> piece) {
        total += piece.size();
        largest = std::max(largest, piece.size());
        empty += piece.empty();
        return true;
    }));
    EXPECT_LE(largest, audio::kMaxPieceSamples);
    EXPECT_EQ(empty, 0u);
    EXPECT_NEAR(double(total), 300.0 * double(one->size()), 30.0 * double(one->size()));
}

TEST(StreamItalian, StopsWhenTheSinkSaysSoAndSpeaksAsBeforeAfterwards) {
    const auto before = SynthesizeItalian(kSentence, 150);
    ASSERT_TRUE(before);
    // About a megabyte: hours of speech, were it not stopped. A fiftieth of it spoken to the end
    // takes longer than the whole one stopped early, whatever the machine's speed.
    const QString huge = Story(16'000);
    auto start = Clock::now();
    ASSERT_TRUE(StreamItalian(Story(320), 150, [](std::span<const int16_t>) { return true; }));
    const auto fiftieth = Clock::now() - start;
    for (const int stopAt : {1, 20}) {
        int pieces = 0;
        start = Clock::now();
        EXPECT_TRUE(StreamItalian(huge, 150, [&](std::span<const int16_t>) {
            return ++pieces < stopAt;
        })) << stopAt;
        EXPECT_LT(Clock::now() - start, fiftieth) << stopAt;
        EXPECT_EQ(pieces, stopAt); // not one more
        // Nothing of the stopped text comes out with the next one.
        const auto after = SynthesizeItalian(kSentence, 150);
        ASSERT_TRUE(after) << stopAt;
        EXPECT_NEAR(SoundingFrames(Envelope(*after)), SoundingFrames(Envelope(*before)), 10)
            << stopAt;
    }
}

// A data folder is either empty or lacks the Italian dictionary and voice.
class MissingData : public ::testing::TestWithParam<bool> {};

TEST_P(MissingData, GivesNothingAndTheSystemDataWorksAgain) {
    ASSERT_TRUE(SynthesizeItalian(kSentence, 150));
    QTemporaryDir tmp;
    const fs::path dir = tmp.path().toStdString();
    if (GetParam()) {
        for (const auto& entry : fs::directory_iterator(SystemDataPath())) {
            const std::string name = entry.path().filename().string();
            if (name != "it_dict" && name != "lang")
                fs::create_symlink(entry.path(), dir / name);
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(SynthesizeItalian(kSentence, 150, dir.c_str()));
        EXPECT_FALSE(SynthesizeItalian({}, 150, dir.c_str()));
    }
    const auto again = SynthesizeItalian(kSentence, 150);
    ASSERT_TRUE(again);
    EXPECT_GT(again->size(), std::size_t(kSampleRate));
}

INSTANTIATE_TEST_SUITE_P(Folders, MissingData, ::testing::Values(false, true),
                         [](const auto& folder) { return folder.param ? "NoItalian" : "Empty"; });

TEST(SynthesizeItalian, LeavesTheProgramsLocaleAsItWas) {
    // "": the environment's, as a Qt program sets it (C or Italian in the tests).
    for (const char* locale : {"C", ""}) {
        const char* set = std::setlocale(LC_ALL, locale);
        ASSERT_TRUE(set) << locale;
        const std::string before = set;
        QTemporaryDir empty;
        // Another data folder first, so that espeak-ng starts again here.
        EXPECT_FALSE(SynthesizeItalian(kSentence, 150, empty.path().toUtf8().constData()));
        EXPECT_TRUE(SynthesizeItalian(QStringLiteral("Perché è già così?"), 150));
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace
