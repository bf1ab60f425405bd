// SPDX-License-Identifier: GPL-3.0-or-later
// The talking program's window, driven offscreen with a fake sound card and virtual time.
#include "vocimbox/form1.h"
#include "vocimbox/info_dialog.h"

#include "app/contact.h"
#include "fakes/fixed_texts.h"
#include "fakes/recording_sound_out.h"
#include "fakes/recording_voice.h"
#include "fakes/replace_fault.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_random.h"
#include "fakes/virtual_clock.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using vocimbox::Form1;

namespace {

// Records starts like the plain fake, and lets a test act when the n-th recording starts.
class ScriptedSound final : public platform::SoundOut {
public:
    // Logs through the plain fake and adds a hook after each start.
    explicit ScriptedSound(platform::Clock& clock) : log(clock) {}
    void start(const fs::path& wav) override {
        log.start(wav);
        // The count passed is the number of starts so far, including this one: 1 for the first
        // recording.
        if (onStart)
            onStart(int(log.startedNames().size()));
    }
    void stop() override { log.stop(); }
    std::vector<std::string> names() const { return log.startedNames(); }

    fakes::RecordingSoundOut log;
    std::function<void(int)> onStart;
};

// Runs `action` at the window's next event pumping, as a click would arrive mid-sentence.
void Later(std::function<void()> action) {
    // A zero-delay single shot on qApp runs only when events are next processed, which is inside
    // the speaking when it pumps events. So the action lands mid-sentence, not at once.
    QTimer::singleShot(0, qApp, std::move(action));
}

class Form1Test : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path folder{tmp.path().toStdString()};
    // This clock starts at 0 s.
    fakes::VirtualClock clock;
    ScriptedSound sound{clock};
    fakes::ScriptedDialogs dialogs;
    fakes::RecordingDesktop desktop;
    fakes::RecordingVoice voice;
    fakes::ScriptedRandom random;
    int infoShown = 0;
    // Counts the start-up information dialog and any later one. A test may put the real dialog
    // here before Start.
    std::function<void(QWidget*)> showInfo = [this](QWidget*) { ++infoShown; };
    std::unique_ptr<Form1> w;

    platform::Machine Machine() { return {folder, sound, clock, dialogs, desktop, voice, random}; }

    // Each test gets its own copy of the program's recordings, so files can be removed or renamed
    // freely.
    void SetUp() override { fs::copy(fs::path(PROGRAM_DIR) / "wav", folder / "wav"); }
    void TearDown() override {
        // The window goes first. Then queued events are handled while the fakes it used still
        // exist.
        w.reset();
        QApplication::processEvents();
    }

    // Starts the window as the program does, up to its first activation (the greeting).
    void Start() {
        // The callback reads the showInfo member when it is called, so reassigning showInfo before
        // Start takes effect.
        w = std::make_unique<Form1>(Machine(), [this](QWidget* p) { showInfo(p); });
        // Load measures the recordings and must succeed before the window shows.
        ASSERT_TRUE(w->Load());
        w->show();
        w->activateWindow();
        // The greeting comes with the first activation, so the window has to be really active
        // before events are processed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QApplication::processEvents();
    }
    // Starts and forgets what the greeting played.
    void StartQuietly() {
        Start();
        sound.log.clear();
    }

    // Another window takes the focus and gives it back, as a message box or another program
    // does.
    void ComeBackFromAnotherWindow() {
        QDialog other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // The main window must become active again for its return to count as an activation.
        other.close();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QApplication::processEvents();
    }

