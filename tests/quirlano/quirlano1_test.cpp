// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/quirlano1.h"

#include "fakes/game_folder.h"
#include "fakes/machine_test.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"
#include "speech/durations.h"
#include "speech/engine.h"
#include "speech/units.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// Checks GameVoice::GameSpeak, which says a text either through the system voice or through the
// parlatore, which plays recorded unit files on the fake sound and advances the fake clock. SetUp
// fills a fake game folder, measures the units' recordings, and builds the parlatore before the
// GameVoice that is handed *parlatore together with the shared QUIRLANO1 data. Before each text,
// GameSpeak reads the settings file and the letter table again. The tests therefore change files
// with Store between calls and watch data.settings, data.letters, the fake voice's records, the
// started sounds and the clock. Expected recomputes from the measured durations the time the
// parlatore should take for a text.
class GameSpeakTest : public fakes::MachineTest {
protected:
    QUIRLANO1 data;
    std::optional<speech::Parlatore> parlatore;
    // Both are optional so they can be built in SetUp once the folder exists. The reproach test
    // rebuilds game for each case.
    std::optional<GameVoice> game;

    void SetUp() override {
        fakes::FillGameFolder(fake, PROGRAM_DIR);
        const auto measured = speech::MeasureUnitDurations(folder);
        // Without measured durations the parlatore cannot time its units, so SetUp stops here.
        ASSERT_TRUE(measured.ok());
        parlatore.emplace(folder, measured.durations, sound, clock);
        game.emplace(data, GameMachine{folder, dialogs, voice}, *parlatore);
    }
    void Store(const std::string& name, const std::string& bytes) { fake.Store(name, bytes); }
    Spoken Say(QString text) { return game->GameSpeak(text); }
    // The time the parlatore took for `text` at `speed`, from the recordings' sizes.
    double Expected(const QString& text, int speed, bool romagna = true) {
        // The durations are measured again and the pause of each unit of the text is summed. For
        // "pepe" with romagna the played units are p, ei, p, ei.
        speech::UnitDurations durations = speech::MeasureUnitDurations(folder).durations;
        double total = 0;
        for (const std::string& unit : speech::AllUnits(text, romagna))
            total += speech::PauseSeconds(speech::UnitKey(unit), durations, speed);
        return total;
    }
};

} // namespace

TEST_F(GameSpeakTest, LowerCasesTheCallersTextWithEitherVoice) {
    for (bool systemVoice : {true, false}) {
        data.systemVoice = systemVoice;
        QString text = QStringLiteral("CIAO Bambino");
        // GameSpeak takes the caller's QString and lower-cases it in place, whichever voice is
        // used.
        EXPECT_EQ(game->GameSpeak(text), Spoken::Done);
        EXPECT_EQ(text, "ciao bambino");
    }
    // Only the system-voice round reaches the fake voice. The parlatore round starts with the
    // sound file of the first unit.
    EXPECT_EQ(voice.spoken, QStringList{"ciao bambino"});
    EXPECT_EQ(sound.startedNames().front(), "ci.wav");
}

TEST_F(GameSpeakTest, TheSystemVoiceGetsTheTextAndReturnsAtOnce) {
    Say(QStringLiteral("Bravo!"));
    EXPECT_EQ(voice.spoken, QStringList{"bravo!"});
    EXPECT_TRUE(sound.events().empty());
    // The system voice does not wait, so the clock has not moved.
    EXPECT_EQ(clock.now(), 0.0);
}

