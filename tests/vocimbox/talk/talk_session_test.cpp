// SPDX-License-Identifier: GPL-3.0-or-later
// The talking program's decisions, without its window.
#include "vocimbox/talk/talk_session.h"

#include "fakes/fake_machine.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using vocimbox::TalkSession;

namespace {

// Each test gets a TalkSession on the fake machine, built with the fixture and so before SetUp
// copies the recordings; tests that need a voice call Load once SetUp has run.
class TalkSessionTest : public ::testing::Test, protected fakes::FakeMachine {
protected:
    TalkSession talk{machine()};

    void SetUp() override { CopyRecordings(PROGRAM_DIR); }
    // The ASSERT ends only this helper on failure, not the calling test, so later checks still run
    // and report their own failures.
    void Load() { ASSERT_TRUE(talk.LoadVoice().ok()); }
    void Store(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the "\r\n" line ends as given, and the temporary stream closes at the
        // end of the statement, so the file is complete before the session reads it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Settings() {
        // Read back byte for byte, so the exact CRLF layout can be compared; a missing file gives
        // an empty string.
        std::ifstream in(folder / "vOCIMBOX.INI", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// The file's EdiRomagna=-1 reads back as this third field being true, and the speed 150 is written
// as VelocitaSuono.
const settings::VocimboxSettings kShown{false, 150, true};

} // namespace

// The activation runs at the first showing and after the information dialog only; the dialog's
// closing runs it itself, except at start-up when the window is not shown yet.
TEST_F(TalkSessionTest, ActivationRunsFirstAndAfterAnotherWindowOfTheProgram) {
    // Without LoadVoice nothing can be due, whatever windows have been shown.
    EXPECT_FALSE(talk.ActivationDue()) << "no voice yet";
    Load();
    talk.OtherWindowShown(); // the start-up information dialog
    // The window has not been shown yet, so closing the start-up dialog must not activate it
    // itself; the first showing does.
    EXPECT_FALSE(talk.ActivationDueAfterOtherWindow());
    ASSERT_TRUE(talk.ActivationDue());
    // Only the first activation greets.
    EXPECT_TRUE(talk.Activate(kShown).greet);

    EXPECT_FALSE(talk.ActivationDue());
    EXPECT_FALSE(talk.ActivationDueAfterOtherWindow());
    talk.OtherWindowShown();
    EXPECT_TRUE(talk.ActivationDue());
    // Once the window has been shown, another window's closing is what runs the activation.
    EXPECT_TRUE(talk.ActivationDueAfterOtherWindow());
    EXPECT_FALSE(talk.Activate(kShown).greet) << "the greeting is said once";
    EXPECT_FALSE(talk.ActivationDue());

    talk.OtherWindowShown();
    // Close cancels an activation still pending from the dialog.
    talk.Close();
    EXPECT_FALSE(talk.ActivationDue());
    EXPECT_FALSE(talk.ActivationDueAfterOtherWindow());
}

TEST_F(TalkSessionTest, ActivationReadsTheFileOverWhatIsShown) {
    Load();
    // Without a settings file the window's choices are returned unchanged.
    EXPECT_EQ(talk.Activate(kShown).settings, kShown) << "no file: the screen stays";
    // Stored in lower case although the program writes vOCIMBOX.INI, and expected to be found
    // anyway; only the key present replaces the shown value, so {true, 150, false} becomes {true,
    // 222, false}.
    Store("vocimbox.ini", "VelocitaSuono= 222\r\n");
    EXPECT_EQ(talk.Activate({true, 150, false}).settings,
              (settings::VocimboxSettings{true, 222, false}));
}

TEST_F(TalkSessionTest, UnwritableSettingsAreToldOnceAndHoldUntilAWriteGoesThrough) {
    Load();
    const QString told = "Non è stato possibile salvare le impostazioni nel file vOCIMBOX.INI: "
                         "errore di scrittura sul disco.\n\nLe scelte fatte restano valide fino "
                         "alla chiusura del programma.";
    Store("vOCIMBOX.INI", "EdiRomagna=-1 \r\n");
    const settings::VocimboxSettings plain{false, 150, false};
    // While this object lives, the Rename step of every file replacement fails, so every save
    // fails until it is reset.
    auto fault = std::make_unique<fakes::ReplaceFault>(
        [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Rename; });
    talk.SaveSettings(plain);
    talk.SaveSettings(plain);
    // Saving the same failed choices twice gives one message, not two.
    EXPECT_EQ(dialogs.messages, QStringList{told});
    // The file on disk still holds older content, so Activate offers nothing to overwrite the
    // unsaved choices.
    EXPECT_EQ(talk.Activate(kShown).settings, std::nullopt) << "the file is older";
    talk.SaveSettings(kShown); // other choices: told again
    EXPECT_EQ(dialogs.messages, (QStringList{told, told}));

    fault.reset();
    talk.SaveSettings(plain);
    // Each key is written as "Key= value " with CRLF, and false as 0.
    EXPECT_EQ(Settings(), "PatchSpeaker= 0 \r\nVelocitaSuono= 150 \r\nEdiRomagna= 0 \r\n");
    Store("vOCIMBOX.INI", "EdiRomagna=-1 \r\n");
    // After a write goes through, a file changed on disk is read over the shown choices again.
    EXPECT_EQ(talk.Activate(plain).settings, (settings::VocimboxSettings{false, 150, true}));
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(TalkSessionTest, TheSentenceIsTheBoxLowerCasedAndNeverEmpty) {
    struct Case {
        QString typed;
        std::optional<QString> sentence;
    } cases[] = {
        {"Ciao", "ciao"},
        {"PERCHÉ È", "perché è"},
        {"   ", "   "}, // blanks are a sentence
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.messages.clear();
        // Accented capitals are lowered too; only the empty string gives no sentence and the
        // message.
        EXPECT_EQ(talk.Sentence(c.typed), c.sentence);
        EXPECT_EQ(dialogs.messages,
                  c.sentence ? QStringList() : QStringList{"Occorre prima inserire una frase"});
    }
}

TEST_F(TalkSessionTest, LoadsTextFiles) {
    // 32000 characters are accepted and 32001 are refused as too long.
    Store("32000.txt", std::string(32000, 'b'));
    Store("32001.txt", std::string(32001, 'a'));
    Store("righe.txt", "uno\r\ndue\r\ntre\r\n");
    Store("solo_lf.txt", "uno\ndue\n");
    Store("vuoto.txt", "");
    Store("latino.txt", "citt\xE0 perch\xE9");
    Store("utf8.txt", "\xEF\xBB\xBF"
                      "città perché");
    Store("binario.txt", std::string("ab\0cd", 5));
    fs::create_directory(folder / "cartella");

    struct Case {
        std::optional<QString> name; // none: cancelled
        std::optional<QString> text; // what goes into the box; none: the box stays as it is
        QString message;             // empty: none
    } cases[] = {
        {"righe.txt", "unoduetre", ""},
        {"solo_lf.txt", "unodue", ""},
        {QString::fromStdString((folder / "32000.txt").string()), QString(32000, 'b'), ""},
        {"32001.txt", std::nullopt, "File di testo troppo lungo!"},
        {"latino.txt", "città perché", ""},
        {"utf8.txt", "città perché", ""},
        {"mancante.txt", std::nullopt, "Nome di file o percorso non valido: mancante.txt"},
        {"cartella", std::nullopt, "Nome di file o percorso non valido: cartella"},
        {"binario.txt", std::nullopt, "Nome di file o percorso non valido: binario.txt"},
        {std::nullopt, std::nullopt, ""},
        {"", std::nullopt, ""},
        {"vuoto.txt", "", ""},
    };
    // Each case queues one answer to the name prompt: a bare name finds the files in `folder`, and
    // a cancel or an empty name gives nothing and no message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(cancelled)").toStdString());
        dialogs.messages.clear();
        dialogs.answers.push_back(c.name);
        // CRLF and lone LF line ends are both dropped; Latin-1 bytes and UTF-8 with a BOM give the
        // same text; a NUL byte or a folder counts as an invalid name.
        EXPECT_EQ(talk.LoadTextFile(), c.text);
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    ASSERT_FALSE(dialogs.prompts.empty());
    EXPECT_EQ(dialogs.prompts[0].prompt,
              "Inserire nome file da caricare specificando tutto il percorso:");
    EXPECT_EQ(dialogs.prompts[0].title, "c:\\");
    EXPECT_TRUE(dialogs.prompts[0].initial.isEmpty());
    EXPECT_TRUE(sound.events().empty());
}

TEST_F(TalkSessionTest, AMissingRecordingLeavesNoVoice) {
    // One missing recording is enough to fail LoadVoice and leave no voice at all.
    fs::remove(folder / "wav" / "uu.wav");
    const speech::MeasureResult measured = talk.LoadVoice();
    EXPECT_FALSE(measured.ok());
    EXPECT_EQ(talk.voice(), nullptr);
    EXPECT_FALSE(talk.ActivationDue());
}

TEST_F(TalkSessionTest, ClosingSilencesTheSoundAndTheVoice) {
    Load();
    talk.Close();
    EXPECT_TRUE(talk.closing());
    ASSERT_EQ(sound.events().size(), 1u);
    // Close sends exactly one sound event, with an empty wav, to silence what is playing.
    EXPECT_TRUE(sound.events()[0].wav.empty());
    speech::EngineParams params;
    // The voice object still exists after Close, but it sends nothing to the sound.
    talk.voice()->SpeakUnits("ciao", params);
    EXPECT_EQ(sound.events().size(), 1u) << "nothing is spoken any more";
}