    template <class T> T* Find(const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        // A missing child fails the test by its name and yields null.
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit* Text() { return Find<QLineEdit>("Text1"); }
    void Say(const QString& sentence) {
        Text()->setText(sentence);
        Find<QPushButton>("Command3d1")->click();
    }
    std::string Settings() {
        // Reads the exact-case file name. A missing file reads as an empty string.
        std::ifstream in(folder / "vOCIMBOX.INI", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Store(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
};

// The recordings of "Ciao, sono io che parlo." with the Romagna option on, as in the first units
// case: "che" gives "ei.wav", and "," and "." stay silent.
const std::vector<std::string> kGreetingRecordings = {
    "ci.wav", "i.wav",      "a.wav",      "o.wav", "spazio.wav", "s.wav",      "o.wav",
    "n.wav",  "o.wav",      "spazio.wav", "i.wav", "o.wav",      "spazio.wav", "c.wav",
    "ei.wav", "spazio.wav", "p.wav",      "a.wav", "r.wav",      "l.wav",      "o.wav"};

} // namespace

TEST_F(Form1Test, StartsWithInfoThenGreetsOnceAndEmptiesTheBox) {
    Start();
    EXPECT_EQ(infoShown, 1);
    EXPECT_EQ(sound.names(), kGreetingRecordings);
    EXPECT_TRUE(Text()->text().isEmpty());
    EXPECT_TRUE(Text()->hasFocus());
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "150");
    EXPECT_TRUE(Find<QPushButton>("Command3d1")->isEnabled());
}

// The activation (settings re-read, box emptied) runs again only on coming back from the
// information dialog: not from a message box, the file-name question or another program,
// which would throw away what the user typed or loaded.
TEST_F(Form1Test, OnlyTheInformationDialogRunsTheActivationAgain) {
    StartQuietly();
    // A new speed is stored while the window is away, to see whether coming back re-reads it.
    Store("vOCIMBOX.INI", "VelocitaSuono= 200 \r\n");
    Text()->setText("ciao");
    ComeBackFromAnotherWindow();
    EXPECT_EQ(Text()->text(), "ciao");
    // Still 150: a plain return neither re-reads the settings nor empties the box.
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "150");

    Store("testo.txt", "un testo caricato");
    // The file-name question will be answered with this name.
    dialogs.answers.push_back("testo.txt");
    Find<QAction>("MenuTXT")->trigger();
    ComeBackFromAnotherWindow();
    EXPECT_EQ(Text()->text(), "un testo caricato");

    Find<QAction>("MenuInfo")->trigger();
    EXPECT_EQ(infoShown, 2);
    EXPECT_TRUE(Text()->text().isEmpty());
    EXPECT_TRUE(Text()->hasFocus());
    // The information dialog made the window re-read the settings, so the stored 200 shows now.
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "200");
    EXPECT_TRUE(sound.names().empty()); // the greeting is not repeated
}

TEST_F(Form1Test, AfterASentenceTheFocusIsWhereItWasBeforeParla) {
    StartQuietly();
    auto* parla = Find<QPushButton>("Command3d1");
    Text()->setText("ciao");
    // After a mouse click on &Parla, the focus goes back to the text box.
    QTest::mouseClick(parla, Qt::LeftButton);
    EXPECT_EQ(sound.names().size(), 4u);
    EXPECT_TRUE(Text()->hasFocus()) << "typing must go on in the text box";

    // From the keyboard: Tab to the button, Space; the focus comes back to the button.
    parla->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parla, Qt::Key_Space);
    EXPECT_EQ(sound.names().size(), 8u);
    EXPECT_TRUE(parla->hasFocus());
}

TEST_F(Form1Test, TheFocusedSpeedBarShowsAFocusMark) {
    StartQuietly();
    auto* bar = Find<QScrollBar>("HScroll1");
    // The picture without focus is taken first. Gaining the focus must change it, and losing the
    // focus must restore it exactly.
    const QImage without = bar->grab().toImage();
    bar->setFocus();
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(bar->grab().toImage(), without);
    Text()->setFocus();
    EXPECT_EQ(bar->grab().toImage(), without);
}

TEST_F(Form1Test, StoredSettingsApplyBeforeTheGreeting) {
    // The file is stored in lower case and still read, while the window writes "vOCIMBOX.INI". -1
    // means on and 0 means off, as in the written file.
    Store("vocimbox.ini", "PatchSpeaker=-1\r\nVelocitaSuono= 222\r\nEdiRomagna= 0\r\n");
    Start();
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "222");
    EXPECT_TRUE(Find<QAction>("MenuSPKR")->isChecked());
    EXPECT_FALSE(Find<QAction>("MenuE")->isChecked());
    EXPECT_EQ(clock.now(), 0.0); // the speaker patch: no pauses at all
    // Index 14 is "ei.wav" in the greeting. With EdiRomagna= 0, the e of "che" plays plain.
    EXPECT_EQ(sound.names()[14], "e.wav");
}

