// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/engine.h"

#include "fakes/recording_sound_out.h"
#include "fakes/virtual_clock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;
using namespace speech;

namespace {

// Recording names in cell order: index k is the file measured into duration cell k, in lower case
// as it lies on disk.
const char* const kUnitFiles[] = {"a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",  "x",  "l",
                                  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "v",  "z",
                                  "ci", "gi", "gl", "gn", "sc", "aa", "ee", "ii", "oo", "uu", "ei"};

class EngineTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path folder{tmp.path().toStdString()};
    // The virtual clock starts at 100 s, so every expected time below is 100 plus the pauses the
    // engine has waited.
    fakes::VirtualClock clock{100.0};
    fakes::RecordingSoundOut sound{clock};
    UnitDurations durations{};

    void SetUp() override {
        fs::create_directories(folder / "wav");
        // Cell k: 1800 * (k + 1) bytes, a pause of (k + 1) / 10 s at speed 150.
        for (int cell = 0; cell < kDurationCells; ++cell)
            Put(std::string(kUnitFiles[cell]) + ".wav", 1800 * (cell + 1));
        // spazio.wav needs no particular size, because the "sp" key always pauses a fixed 0.2 s.
        Put("spazio.wav", 100);
        // The durations come from measuring these files as start-up does, so cell k holds 1800 ×
        // (k + 1) bytes: 1800 for a, 3600 for b, and so on.
        const MeasureResult measured = MeasureUnitDurations(folder);
        ASSERT_TRUE(measured.ok());
        durations = measured.durations;
    }

    void Put(const std::string& name, int bytes) {
        std::ofstream(folder / "wav" / name, std::ios::binary)
            << std::string(std::size_t(bytes), 'x');
    }

    // The unit is turned into its key first, as the engine does, so "o" is looked up as "o " and
    // "spazio" as "sp".
    double Pause(const char* unit, int speed = 150) {
        return PauseSeconds(UnitKey(unit), durations, speed);
    }
};

} // namespace

// FixedParams takes the speed and the patch flag first. With the patch off, every unit's pause is
// waited.
TEST_F(EngineTest, SpeaksEachUnitThenWaitsItsPause) {
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("Ciao, sono"), FixedParams(150, false, true));

    // "," gives no start because punctuation has no recording, yet its unit still costs 0.2 s.
    const std::vector<std::string> started{"ci.wav", "i.wav", "a.wav", "o.wav", "spazio.wav",
                                           "s.wav",  "o.wav", "n.wav", "o.wav"};
    EXPECT_EQ(sound.startedNames(), started);
    // Every start comes when the previous unit's pause is over; "," plays nothing for 0.2 s.
    const char* units[] = {"ci", "i", "a", "o", ",", "spazio", "s", "o", "n", "o"};
    // Example: ci (cell 22) waits 2.3 s and i (cell 8) waits 0.9 s, so i starts at 102.3 and a
    // starts at 103.2.
    double t = 100.0;
    std::vector<double> expectedTimes;
    for (const char* unit : units) {
        if (std::string(unit) != ",")
            expectedTimes.push_back(t);
        t += Pause(unit);
    }
    ASSERT_EQ(sound.events().size(), expectedTimes.size());
    for (std::size_t i = 0; i < expectedTimes.size(); ++i)
        EXPECT_DOUBLE_EQ(sound.events()[i].time, expectedTimes[i]) << i;
    // The clock has also moved on by the last "o"'s 1.4 s, so the final pause is waited before
    // SpeakUnits returns.
    EXPECT_DOUBLE_EQ(clock.now(), t);
    EXPECT_DOUBLE_EQ(Pause("spazio"), 0.2);
    EXPECT_DOUBLE_EQ(Pause("o"), 1.4);
}

// For each unit the order is: the mouth hook, then two pumping points at the unit's start time,
// then the pause. "." gets mouth 4.
TEST_F(EngineTest, HooksRunOncePerUnitBeforeThePause) {
    std::vector<std::string> log;
    EngineParams params = FixedParams(150, false, true);
    params.mouth = [&](int shape) { log.push_back("mouth" + std::to_string(shape)); };
    params.pumpEvents = [&] {
        // to_string gives six decimals, so substr(0, 3) keeps "0.0". The times are a at 0, i after
        // a's 0.1 s, and "." after i's further 0.9 s, at 1.0.
        log.push_back("pump@" + std::to_string(clock.now() - 100.0).substr(0, 3));
    };
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("ai."), params);
    EXPECT_EQ(log, (std::vector<std::string>{"mouth0", "pump@0.0", "pump@0.0", "mouth2", "pump@0.1",
                                             "pump@0.1", "mouth4", "pump@1.0", "pump@1.0"}));
}

