/*
 * Tests espeak::SynthesizeItalian against the real espeak-ng. A sentence must come out audible and
 * of plausible length, faster speech must come out shorter, and a set cancel flag must cut output
 * short. Data folders lacking Italian must give nothing, and system data must still work after
 * them. The program's locale must be left as it was. Loudness is judged by the 10 ms RMS envelopes
 * of sound_measures.h.
 */
#include "espeak/synthesize.h"
#include "sound_measures.h"

#include <gtest/gtest.h>

#include <espeak-ng/speak_lib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using espeak::kSampleRate;
using espeak::SynthesizeItalian;
using namespace espeak_test;

namespace {

const QString kSentence = QStringLiteral("Ciao! Questa è la lettera A, come albero.");

// Where the system's espeak-ng data lies (it has been started with it).
fs::path SystemDataPath() {
    const char* path = nullptr;
    // espeak_Info reports the data folder of the running espeak-ng; when it reports none, path
    // stays null and the result is an empty path.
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
    // At least a third of the 10 ms frames are above -40 dBFS, and the loudest frame is above 0.05
    // of full scale (about -26 dBFS).
    EXPECT_GT(SoundingFrames(envelope), int(envelope.size() / 3));
    EXPECT_GT(*std::max_element(envelope.begin(), envelope.end()), 0.05);
}

TEST(SynthesizeItalian, FasterSpeechIsShorter) {
    std::size_t previous = 0;
    // Speeds run fastest first, so each must be over 15% longer than the one before: 40000 samples
    // at 290 requires more than 46000 at 210; the first needs only to be nonempty.
    for (const int speed : {290, 210, 130}) {
        const auto samples = SynthesizeItalian(kSentence, speed);
        ASSERT_TRUE(samples) << speed;
        EXPECT_GT(samples->size(), previous * 1.15) << speed;
        previous = samples->size();
    }
}

TEST(SynthesizeItalian, CancelStopsEarly) {
    // Already set before the call: the result must still be a value, not a failure, but under a
    // quarter of the full length.
    const std::atomic<bool> cancel{true};
    const auto full = SynthesizeItalian(kSentence, 150);
    const auto cut = SynthesizeItalian(kSentence, 150, nullptr, &cancel);
    ASSERT_TRUE(full);
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->size(), full->size() / 4);
}

// A data folder is either empty or lacks the Italian dictionary and voice.
class MissingData : public ::testing::TestWithParam<bool> {};

TEST_P(MissingData, GivesNothingAndTheSystemDataWorksAgain) {
    ASSERT_TRUE(SynthesizeItalian(kSentence, 150));
    QTemporaryDir tmp;
    const fs::path dir = tmp.path().toStdString();
    // True links everything of the system data except it_dict and lang; false leaves the folder
    // empty.
    if (GetParam()) {
        for (const auto& entry : fs::directory_iterator(SystemDataPath())) {
            const std::string name = entry.path().filename().string();
            if (name != "it_dict" && name != "lang")
                fs::create_symlink(entry.path(), dir / name);
        }
    }
    // Twice, so a failed start must not change how the next call with the same folder ends; empty
    // text fails there too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(SynthesizeItalian(kSentence, 150, dir.c_str()));
        EXPECT_FALSE(SynthesizeItalian({}, 150, dir.c_str()));
    }
    // With no folder given, the system data must speak again: more than a second of samples.
    const auto again = SynthesizeItalian(kSentence, 150);
    ASSERT_TRUE(again);
    EXPECT_GT(again->size(), std::size_t(kSampleRate));
}

INSTANTIATE_TEST_SUITE_P(Folders, MissingData, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NoItalian" : "Empty"; });

TEST(SynthesizeItalian, LeavesTheProgramsLocaleAsItWas) {
    // "": the environment's, as a Qt program sets it (C or Italian in the tests).
    for (const char* locale : {"C", ""}) {
        const char* set = std::setlocale(LC_ALL, locale);
        ASSERT_TRUE(set) << locale;
        const std::string before = set;
        QTemporaryDir empty;
        // Another data folder first, so that espeak-ng starts again here.
        EXPECT_FALSE(SynthesizeItalian(kSentence, 150, empty.path().toUtf8().constData()));
        // Accented text after espeak-ng starts again; the locale is then compared with the one set
        // above.
        EXPECT_TRUE(SynthesizeItalian(QStringLiteral("Perché è già così?"), 150));
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
    // Leaves the test program in the C locale whatever the environment's was.
    std::setlocale(LC_ALL, "C");
}

} // namespace