TEST_F(Form1Test, EmptySentenceIsRefusedWithAMessage) {
    StartQuietly();
    // Say puts the text in the box and clicks &Parla.
    Say("");
    EXPECT_EQ(dialogs.messages, QStringList{"Occorre prima inserire una frase"});
    EXPECT_TRUE(sound.names().empty());
    EXPECT_TRUE(Find<QPushButton>("Command3d1")->isEnabled());

    Say("   "); // blanks are a sentence
    // Three blanks give three spazio units and no new message.
    EXPECT_EQ(sound.names(), std::vector<std::string>(3, "spazio.wav"));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(Form1Test, SpeakingDisablesTheButtonAndLeavesTheLastMouth) {
    StartQuietly();
    bool enabledWhileSpeaking = true;
    // The flag stays true only if the button is enabled at every start.
    sound.onStart = [&](int) {
        enabledWhileSpeaking = enabledWhileSpeaking && Find<QPushButton>("Command3d1")->isEnabled();
    };
    Say("Ciao");
    EXPECT_FALSE(enabledWhileSpeaking);
    EXPECT_TRUE(Find<QPushButton>("Command3d1")->isEnabled());
    EXPECT_EQ(sound.names(), (std::vector<std::string>{"ci.wav", "i.wav", "a.wav", "o.wav"}));
    // mouth() keeps the last unit's shape: 3 for the final o, and 4 after the ".".
    EXPECT_EQ(w->mouth(), 3);
    Say("ciao.");
    EXPECT_EQ(w->mouth(), 4);
}

TEST_F(Form1Test, InterruptStopsAfterTheUnitItCameIn) {
    StartQuietly();
    sound.onStart = [&](int n) {
        // The click is queued at the first start and runs at that unit's pumping, so only "a"
        // plays.
        if (n == 1)
            Later([&] { Find<QPushButton>("Command3d2")->click(); });
    };
    Say("amore");
    EXPECT_EQ(sound.names(), std::vector<std::string>{"a.wav"});

    // Pressed while idle, it does not touch the next sentence.
    sound.onStart = nullptr;
    Find<QPushButton>("Command3d2")->click();
    Say("amo");
    EXPECT_EQ(sound.names().size(), 4u);
}

TEST_F(Form1Test, RomagnaToggleMidSentenceChangesOnlyTheEsToComeAndIsSavedAtOnce) {
    StartQuietly();
    std::string storedDuringSentence;
    sound.onStart = [&](int n) {
        // The toggle turns the option off during the first unit. That e was already converted as
        // "ei"; the next two are converted later and come out plain.
        if (n == 1)
            Later([&] { Find<QAction>("MenuE")->trigger(); });
        // Read at the second start, the file already holds the new value, so the toggle is saved
        // at once and not at the end.
        if (n == 2)
            storedDuringSentence = Settings();
    };
    Say("eee");
    EXPECT_EQ(sound.names(), (std::vector<std::string>{"ei.wav", "e.wav", "e.wav"}));
    // The written format is "Key=", then the number with a leading space or minus sign and a
    // trailing space, then CRLF.
    EXPECT_EQ(storedDuringSentence,
              "PatchSpeaker= 0 \r\nVelocitaSuono= 150 \r\nEdiRomagna= 0 \r\n");
}

TEST_F(Form1Test, SpeedBarShowsEachValueAndStoresItWhenItLosesTheFocus) {
    StartQuietly();
    auto* bar = Find<QScrollBar>("HScroll1");
    bar->setFocus();
    // Each Right key moves the speed by one, from 150 to 152.
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "152");
    // Moving the bar shows the value but writes nothing until the bar loses the focus.
    EXPECT_TRUE(Settings().empty());
    Text()->setFocus();
    EXPECT_EQ(Settings(), "PatchSpeaker= 0 \r\nVelocitaSuono= 152 \r\nEdiRomagna=-1 \r\n");
    // Losing the focus to another window stores it too.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    ComeBackFromAnotherWindow();
    // The Left key took the speed to 151, which was stored when another window took the focus.
    EXPECT_EQ(Settings(), "PatchSpeaker= 0 \r\nVelocitaSuono= 151 \r\nEdiRomagna=-1 \r\n");

    // Moved during a unit, it sets that unit's pause and those that follow.
    sound.onStart = [&](int n) {
        // The value changes at the first unit's pumping point, before its pause is worked out, so
        // that pause is already at speed 290.
        if (n == 1)
            Later([&] { bar->setValue(290); });
    };
    Say("aa");
    const auto& events = sound.log.events();
    ASSERT_EQ(events.size(), 2u);
    const double size = double(fs::file_size(folder / "wav" / "a.wav"));
    // By the fit in the durations test, speed 290 gives a divisor of 600 × 170 = 102000 = 60 ×
    // 1700, so the gap between the two starts is the file size over that.
    EXPECT_NEAR(events[1].time - events[0].time, size / 60 / 1700, 1e-9);
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "290");
}