// "ciao , !" gives ci i a o spazio , spazio !, which is eight units, six of them with recordings.
// With the patch on, the clock stays at 100 and each unit pumps once instead of twice.
TEST_F(EngineTest, SpeakerPatchDropsThePauseAndOnePumpingPoint) {
    int pumps = 0;
    EngineParams params = FixedParams(150, true, true);
    params.pumpEvents = [&] { ++pumps; };
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("ciao , !"), params);
    EXPECT_EQ(clock.now(), 100.0);
    EXPECT_EQ(pumps, 8);
    EXPECT_EQ(sound.startedNames().size(), 6u);
}

TEST_F(EngineTest, StopTakesEffectAfterTheUnitItCameIn) {
    Parlatore voice(folder, durations, sound, clock);
    EngineParams params = FixedParams(150, false, true);
    int pumps = 0;
    // The stop arrives at the first pumping point of "a". The engine finishes that unit, pause
    // included, and starts no other.
    params.pumpEvents = [&] {
        if (++pumps == 1)
            voice.requestStop();
    };
    voice.SpeakUnits(QStringLiteral("amo"), params);
    EXPECT_EQ(sound.startedNames(), std::vector<std::string>{"a.wav"});
    EXPECT_DOUBLE_EQ(clock.now(), 100.0 + Pause("a")); // the unit's pause is still waited

    // A stop requested while idle does not touch the next text.
    voice.requestStop();
    params.pumpEvents = nullptr;
    voice.SpeakUnits(QStringLiteral("amo"), params);
    // 1 start from the first text plus 3 from "amo" gives 4.
    EXPECT_EQ(sound.startedNames().size(), 4u);
}

TEST_F(EngineTest, SpeedAndPatchAreReadAfreshForEveryUnit) {
    int speed = 150;
    bool patch = false;
    // The fields in order are speed, patch and the third flag as callables, then no mouth hook and
    // no pump hook.
    EngineParams params{[&] { return speed; }, [&] { return patch; }, [] { return true; }, nullptr,
                        nullptr};
    int unit = 0;
    // The mouth hook runs at each unit's start, before its pause is worked out. So speed 290, set
    // at unit 2, already times unit 2, and the patch set at unit 3 drops unit 3's pause.
    params.mouth = [&](int) {
        ++unit;
        if (unit == 2)
            speed = 290; // moved during the second unit: it and the rest go faster
        if (unit == 3)
            patch = true;
    };
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("aaa"), params);
    // 1800 bytes give 0.1 s at 150 and about 0.018 s at 290. Unit 3 adds nothing.
    EXPECT_DOUBLE_EQ(clock.now(), 100.0 + Pause("a", 150) + Pause("a", 290));
}

TEST_F(EngineTest, RecordingRemovedAfterStartUpIsASilenceOfTheMeasuredLength) {
    // The durations were measured before these removals, so the engine still waits each measured
    // pause with nothing started: 1.4 + 0.2 + 1.4 s.
    fs::remove(folder / "wav" / "o.wav");
    fs::remove(folder / "wav" / "spazio.wav");
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("o o"), FixedParams(150, false, true));
    EXPECT_TRUE(sound.events().empty());
    EXPECT_DOUBLE_EQ(clock.now(), 100.0 + 2 * Pause("o") + 0.2);
}

// A voice folder copied from another system may have its folder and names in capitals.
TEST_F(EngineTest, RecordingsAreFoundWhateverTheCaseOfTheirFolderAndNames) {
    // Both the folder and one file switch to capitals after the measuring.
    fs::rename(folder / "wav" / "ci.wav", folder / "wav" / "CI.WAV");
    fs::rename(folder / "wav", folder / "WAV");
    Parlatore voice(folder, durations, sound, clock);
    voice.SpeakUnits(QStringLiteral("ciao"), FixedParams(150, false, true));
    // The started names are the names found on disk, so "CI.WAV" appears as stored.
    EXPECT_EQ(sound.startedNames(),
              (std::vector<std::string>{"CI.WAV", "i.wav", "a.wav", "o.wav"}));
    // PlayUnit plays a single unit and goes through the same lookup.
    voice.PlayUnit("ci", FixedParams(150, false, true));
    EXPECT_EQ(sound.startedNames().back(), "CI.WAV");
}