TEST_F(GameSpeakTest, AFailingSystemVoiceSaysSoAtEveryTextAndTheGameGoesOn) {
    voice.fails = true;
    Say(QStringLiteral("uno"));
    Say(QStringLiteral("due"));
    EXPECT_EQ(dialogs.messages, (QStringList{kVoiceBusy, kVoiceBusy}));
    EXPECT_EQ(kVoiceBusy, "Ciao, sono il 'parlatore' la mia voce e' gia' usata da qualcun'altro'");
    // A success right after failures is spoken normally, and no third message appears.
    voice.fails = false; // not remembered
    Say(QStringLiteral("tre"));
    EXPECT_EQ(voice.spoken, QStringList{"tre"});
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(GameSpeakTest, ANewGroupStopsTheSystemVoiceAndOtherTextsWait) {
    using platform::SpeakMode;
    for (const auto& [cue, mode] : {std::pair{Cue::Follows(), SpeakMode::Wait},
                                    std::pair{Cue::NewGroup(), SpeakMode::Interrupt},
                                    std::pair{Cue::Reproach("A"), SpeakMode::Wait}}) {
        QString text = QStringLiteral("Testo");
        game->GameSpeak(text, cue);
        // Only a new group interrupts what the system voice is saying. Follows and Reproach wait
        // their turn.
        EXPECT_EQ(voice.modes.back(), mode) << int(cue.kind);
    }
    EXPECT_EQ(voice.spoken.size(), 3);
}

// A sequence of texts for one voice, pending or not before each.
TEST_F(GameSpeakTest, AReproachIsNotRepeatedWhileTheLastOneForTheSameLetterIsPending) {
    struct Said {
        Cue cue;
        bool pendingBefore;
        bool spoken;
    };
    struct Case {
        const char* name;
        std::vector<Said> texts;
    } const cases[] = {
        {"again while pending",
         {{Cue::Reproach("A"), false, true}, {Cue::Reproach("A"), true, false}}},
        {"again once heard",
         {{Cue::Reproach("A"), false, true}, {Cue::Reproach("A"), false, true}}},
        {"another letter", {{Cue::Reproach("A"), false, true}, {Cue::Reproach("B"), true, true}}},
        {"behind a name",
         {{Cue::NewGroup(), false, true},
          {Cue::Reproach("A"), true, true},
          {Cue::Reproach("A"), true, false},
          {Cue::Reproach("A"), true, false}}},
        {"after the next group",
         {{Cue::Reproach("A"), false, true},
          {Cue::NewGroup(), true, true},
          {Cue::Reproach("A"), true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh GameVoice per case, so the reproach remembered in one case does not hide a
        // reproach in the next.
        game.emplace(data, GameMachine{folder, dialogs, voice}, *parlatore);
        for (const Said& said : c.texts) {
            voice.spoken.clear();
            // The fake voice reports as still pending whatever this flag says. This decides
            // whether the previous reproach counts as heard.
            voice.stillPending = said.pendingBefore;
            QString text = QStringLiteral("sbagliato");
            EXPECT_EQ(game->GameSpeak(text, said.cue), Spoken::Done);
            EXPECT_EQ(voice.spoken.size(), said.spoken ? 1 : 0);
        }
    }
}

TEST_F(GameSpeakTest, TheParlatoreSaysEveryReproach) {
    data.systemVoice = false;
    // Every text reports as pending, yet the parlatore plays each reproach.
    voice.stillPending = true;
    for (int i = 0; i < 2; ++i) {
        sound.clear();
        QString text = QStringLiteral("no");
        game->GameSpeak(text, Cue::Reproach("A"));
        EXPECT_FALSE(sound.startedNames().empty()) << i;
    }
}

TEST_F(GameSpeakTest, TheParlatoreTakesItsOptionsFromTheSettingsReadBeforeEachText) {
    data.systemVoice = false;
    struct Case {
        const char* file; // nullptr: no settings file
        int speed;
        bool patch, romagna;
    } cases[] = {
        {nullptr, 150, false, true},
        {"VelocitaSuono= 290 \r\nEdiRomagna= 0 \r\n", 290, false, false},
        {"VelocitaSuono= 999\r\nEdiRomagna= 1\r\n", 290, false, false}, // only -1 is on
        {"VelocitaSuono= 10\r\n", 130, false, true},
        {"PatchSpeaker=-1\r\n", 150, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Removed first so that a case without a file does not see the previous case's file.
        fs::remove(folder / "vOCIMBOX.INI");
        data.settings = {}; // a key the file lacks keeps the value it had
        if (c.file)
            Store("vOCIMBOX.INI", c.file);
        sound.clear();
        const double before = clock.now();
        Say(QStringLiteral("pepe"));
        const std::string e = c.romagna ? "ei.wav" : "e.wav";
        EXPECT_EQ(sound.startedNames(), (std::vector<std::string>{"p.wav", e, "p.wav", e}));
        // The fake clock advances by exactly the summed pauses, so the tolerance only absorbs
        // floating-point sums.
        EXPECT_NEAR(clock.now() - before, c.patch ? 0.0 : Expected("pepe", c.speed, c.romagna),
                    1e-9);
    }
}

TEST_F(GameSpeakTest, TheSpeedGoesToTheSystemVoiceWheneverTheFileHoldsOne) {
    Say(QStringLiteral("a")); // no file
    Store("vOCIMBOX.INI", "EdiRomagna= 0 \r\n");
    Say(QStringLiteral("b")); // no speed in it
    Store("vOCIMBOX.INI", "VelocitaSuono= 222 \r\n");
    Say(QStringLiteral("c"));
    data.systemVoice = false; // read with the parlatore too
    Say(QStringLiteral("d"));
    // Only texts "c" and "d" find a speed in the file. The speed reaches the fake voice even while
    // the parlatore speaks.
    EXPECT_EQ(voice.speeds, (std::vector<int>{222, 222}));
}

TEST_F(GameSpeakTest, TheLetterTableIsReadAgainBeforeEveryText) {
    Say(QStringLiteral("a"));
    EXPECT_EQ(data.letters.Figura[LetterRow(1)], "Albero");
    // The new line replaces A's picture word, and the next text reads it from the table.
    Store("datiquirlano.txt", "A, a, a, Ape, ape.png");
    Say(QStringLiteral("a"));
    EXPECT_EQ(data.letters.Figura[LetterRow(1)], "Ape");
    fs::remove(folder / "datiquirlano.txt");
    // With the table file gone, one message is shown, the default table is loaded and the file is
    // written back.
    Say(QStringLiteral("a"));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(data.letters, DefaultLetterTable());
    EXPECT_TRUE(fs::exists(folder / "datiquirlano.txt"));
}

TEST_F(GameSpeakTest, AMenuxyOrMenuEsseMarkLastsUntilTheNextTextWithoutASettingsFile) {
    data.settings.englishLetters = true;
    data.settings.adultNames = true;
    Say(QStringLiteral("a"));
    // With no settings file both marks are cleared at the next text.
    EXPECT_FALSE(data.settings.englishLetters);
    EXPECT_FALSE(data.settings.adultNames);

    Store("vOCIMBOX.INI", "VelocitaSuono= 150 \r\n"); // lacks both keys: the marks stay
    data.settings.englishLetters = true;
    // The file lacks both keys, so the mark set just before survives. adultNames stays false from
    // the first call.
    Say(QStringLiteral("a"));
    EXPECT_TRUE(data.settings.englishLetters);
    EXPECT_FALSE(data.settings.adultNames);
    EXPECT_TRUE(data.systemVoice); // never touched by the settings
}

TEST_F(GameSpeakTest, AnUnwritableLetterTableEndsTheGameBeforeSpeaking) {
    fs::remove(folder / "datiquirlano.txt");
    // The replacement of the table file fails at its flush step. GameSpeak returns Fatal after two
    // messages and speaks nothing.
    fakes::ReplaceFault full(
        [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Flush; });
    QString text = QStringLiteral("Ciao");
    EXPECT_EQ(game->GameSpeak(text), Spoken::Fatal);
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(GameSpeakTest, AnEmptyTextWithTheParlatorePlaysNothing) {
    data.systemVoice = false;
    // An empty QString starts no unit and takes no time.
    Say(QString());
    EXPECT_TRUE(sound.events().empty());
    EXPECT_EQ(clock.now(), 0.0);
}