TEST_F(Form1Test, ToggleSurvivesTheInformationDialog) {
    // The real dialog replaces the counting stub. It is modal, so its OK must be clicked from a
    // timer that fires inside its own event loop.
    showInfo = vocimbox::ShowInfoDialog;
    // The start-up dialog: closed by its OK button as a user would.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->findChild<QPushButton*>("cmdOK")->click();
    });
    Start();
    // Switching the patch on saves it, so the dialog's re-reading of the settings still finds it
    // on.
    Find<QAction>("MenuSPKR")->trigger();
    Text()->setText("resta?");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // The title shows this is the information dialog.
        EXPECT_EQ(d->windowTitle(), "Vocimbo");
        d->findChild<QPushButton*>("cmdOK")->click();
    });
    Find<QAction>("MenuInfo")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Find<QAction>("MenuSPKR")->isChecked());
    // The activation after the dialog emptied the box.
    EXPECT_TRUE(Text()->text().isEmpty());
}

TEST_F(Form1Test, ExitMidSentenceEndsAtOnce) {
    StartQuietly();
    sound.onStart = [&](int n) {
        // The exit click runs at the second unit's pumping point.
        if (n == 2)
            Later([&] { Find<QPushButton>("Command3d3")->click(); });
    };
    const double before = clock.now();
    Say("amore mio");
    EXPECT_EQ(sound.names(), (std::vector<std::string>{"a.wav", "m.wav"}));
    EXPECT_TRUE(sound.log.events().back().wav.empty()); // the sound was silenced
    EXPECT_FALSE(w->isVisible());
    // The second unit's pause was not waited.
    EXPECT_DOUBLE_EQ(clock.now(), sound.log.events()[1].time);
    EXPECT_GT(clock.now(), before);
}

TEST_F(Form1Test, MissingRecordingEndsTheStartUpWithAMessage) {
    fs::remove(folder / "wav" / "uu.wav");
    // No information callback is needed, because the start-up ends before any activation.
    w = std::make_unique<Form1>(Machine(), nullptr);
    EXPECT_FALSE(w->Load());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message names the file as DurationFileName writes it.
    EXPECT_TRUE(dialogs.messages[0].contains("wav\\UU.WAV")) << dialogs.messages[0].toStdString();
}

TEST_F(Form1Test, UnwritableSettingsHoldOnScreenForTheRestOfTheRunAndSaySo) {
    Store("vOCIMBOX.INI", "EdiRomagna=-1 \r\n");
    StartQuietly();
    // While fault lives, every replacement of the settings file fails at its rename step.
    auto fault = std::make_unique<fakes::ReplaceFault>(
        [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Rename; });
    Find<QAction>("MenuE")->trigger();
    // The option still turns off on screen even though it could not be saved.
    EXPECT_FALSE(Find<QAction>("MenuE")->isChecked());
    EXPECT_EQ(dialogs.messages,
              QStringList{"Non è stato possibile salvare le impostazioni nel file vOCIMBOX.INI: "
                          "errore di scrittura sul disco.\n\nLe scelte fatte restano valide fino "
                          "alla chiusura del programma."});

    // The information dialog re-reads the file, which still says otherwise.
    Find<QAction>("MenuInfo")->trigger();
    EXPECT_FALSE(Find<QAction>("MenuE")->isChecked());
    // A plain "e" shows the engine follows the on-screen choice, not the file.
    Say("e");
    EXPECT_EQ(sound.names(), std::vector<std::string>{"e.wav"});
    // Nothing new to lose: the speed bar losing the focus says it no more.
    Find<QScrollBar>("HScroll1")->setFocus();
    Text()->setFocus();
    EXPECT_EQ(dialogs.messages.size(), 1);

    // Once the disk takes it again, the file is the truth again.
    fault.reset();
    // This toggle saves again with the disk working, writing every current value, including the
    // Romagna setting left off since the failure.
    Find<QAction>("MenuSPKR")->trigger();
    EXPECT_EQ(Settings(), "PatchSpeaker=-1 \r\nVelocitaSuono= 150 \r\nEdiRomagna= 0 \r\n");
    Store("vOCIMBOX.INI", "EdiRomagna=-1 \r\n");
    Find<QAction>("MenuInfo")->trigger();
    // The stored -1 now wins on re-reading, unlike while the fault lasted.
    EXPECT_TRUE(Find<QAction>("MenuE")->isChecked());
}