TEST_F(EngineTest, UnitsThatCannotBeFileNamesAreSilentBlanks) {
    // Files exist that would match ":" and "3". This shows the lookup refuses ":" however a file
    // is named, yet finds "3".
    Put(":.wav", 10); // possible here, never a valid recording name
    Put("3.wav", 10);
    std::vector<int> mouths;
    EngineParams params = FixedParams(150, false, true);
    params.mouth = [&](int shape) { mouths.push_back(shape); };
    Parlatore voice(folder, durations, sound, clock);
    for (const std::string& unit :
         {std::string(":"), std::string("/"), std::string(1, '\0'), std::string("\n"),
          std::string("\xF0\x9F\x98\x80"), std::string("*")}) {
        // Each of these units is a blank: 0.2 s, mouth 4, and nothing started.
        const double before = clock.now();
        voice.PlayUnit(unit, params);
        EXPECT_NEAR(clock.now() - before, 0.2, 1e-9);
    }
    EXPECT_TRUE(sound.events().empty());
    EXPECT_EQ(mouths, std::vector<int>(6, 4));

    voice.PlayUnit("3", params); // a digit with a recording is played, timed as a blank
    EXPECT_EQ(sound.startedNames(), std::vector<std::string>{"3.wav"});
}

// A voice folder from an older build has no digit or accented-letter recordings: those play
// as silence. Where there are some, each plays, found whatever the case of its name.
TEST_F(EngineTest, PassThroughCharactersPlayTheirRecordingWhereThereIsOne) {
    Put("3.wav", 10);
    Put("\xC3\x93.wav", 10); // Ó
    Parlatore voice(folder, durations, sound, clock);
    // At speed 290 a letter would wait far less, but each of these four units waits 0.2 s. "3"
    // starts at 100.0, "ó" at 100.2, and "7" and "á" have no file and stay silent.
    voice.SpeakUnits(QString::fromUtf8("3ó7á"), FixedParams(290, false, true));
    // "ó" finds the upper-case "Ó" file, and the started name is the stored one.
    EXPECT_EQ(sound.startedNames(), (std::vector<std::string>{"3.wav", "\xC3\x93.wav"}));
    ASSERT_EQ(sound.events().size(), 2u);
    EXPECT_DOUBLE_EQ(sound.events()[1].time, 100.2);
    EXPECT_DOUBLE_EQ(clock.now(), 100.8); // 0.2 s each, whatever the speed
}

TEST_F(EngineTest, TextOutsideTheCharacterSetIsSpokenAsSilences) {
    Parlatore voice(folder, durations, sound, clock);
    // Two characters make two silent units of 0.2 s each, 100.4 in all.
    voice.SpeakUnits(QString::fromUtf8("😀日"), FixedParams(150, false, true));
    EXPECT_TRUE(sound.events().empty());
    EXPECT_DOUBLE_EQ(clock.now(), 100.4);
}

TEST_F(EngineTest, ASecondTextFromInsideAPumpIsIgnored) {
    Parlatore voice(folder, durations, sound, clock);
    EngineParams params = FixedParams(150, false, true);
    // The nested call comes while the first text is still speaking and is dropped whole, so no "o"
    // starts.
    params.pumpEvents = [&] {
        voice.SpeakUnits(QStringLiteral("ooo"), FixedParams(150, false, true));
    };
    voice.SpeakUnits(QStringLiteral("a"), params);
    EXPECT_EQ(sound.startedNames(), std::vector<std::string>{"a.wav"});
    EXPECT_FALSE(voice.speaking());
}

TEST_F(EngineTest, AbortEndsTheUnitAtOnceAndSilencesTheEngine) {
    Parlatore voice(folder, durations, sound, clock);
    EngineParams params = FixedParams(150, false, true);
    int pumps = 0;
    params.pumpEvents = [&] {
        if (++pumps == 4) // the second pumping point of the second unit
            voice.abort();
    };
    voice.SpeakUnits(QStringLiteral("amo"), params);
    // m.wav had already started, but abort cuts its pause, so the clock holds only a's 0.1 s.
    EXPECT_EQ(sound.startedNames(), (std::vector<std::string>{"a.wav", "m.wav"}));
    EXPECT_DOUBLE_EQ(clock.now(), 100.0 + Pause("a"));

    // After abort, the same Parlatore plays nothing more and the count stays at 2.
    voice.SpeakUnits(QStringLiteral("amo"), FixedParams(150, false, true));
    EXPECT_EQ(sound.startedNames().size(), 2u);
}