TEST_F(Form1Test, ASettingsFileThatIsAFolderIsLeftAlone) {
    // A folder takes the settings file's name.
    fs::create_directory(folder / "vOCIMBOX.INI");
    StartQuietly();
    Find<QAction>("MenuE")->trigger();
    EXPECT_FALSE(Find<QAction>("MenuE")->isChecked());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("vOCIMBOX.INI: al suo posto c'è una cartella."))
        << dialogs.messages[0].toStdString();
    // The folder is neither removed nor replaced.
    EXPECT_TRUE(fs::is_directory(folder / "vOCIMBOX.INI"));
}

// What the file question gives goes into the box; a failure leaves the box as it is.
TEST_F(Form1Test, ALoadedTextFileFillsTheBox) {
    StartQuietly();
    Store("righe.txt", "uno\r\ndue\r\n");
    // The second name names no file. Its failure shows one message and keeps the box as the first
    // load left it.
    for (const char* name : {"righe.txt", "mancante.txt"}) {
        dialogs.answers.push_back(QString::fromLatin1(name));
        Find<QAction>("MenuTXT")->trigger();
        // The file's line breaks are dropped, so "uno\r\ndue\r\n" fills the box as "unodue".
        EXPECT_EQ(Text()->text(), "unodue") << name;
    }
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(sound.names().empty()); // nothing is spoken until "&Parla"
}

// Every fixed text of the window, in one place: captions, tips and keys.
TEST_F(Form1Test, FixedTexts) {
    StartQuietly();
    EXPECT_EQ(w->windowTitle(), "Vocimbo");
    // Each row gives an object name and its caption, then optionally its tip and its shortcut.
    fakes::ExpectFixedTexts(
        *w,
        {
            {"MenuTXT", "&Carica file di testo ...", "", QKeySequence(Qt::CTRL | Qt::Key_T)},
            {"MenuFine", "Fine", "", QKeySequence(Qt::CTRL | Qt::Key_F4)},
            {"MenuE", "&Pronuncia la 'E' dei Romagnoli"},
            {"MenuSPKR", "&Patch per driver dello Speaker interno"},
            {"MenuHelpF1", "&Help", "", QKeySequence(Qt::Key_F1)},
            {"MenuMail", "&Manda una mail all'autore ...", "", QKeySequence(Qt::CTRL | Qt::Key_F7)},
            {"MenuPHP", "&Visita Tessuma Home Page ...", "", QKeySequence(Qt::CTRL | Qt::Key_F8)},
            {"MenuPP", "&Parlatore personale ...", "", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"MenuInfo", "&Info su Vocimbo ...", "", QKeySequence(Qt::Key_F4)},
            {"Label3", "Scrivi qua sotto la frase da dire:"},
            {"Label1", "Velocità di parlata (da 130 a 290)"},
            {"Command3d1", "&Parla", "Fa partire la parlata ..."},
            {"Command3d2", "&Interrompi", "Interrompe la parlata"},
            {"Command3d3", "&Uscita", "Esce dal programma "},
            {"Picture1_5", "", "Visita il sito dell'autore ..."},
        });
}

TEST_F(Form1Test, StartsWithItsDefaultsAndF1Helps) {
    StartQuietly();
    EXPECT_FALSE(w->windowIcon().pixmap(32).isNull());
    EXPECT_TRUE(Find<QAction>("MenuE")->isChecked());
    EXPECT_FALSE(Find<QAction>("MenuSPKR")->isChecked());
    EXPECT_EQ(Find<QScrollBar>("HScroll1")->minimum(), 130);
    EXPECT_EQ(Find<QScrollBar>("HScroll1")->maximum(), 290);

    // F1 shows a message rather than opening anything.
    QTest::keyClick(w.get(), Qt::Key_F1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Non c'è molto da imparare"));
}

// The makers' addresses come from the build; without them no item opens a dead address.
TEST_F(Form1Test, ContactItemsFollowTheAddressesOfTheBuild) {
    // Saves the build's contact and puts it back on scope exit, also when an assertion ends the
    // test early.
    struct Restore {
        app::Contact built = app::ProgramContact();
        ~Restore() { app::ProgramContact() = built; }
    } restore;
    struct Case {
        app::Contact contact;
        bool helpPageThere;
        const char* mail;     // what the mail item opens; null: the item is off
        const char* home;     // what the home page item and the logo open; null: nothing
        const char* sentence; // the offer's last sentence
    } cases[] = {
        {{"autore@esempio.it", "https://esempio.it/"},
         true,
         "mailto:autore@esempio.it?subject=Vocimbo",
         "https://esempio.it/",
         "Scrivici a autore@esempio.it oppure visita https://esempio.it/."},
        {{"", ""},
         true,
         nullptr,
         "quirlano.htm",
         "Chiedi a chi ti ha dato il programma come raggiungere l'autore."},
        {{"", ""}, false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact.mail.toStdString() + " " + std::to_string(c.helpPageThere));
        app::ProgramContact() = c.contact;
        // The help page is removed, then written again only for the cases that have it.
        fs::remove(folder / "quirlano.htm");
        if (c.helpPageThere)
            Store("quirlano.htm", "<html></html>");
        desktop.opened.clear();
        dialogs.messages.clear();
        // Each case starts its own window after the contact and help page are set.
        StartQuietly();

        QAction* mail = Find<QAction>("MenuMail");
        // The mail item is enabled only when the case has a mail address.
        EXPECT_EQ(mail->isEnabled(), c.mail != nullptr);
        mail->trigger();
        Find<QAction>("MenuPHP")->trigger();
        QTest::mouseClick(Find<QLabel>("Picture1_5"), Qt::LeftButton);
        std::vector<QUrl> expected;
        if (c.mail)
            expected.push_back(QUrl(QString::fromUtf8(c.mail)));
        // Two openings are expected for the home target, one for the home page item and one for
        // the logo click. A target starting with 'h' is an address; otherwise it is a file in the
        // program folder.
        for (int k = 0; k < 2 && c.home; ++k)
            expected.push_back(c.home[0] == 'h' ? QUrl(QString::fromUtf8(c.home))
                                                : QUrl::fromLocalFile(QString::fromStdString(
                                                      (folder / c.home).string())));
        EXPECT_EQ(desktop.opened, expected);
        if (!c.home) {
            // With no addresses and no help page, the home page item and the logo each report the
            // missing guide, which makes two messages.
            ASSERT_EQ(dialogs.messages.size(), 2);
            EXPECT_TRUE(dialogs.messages[0].startsWith("Non trovata la guida quirlano.htm"));
        } else {
            // The personal-speaker item only shows a message, which ends with the sentence for the
            // case's contact.
            Find<QAction>("MenuPP")->trigger();
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].startsWith("Vorresti un parlatore tutto tuo?"));
            EXPECT_TRUE(dialogs.messages[0].endsWith(QString::fromUtf8(c.sentence)))
                << dialogs.messages[0].toStdString();
        }
        // The window goes before the next case changes the contact.
        w.reset();
    }
}

// Without a program for an address, the user is told which one could not be opened.
TEST_F(Form1Test, AnAddressWithoutAProgramIsReported) {
    struct Restore {
        app::Contact built = app::ProgramContact();
        ~Restore() { app::ProgramContact() = built; }
    } restore;
    app::ProgramContact() = {"autore@esempio.it", "https://esempio.it/"};
    // The desktop fake refuses every opening.
    desktop.openSucceeds = false;
    StartQuietly();
    Find<QAction>("MenuMail")->trigger();
    Find<QAction>("MenuPHP")->trigger();
    QTest::mouseClick(Find<QLabel>("Picture1_5"), Qt::LeftButton);
    // All three openings are still tried.
    EXPECT_EQ(desktop.opened.size(), 3u);
    const QString home =
        "Non è stato possibile aprire https://esempio.it/: manca un programma adatto.";
    // Each failure gives its own message naming the address. The home page item and the logo give
    // the same one.
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Non è stato possibile aprire mailto:autore@esempio.it?subject=Vocimbo: "
                           "manca un programma adatto.",
                           home, home}));
}
