// SPDX-License-Identifier: GPL-3.0-or-later
// The alphabet game's main window, driven offscreen with the fake voice and fake draws.
#include "quirlano/windows/form1a.h"

#include "quirlano/manager_window/form9.h"
#include "quirlano/windows/form1.h"
#include "quirlano/windows/lock_keeper.h"

#include "app/contact.h"
#include "fakes/find.h"
#include "fakes/fixed_texts.h"
#include "fakes/game_folder.h"
#include "fakes/machine_test.h"
#include "fakes/print_qstring.h"
#include "fakes/timed_voice.h"
#include "laid_out.h"
#include "platform/system_voice.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/letters/letter_turn.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using quirlano::Form1a;

namespace {

// The window's fixed texts, as the user reads them; the FixedTexts test holds the window to
// them, and the other tests compare with these.
struct Texts {
    QString title = "Quirlano - Gioco con lettere";
    QString quickHelp =
        "Quirlano con maestro multimediale\n"
        "Questo programma consente ai bambini più piccini (dai 2 ai 5 anni) di conoscere le "
        "lettere dell'alfabeto, maiuscole e minuscole, in stampatello e in corsivo, di sentirne "
        "il nome e di imparare a trovarle sulla tastiera del computer, con l'aiuto della grafica "
        "e del suono. Per estrarre una lettera cliccare sul bottone <Lettera> oppure premere Alt "
        "+ L, una volta fatto ciò occorre battere con la tastiera la lettera visualizzata "
        "corrispondente.\n"
        "Per un bambino piccolo, Opzioni > Blocca per il bambino (Ctrl + B) tiene il gioco a "
        "tutto schermo e la tastiera solo per il gioco. Per sbloccare: tenere premuti insieme i "
        "due tasti Ctrl, quello a sinistra e quello a destra, per 3 secondi senza altri tasti, "
        "poi rispondere alla domanda.";
    QString farewell = "Arrivederci alla prossima volta.";
    QString noDictionary = "Errore fatale! non trovato file di vocabolario: ALESSICO.DAT";
    QString noVocimbox = "Non trovato Programma per configurare e provare la sintesi vocale! "
                         "(vOCIMBOX.exe) controllare l'installazione e riprovare.";
    QString noUlvario = "Non trovato Programma per configurare e provare la sintesi vocale! "
                        "(Parla_Ulvario.exe) controllare l'installazione e riprovare.";
    QString noKeyboardGrab = "Non è stato possibile bloccare la tastiera: forse un altro "
                             "programma la sta usando. Il gioco non è bloccato per il bambino.";
};
const Texts kTexts;

// Notes each text and what the answer box showed while it was being said.
class WatchingVoice final : public platform::SystemVoice {
public:
    void setSpeed(int) override {}
    void finish(std::chrono::milliseconds) override { ++finished; }
    bool pending() override { return false; }

    QStringList spoken;
    QStringList boxes;
    QLineEdit* box = nullptr;
    int finished = 0;

private:
    bool say(const QString& text, platform::SpeakMode) override {
        spoken.push_back(text);
        boxes.push_back(box ? box->text() : QString());
        return true;
    }
};

// What the game says for `letter` with the default table.
QString Said(char letter) {
    return quirlano::LetterSpeech(quirlano::DefaultLetterTable(), QChar(letter), false).toLower();
}

// The value that makes the draw pick `letter`.
double For(char letter) {
    return (letter - 'A' + 0.5) / 26.0;
}

class Form1aTest : public fakes::MachineTest {
protected:
    // In place of the machine's own voice.
    WatchingVoice voice;
    // The voice the window speaks with.
    platform::SystemVoice* machineVoice = &voice;
    std::unique_ptr<Form1a> w;
    int infoMade = 0;

    void SetUp() override { fakes::FillGameFolder(fake, PROGRAM_DIR, {PICTURES_DIR, PROGRAM_DIR}); }
    void TearDown() override {
        w.reset();
        QApplication::processEvents();
    }
    void Store(const std::string& name, const std::string& bytes) { fake.Store(name, bytes); }
    void Make() {
        w = std::make_unique<Form1a>(fake.machine(*machineVoice), [this] {
            ++infoMade;
            auto* d = new QDialog;
            d->setObjectName("frmInfo");
            return d;
        });
    }
    void Start() {
        Make();
        ASSERT_TRUE(w->Load());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        voice.box = Text();
    }
    template <class T> T* Find(const char* name) { return fakes::Find<T>(w.get(), name); }
    QLineEdit* Text() { return Find<QLineEdit>("Text1"); }
    QString Caption(const char* label) { return Find<QLabel>(label)->text(); }
    void Draw(char letter) {
        random.values = {For(letter)};
        Find<QPushButton>("Command3d1")->click();
    }
    // A key press as the keyboard gives it, accented letters too.
    void Type(const QString& key) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(Text(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(Text(), &release);
    }
};

} // namespace

TEST_F(Form1aTest, StartsInTheDesignState) {
    Start();
    EXPECT_EQ(w->windowTitle(), kTexts.title);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Caption("Label1"), "A");
    EXPECT_EQ(Caption("Label2"), "a");
    EXPECT_EQ(Caption("Label3"), "a");
    EXPECT_EQ(Caption("Label4"), "A");
    EXPECT_EQ(Caption("Label5"), "Clicca su  [Lettera]");
    EXPECT_FALSE(Find<QLabel>("Label6")->isVisible());
    EXPECT_TRUE(Find<QPushButton>("Command3d1")->isVisible());
    EXPECT_TRUE(Find<QAction>("MenuMic")->isChecked());
    EXPECT_TRUE(w->turn().currentLetter().isEmpty());
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The title picture is there, and not blank.
    const auto& title = Find<quirlano::PictureBox>("Picture1")->picture();
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->isNull());
}

// Every fixed text of the window, in one place: title, messages, captions, tips and keys.
TEST_F(Form1aTest, FixedTexts) {
    EXPECT_EQ(quirlano::kMainTitle, kTexts.title);
    EXPECT_EQ(quirlano::kQuickHelp, kTexts.quickHelp);
    EXPECT_EQ(quirlano::kFarewell, kTexts.farewell);
    EXPECT_EQ(quirlano::kNoDictionary, kTexts.noDictionary);
    EXPECT_EQ(quirlano::kNoVocimbox, kTexts.noVocimbox);
    EXPECT_EQ(quirlano::kNoUlvario, kTexts.noUlvario);
    EXPECT_EQ(quirlano::kNoKeyboardGrab, kTexts.noKeyboardGrab);
    Start();
    fakes::ExpectFixedTexts(
        *w,
        {
            {"Filemenu", "&File"},
            {"Menudiz", "&Gestione dizionario parole ...", "", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"MenuComponi", "&Componi Parole", "", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"menuvoc", "&Scarica librerie voce da Microsoft ..."},
            {"FileEsci", "&Esci", "", QKeySequence(Qt::CTRL | Qt::Key_F4)},
            {"Menuopzioni", "&Opzioni"},
            {"Menuopz", "Settaggi voce 'Parlatore Ulvario' (Microsoft)", "",
             QKeySequence(Qt::Key_F3)},
            {"menubopa", "Settaggi voce 'Parlatore Dudarivaro'", "",
             QKeySequence(Qt::CTRL | Qt::Key_F3)},
            {"MenuMic", "Usa parlatore &Microsoft", "", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"MenuESSE", "&Usa dizione ESSE, ERRE ...  (come gli adulti)", "",
             QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"menuxy", "Usa anche le lettere inglesi JKXYW", "",
             QKeySequence(Qt::CTRL | Qt::Key_J)},
            {"MenuBlocco", "&Blocca per il bambino", "", QKeySequence(Qt::CTRL | Qt::Key_B)},
            {"FileAiutoMenu", "&?"},
            {"MenuHLP", "&Aiuto ...", "", QKeySequence(Qt::Key_F1)},
            {"FileAiuto", "Aiuto &veloce ...", "", QKeySequence(Qt::CTRL | Qt::Key_F1)},
            {"MenuMail", "&Scrivi all'autore ..."},
            {"MenuPHP", "&Visita 'Tessuma Home Page' ...", "", QKeySequence(Qt::CTRL | Qt::Key_F9)},
            {"FileInfo", "&Informazioni su Quirlano ...", "", QKeySequence(Qt::Key_F4)},
            {"Command3d1", "&Lettera", "Chiedi una lettera"},
            {"Command3d3", "Aiu&to", "Mostra una finestra di aiuto ..."},
            {"Command3d4", "&Scrivi parola", "Passa al gioco per scrivere parole ..."},
            {"Command3d2", "&Esci", "Abbandoni il maestro"},
            {"Label5", "Clicca su  [Lettera]"},
            {"Label6", "Inserisci la lettera:"},
        });
}

TEST_F(Form1aTest, ALetterIsShownFourTimesWithItsPictureAndSpoken) {
    Start();
    Draw('S');
    EXPECT_EQ(Caption("Label1"), "S");
    EXPECT_EQ(Caption("Label4"), "S");
    EXPECT_EQ(Caption("Label2"), "s");
    EXPECT_EQ(Caption("Label3"), "s");
    EXPECT_EQ(Caption("Label5"), "Semaforo");
    EXPECT_EQ(voice.spoken, QStringList{"sè, come,   semaforo"});
    auto* button = Find<QPushButton>("Command3d1");
    auto* label6 = Find<QLabel>("Label6");
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(label6->isVisible());
    EXPECT_EQ(label6->y(), button->y());
    EXPECT_NEAR(label6->x() - button->x(), 900 * w->pixelsPerTwipX(), 1);
    EXPECT_EQ(w->focusWidget(), Text());
    const auto& shown = Find<quirlano::PictureBox>("Picture1")->picture();
    ASSERT_TRUE(shown);
    EXPECT_LE(shown->width(), 442);
    EXPECT_LE(shown->height(), 270);

    Draw('H');
    EXPECT_EQ(voice.spoken.back(), "letteramuta,    acca");
}

// A picture that cannot be drawn leaves the empty frame; the letter is still shown, said and
// judged.
TEST_F(Form1aTest, PicturesThatCannotBeDrawnLeaveTheFrameEmpty) {
    Store("a.wmf", "not a picture at all");
    std::string truncated(4096, '\0');
    std::ifstream(folder / "b.wmf", std::ios::binary).read(truncated.data(), 60);
    truncated.resize(60);
    Store("b.wmf", truncated);
    fs::remove(folder / "c.wmf");
    fs::remove(folder / "d.wmf");
    fs::create_directory(folder / "d.wmf");
    Store("e.wmf", "");
    Start();
    Draw('A');
    const std::string letters = "ABCDEF";
    for (std::size_t i = 0; i + 1 < letters.size(); ++i) {
        const QString letter(QChar(letters[i]));
        EXPECT_EQ(Caption("Label1"), letter);
        EXPECT_FALSE(Find<quirlano::PictureBox>("Picture1")->picture()) << letters[i];
        EXPECT_EQ(voice.spoken.back(), Said(letters[i]));
        random.values = {0.0, For(letters[i + 1])}; // praise 0, then the next letter
        Type(letter.toLower());
        EXPECT_EQ(voice.spoken.mid(voice.spoken.size() - 2, 1), QStringList{"molto bene   "});
    }
    // F has its picture again.
    EXPECT_TRUE(Find<quirlano::PictureBox>("Picture1")->picture());
}

TEST_F(Form1aTest, ARightKeyInSmallLetterIsPraisedAndTheNextLetterFollows) {
    Start();
    Draw('A');
    random.values = {0.0, For('B')}; // praise 0, then B
    Type("a");
    EXPECT_EQ(voice.spoken.mid(1), (QStringList{"molto bene   ", Said('B')}));
    // The box showed the capital while the praise was said, and was emptied for B.
    EXPECT_EQ(voice.boxes[1], "A");
    EXPECT_TRUE(Text()->text().isEmpty());
    EXPECT_EQ(w->turn().currentLetter(), "B");
    EXPECT_FALSE(Find<QPushButton>("Command3d1")->isVisible());
}

TEST_F(Form1aTest, WrongKeysAreReproachedAndTheLetterStays) {
    Start();
    Draw('A');
    int n = 0;
    for (const QString& key :
         {QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("à"), QStringLiteral("b")}) {
        random.values = {(n + 0.5) / 6.0};
        Type(key);
        EXPECT_EQ(voice.spoken.back(), quirlano::kReproaches[std::size_t(n)].toLower())
            << key.toStdString();
        EXPECT_EQ(voice.boxes.back(), key.toUpper());
        EXPECT_TRUE(Text()->text().isEmpty());
        EXPECT_EQ(w->turn().currentLetter(), "A");
        ++n;
    }
    EXPECT_EQ(voice.spoken.size(), 5);
}

TEST_F(Form1aTest, AKeyBeforeTheFirstDrawIsWrong) {
    Start();
    Type("a");
    ASSERT_EQ(voice.spoken.size(), 1);
    EXPECT_TRUE(quirlano::kReproaches[0].toLower() == voice.spoken[0]);
    EXPECT_TRUE(Text()->text().isEmpty());
}

TEST_F(Form1aTest, PastedTextIsNotJudgedUntilOneCharacterIsLeft) {
    Start();
    Draw('C');
    Text()->setText("cd");
    EXPECT_EQ(Text()->text(), "CD");
    EXPECT_EQ(voice.spoken.size(), 1);
    random.values = {0.0, For('D')};
    QTest::keyClick(Text(), Qt::Key_Backspace);
    EXPECT_EQ(voice.spoken.mid(1), (QStringList{"molto bene   ", Said('D')}));
}

TEST_F(Form1aTest, AKeyHeldDownIsJudgedOnce) {
    Start();
    Draw('A');
    random.values = {0.0};
    QKeyEvent first(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", false);
    QApplication::sendEvent(Text(), &first);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true);
        QApplication::sendEvent(Text(), &repeat);
    }
    EXPECT_EQ(voice.spoken.size(), 2);
    EXPECT_TRUE(Text()->text().isEmpty());
}

// A key typed while the praise was said is judged against the new letter before its name is
// said; the stale name of the letter it replaced is not said at all.
TEST_F(Form1aTest, AQueuedKeyIsJudgedAgainstTheNewLetter) {
    Start();
    Draw('A');
    random.values = {0.0, For('B'), 0.0, For('C')};
    QCoreApplication::postEvent(Text(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    Type("a");
    EXPECT_EQ(voice.spoken.mid(1), (QStringList{"molto bene   ", "molto bene   ", Said('C')}));
    EXPECT_EQ(w->turn().currentLetter(), "C");
}

TEST_F(Form1aTest, WithoutASettingsFileTheOptionsLastUntilTheNextSpokenText) {
    Start();
    auto* english = Find<QAction>("menuxy");
    auto* adult = Find<QAction>("MenuESSE");
    english->trigger();
    adult->trigger();
    EXPECT_TRUE(english->isChecked());
    EXPECT_TRUE(w->data().settings.englishLetters);
    random.values = {For('K')};
    Find<QPushButton>("Command3d1")->click();
    // K was drawn with the option on; the settings file's absence then turned it off.
    EXPECT_EQ(w->turn().currentLetter(), "K");
    EXPECT_FALSE(english->isChecked());
    EXPECT_FALSE(adult->isChecked());

    // A settings file without the keys leaves the check marks as the user set them.
    Store("vOCIMBOX.INI", "VelocitaSuono= 200 \r\n");
    english->trigger();
    Type("k");
    EXPECT_TRUE(english->isChecked());
    Store("vOCIMBOX.INI", "LettereInglesi=0\r\nLettereESSE=-1\r\n");
    Type("k");
    EXPECT_FALSE(english->isChecked());
    EXPECT_TRUE(adult->isChecked());
}

TEST_F(Form1aTest, WithTheParlatoreTheRecordingsArePlayed) {
    Start();
    Find<QAction>("MenuMic")->trigger();
    EXPECT_FALSE(w->data().systemVoice);
    Draw('A');
    EXPECT_TRUE(voice.spoken.isEmpty());
    const auto names = sound.startedNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "a.wav");
    EXPECT_GT(clock.now(), 1.0);
}

TEST_F(Form1aTest, AMissingDictionaryEndsTheStartWithItsMessage) {
    fs::remove(folder / "ALESSICO.DAT");
    Make();
    EXPECT_FALSE(w->Load());
    EXPECT_EQ(dialogs.messages, QStringList{kTexts.noDictionary});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Form1aTest, AMissingRecordingEndsTheStartNamingIt) {
    fs::remove(folder / "wav" / "gn.wav");
    Make();
    EXPECT_FALSE(w->Load());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("GN.WAV", Qt::CaseInsensitive));
}

TEST_F(Form1aTest, AMissingLetterTableIsWrittenAgainAndTheGameStarts) {
    fs::remove(folder / "datiquirlano.txt");
    Make();
    EXPECT_TRUE(w->Load());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(fs::exists(folder / "datiquirlano.txt"));
}

TEST_F(Form1aTest, SettingsProgramsThatCannotStartAreReportedAndTheGameGoesOn) {
    Start();
    desktop.startSucceeds = false;
    Find<QAction>("menubopa")->trigger();
    Find<QAction>("Menuopz")->trigger();
    EXPECT_EQ(desktop.started, (QStringList{"vOCIMBOX.exe", "Parla_Ulvario.exe"}));
    EXPECT_EQ(dialogs.messages, (QStringList{kTexts.noVocimbox, kTexts.noUlvario}));
    EXPECT_EQ(dialogs.icons[0], platform::MessageIcon::Question);
    Draw('A');
    EXPECT_EQ(voice.spoken.size(), 1);
    desktop.startSucceeds = true;
    Find<QAction>("menubopa")->trigger();
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(Form1aTest, HelpAddressesAndInformation) {
    struct Restore {
        app::Contact built = app::ProgramContact();
        ~Restore() { app::ProgramContact() = built; }
    } restore;
    // A mail address built in, no home page: that item opens the help page.
    app::ProgramContact() = {QStringLiteral("autore@esempio.it"), {}};
    Start();
    Find<QPushButton>("Command3d3")->click();
    Find<QAction>("FileAiuto")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0], kTexts.quickHelp);
    EXPECT_EQ(dialogs.messages[1], kTexts.quickHelp);
    // The adult finds how to leave the child lock there too.
    EXPECT_TRUE(dialogs.messages[0].contains("Per sbloccare: tenere premuti insieme i due tasti"));
    EXPECT_EQ(dialogs.icons[0], platform::MessageIcon::Information);

    // The help page is missing from this folder: said so, nothing opened.
    Find<QAction>("MenuHLP")->trigger();
    EXPECT_EQ(dialogs.messages.size(), 3);
    Store("Quirlano.HTM", "<html></html>");
    for (const char* item : {"MenuHLP", "menuvoc", "MenuMail", "MenuPHP"})
        Find<QAction>(item)->trigger();
    ASSERT_EQ(desktop.opened.size(), 4u);
    EXPECT_TRUE(desktop.opened[0].isLocalFile());
    EXPECT_EQ(fs::path(desktop.opened[0].toLocalFile().toStdString()).filename(), "Quirlano.HTM");
    EXPECT_EQ(desktop.opened[2], QUrl("mailto:autore@esempio.it?subject=Quirlano"));
    EXPECT_EQ(desktop.opened[3], desktop.opened[0]);
    // Without a program for an address, the user is told which one could not be opened.
    desktop.openSucceeds = false;
    dialogs.messages.clear();
    for (const char* item : {"MenuMail", "MenuPHP"})
        Find<QAction>(item)->trigger();
    EXPECT_EQ(
        dialogs.messages,
        (QStringList{"Non è stato possibile aprire mailto:autore@esempio.it?subject=Quirlano: "
                     "manca un programma adatto.",
                     "Non è stato possibile aprire " + desktop.opened[0].toDisplayString() +
                         ": manca un programma adatto."}));
    desktop.openSucceeds = true;

    Find<QAction>("FileInfo")->trigger();
    Find<QAction>("FileInfo")->trigger();
    EXPECT_EQ(infoMade, 1);
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->objectName() == "frmInfo" && top->isVisible() && !top->isModal();
    EXPECT_EQ(shown, 1);
    // The game goes on beside it.
    Draw('A');
    EXPECT_EQ(voice.spoken.size(), 1);
}

// Runs `act` on the modal window in front once it is there and `ready`, from inside its event
// loop (never from inside one of the window's own waits).
template <class Window>
void WhenReady(std::function<bool(Window*)> ready, std::function<void(Window*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, ready, act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && ready(window)) {
            poll->stop();
            poll->deleteLater();
            act(window);
        }
    });
    poll->start(5);
}

// The word window once its first word has been said.
bool WordSaid(quirlano::Form1* words) {
    return words->cellsInUse() > 0 && words->findChild<QToolButton*>("Command3d1")->isEnabled();
}

TEST_F(Form1aTest, TheWordGameOpensModalAndGivesTheFocusBack) {
    Start();
    Draw('A');
    const qsizetype said = voice.spoken.size();
    WhenReady<quirlano::Form1>(WordSaid, [](quirlano::Form1* words) {
        words->findChild<QToolButton*>("Command3d1")->click();
    });
    Find<QPushButton>("Command3d4")->setFocus(); // as a click gives it
    Find<QPushButton>("Command3d4")->click();
    EXPECT_EQ(voice.spoken.size(), said + 1); // the word, nothing when going back
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(w->focusWidget(), Text());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Form1aTest, BackFromTheWordGameMenuItemTheAnswerBoxHasTheFocus) {
    Start();
    WhenReady<quirlano::Form1>(WordSaid, [](quirlano::Form1* words) {
        words->findChild<QAction*>("MenuTorna")->trigger();
    });
    Find<QPushButton>("Command3d2")->setFocus(); // wherever the focus was before
    Find<QAction>("MenuComponi")->trigger();
    EXPECT_EQ(w->focusWidget(), Text());
}

TEST_F(Form1aTest, EsciInTheWordGameEndsTheProgramWithoutFarewell) {
    Start();
    WhenReady<quirlano::Form1>(WordSaid, [](quirlano::Form1* words) {
        words->findChild<QAction*>("MenuFine")->trigger();
    });
    Find<QAction>("MenuComponi")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(voice.spoken.contains(kTexts.farewell.toLower()));
}

TEST_F(Form1aTest, TheDictionaryManagerOpensModal) {
    Start();
    WhenReady<quirlano::Form9>(
        [](quirlano::Form9* manager) {
            return manager->findChild<QPushButton*>("Command1")->isEnabled();
        },
        [](quirlano::Form9* manager) { manager->findChild<QPushButton*>("Command2")->click(); });
    Find<QAction>("Menudiz")->trigger();
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Form1aTest, EsciSaysGoodbyeAndWaitsForTheVoiceThenCloses) {
    Start();
    Find<QPushButton>("Command3d2")->click();
    EXPECT_EQ(voice.spoken, QStringList{"arrivederci alla prossima volta."});
    EXPECT_EQ(voice.finished, 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Form1aTest, FileEsciEndsWithoutAFarewell) {
    Start();
    Find<QAction>("FileEsci")->trigger();
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Form1aTest, LayoutFollowsTheWindowSize) {
    Start();
    w->setWindowState(Qt::WindowNoState);
    for (QSize size : {QSize(1000, 700), QSize(800, 600), QSize(300, 200), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        QApplication::processEvents();
        const QSize outer = w->frameGeometry().size();
        EXPECT_GE(outer.width(), 630);
        EXPECT_GE(outer.height(), 480);
        ExpectLaidOut(*w);
    }
    // Shown in the button's place, Label6 follows it.
    Draw('A');
    w->resize(QSize(1200, 800));
    QApplication::processEvents();
    ASSERT_TRUE(Find<QLabel>("Label6")->isVisible());
    ExpectLaidOut(*w);
}

// Wherever the keyboard went (a menu, a button, a message box), the next key is the child's
// answer.
TEST_F(Form1aTest, TheKeysComeBackToTheAnswerBox) {
    Start();
    Draw('S');
    auto typeWrong = [&](const char* after) {
        QApplication::processEvents();
        // Where a key typed now goes.
        QWidget* focus = w->focusWidget();
        ASSERT_EQ(focus, Text()) << after;
        const qsizetype said = voice.spoken.size();
        QTest::keyClick(focus, Qt::Key_X, Qt::NoModifier);
        EXPECT_EQ(voice.spoken.size(), said + 1) << after << ": the key was not judged";
    };
    auto* bar = w->menuBar();
    for (const char* menuName : {"Filemenu", "Menuopzioni", "FileAiutoMenu"}) {
        auto* menu = w->findChild<QMenu*>(menuName);
        ASSERT_TRUE(menu);
        // Opened with the mouse, closed with Esc.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget(); }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        typeWrong(menuName);
        // Opened with the keyboard, closed by a click outside it.
        bar->setActiveAction(menu->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget(); }));
        QTest::mouseClick(QApplication::activePopupWidget(), Qt::LeftButton, {}, QPoint(-50, -50));
        typeWrong(menuName);
    }
    // A button that took the focus and a message box over the window.
    QTest::mouseClick(Find<QPushButton>("Command3d3"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.back(), kTexts.quickHelp);
    typeWrong("Aiuto");
    Find<QPushButton>("Command3d3")->setFocus();
    w->activateWindow();
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(w.get());
    typeWrong("back to the window");
}

namespace {

// The value that picks praise or reproach `n` of six.
double Phrase(int n) {
    return (n % 6 + 0.5) / 6.0;
}

// One thing the child does, in a timed sequence.
struct Step {
    double at;     // seconds from the first draw
    QString key;   // typed; empty: the Lettera button
    char next = 0; // the letter a right key or the button draws
    int phrase = 0;
};

// The window with a voice that takes time, played by the clock: what a quick child hears.
class Form1aTimedVoiceTest : public Form1aTest {
protected:
    std::optional<fakes::TimedVoice> timed;

    void SetUp() override {
        Form1aTest::SetUp();
        machineVoice = &timed.emplace(clock);
    }

    // Every step in turn, the clock moved to its time; what each left on screen, by time.
    std::vector<std::pair<double, QString>> Play(const std::vector<Step>& steps) {
        std::vector<std::pair<double, QString>> shown;
        for (const Step& step : steps) {
            clock.sleepUntil(step.at);
            if (step.key.isEmpty()) {
                Draw(step.next);
            } else {
                random.values = {Phrase(step.phrase), For(step.next ? step.next : 'A')};
                Type(step.key);
            }
            shown.emplace_back(step.at, Caption("Label1"));
        }
        return shown;
    }
};

// `right` right keys `gap` seconds apart through `letters`, after drawing its first letter.
std::vector<Step> RightKeys(const std::string& letters, int right, double gap) {
    std::vector<Step> steps{{0, {}, letters[0]}};
    for (int i = 0; i < right; ++i)
        steps.push_back({gap * (i + 1), QString(QChar(letters[std::size_t(i)])).toLower(),
                         letters[std::size_t(i) + 1], i});
    return steps;
}

// `keys` wrong keys over `seconds`, from `start`, while A is asked for.
std::vector<Step> WrongKeys(double start, int keys, double seconds) {
    std::vector<Step> steps{{0, {}, 'A'}};
    for (int i = 0; i < keys; ++i)
        steps.push_back({start + seconds * i / keys, QStringLiteral("b"), 0, i});
    return steps;
}

// The letter whose speech `text` is; 0 for any other text.
char NamedLetter(const QString& text) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (text == Said(letter))
            return letter;
    return 0;
}

bool IsReproach(const QString& text) {
    return std::any_of(quirlano::kReproaches.begin(), quirlano::kReproaches.end(),
                       [&](const QString& r) { return r.toLower() == text; });
}

} // namespace

TEST_F(Form1aTimedVoiceTest, TheVoiceKeepsUpWithTheChild) {
    // Every letter but the English ones, then the pool starts again.
    const std::string cycle = "ABCDEFGHILMNOPQRSTUVZAB";
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList lastHeard; // whole, the last things heard, in this order
        double silentWithin;   // seconds after the last step
        int mostReproaches;
        double mostReproachSeconds;
    } cases[] = {
        {"22 right letters in 11 s",
         RightKeys(cycle, 22, 0.5),
         {quirlano::kPraises[21 % 6].toLower(), Said('B')},
         4.0,
         0,
         0},
        {"waiting for praise and name",
         RightKeys("AB", 1, 5.0),
         {Said('A'), quirlano::kPraises[0].toLower(), Said('B')},
         4.0,
         0,
         0},
        {"15 wrong keys in 1.2 s, once the name was said",
         WrongKeys(5.0, 15, 1.2),
         {},
         4.0,
         2,
         5.0},
        {"15 wrong keys in 1.2 s while the name is said",
         WrongKeys(0.3, 15, 1.2),
         {Said('A'), quirlano::kReproaches[0].toLower()},
         4.0,
         2,
         5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machineVoice = &timed.emplace(clock);
        Start();
        const double begin = clock.now();
        std::vector<Step> steps = c.steps;
        for (Step& step : steps)
            step.at += begin;
        const auto shown = Play(steps);
        const double last = steps.back().at;
        EXPECT_LE(timed->silentAt(), last + c.silentWithin);
        clock.advance(30);
        const auto& heard = timed->heard();
        ASSERT_GE(heard.size(), std::size_t(c.lastHeard.size()));
        for (qsizetype i = 0; i < c.lastHeard.size(); ++i) {
            const auto& h = heard[heard.size() - std::size_t(c.lastHeard.size() - i)];
            EXPECT_EQ(h.text, c.lastHeard[i]);
            EXPECT_TRUE(h.whole) << h.text.toStdString();
        }
        // No letter is named, not even in part, while another one is on screen.
        for (const auto& h : heard) {
            const char named = NamedLetter(h.text);
            if (named == 0)
                continue;
            QString onScreen = QStringLiteral("A"); // the design state
            for (const auto& [at, letter] : shown)
                if (at <= h.start)
                    onScreen = letter;
                else if (at < h.end && letter != onScreen)
                    onScreen = letter + QStringLiteral(" meanwhile");
            EXPECT_EQ(onScreen, QString(QChar(named)))
                << h.text.toStdString() << " from " << h.start - begin;
        }
        int reproaches = 0;
        double reproachSeconds = 0;
        for (const auto& h : heard)
            if (IsReproach(h.text)) {
                ++reproaches;
                reproachSeconds += h.end - h.start;
            }
        EXPECT_LE(reproaches, c.mostReproaches);
        EXPECT_LE(reproachSeconds, c.mostReproachSeconds);
        if (c.mostReproaches > 0) {
            EXPECT_GE(reproaches, 1);
        }
        w.reset();
        QApplication::processEvents();
    }
}

TEST_F(Form1aTimedVoiceTest, TheFarewellStopsWhatWasSaidAndIsHeardWholeBeforeTheEnd) {
    Start();
    // A praise and the next name still to say, then "Esci".
    Play({{0, {}, 'A'}, {5, QStringLiteral("a"), 'H', 1}});
    clock.advance(0.3);
    const double esci = clock.now();
    Find<QPushButton>("Command3d2")->click();
    EXPECT_FALSE(w->isVisible());
    // The window waited for it on the clock: nothing is left to say.
    EXPECT_FALSE(timed->pending());
    const auto& heard = timed->heard();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2].text, quirlano::kPraises[1].toLower());
    EXPECT_FALSE(heard[heard.size() - 2].whole);
    EXPECT_EQ(heard.back().text, kTexts.farewell.toLower());
    EXPECT_TRUE(heard.back().whole);
    EXPECT_EQ(heard.back().start, esci);
}

namespace {

// The keyboard grab as the lock asks for it: granted or refused, each call noted.
struct FakeGrab {
    bool grants = true;
    std::vector<std::pair<QWindow*, bool>> calls;
    quirlano::KeyboardGrab seam() {
        return [this](QWindow* window, bool grab) {
            calls.emplace_back(window, grab);
            return grants;
        };
    }
};

// A Ctrl key as X11 gives it: its symbol tells left from right.
void Control(QWindow* window, QEvent::Type type, bool right, bool autoRepeat = false) {
    QKeyEvent key(type, Qt::Key_Control, Qt::ControlModifier, right ? 105 : 37,
                  right ? 0xffe4 : 0xffe3, 0, QString(), autoRepeat);
    QApplication::sendEvent(window, &key);
}

// The lock's timer going off, without waiting for it.
void Tick(QWidget* window) {
    auto* poll = window->findChild<QTimer*>("SbloccoAttesa");
    ASSERT_TRUE(poll);
    ASSERT_TRUE(poll->isActive());
    QTimerEvent tick(poll->timerId());
    QApplication::sendEvent(poll, &tick);
}

// The desktop closing a window: its close box, its menu, Alt+F4.
bool DesktopCloses(QWidget* window) {
    QCloseEvent close;
    QApplication::sendEvent(window->windowHandle(), &close);
    QApplication::processEvents();
    return !window->isVisible();
}

// What an adult's controls look like while the windows are locked, and after.
struct LockedLook {
    bool fullScreen;
    bool menuBarShown;
    bool hint;
    bool operator==(const LockedLook&) const = default;
};
void PrintTo(const LockedLook& l, std::ostream* os) {
    *os << "{full screen " << l.fullScreen << ", menu bar " << l.menuBarShown << ", hint " << l.hint
        << "}";
}
constexpr LockedLook kLockedLook{true, false, true};
constexpr LockedLook kFreeLook{false, true, false};
LockedLook Look(QWidget* window) {
    auto* hint = window->findChild<QLabel*>("Sblocco");
    bool barShown = false;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        barShown = barShown || !bar->isHidden();
    return {window->isFullScreen(), barShown, hint && hint->isVisible()};
}

} // namespace

class ChildLockWindowTest : public Form1aTest {
protected:
    FakeGrab grab;

    void StartLockable() {
        // A test before may have ended the program: QCoreApplication::exit outside a loop makes
        // every later modal window return at once, until the application's loop runs again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Start();
        w->setKeyboardGrab(grab.seam());
    }
    void LockNow() {
        Find<QAction>("MenuBlocco")->trigger();
        QApplication::processEvents();
    }
    // The adult's gesture: both Ctrl keys held three seconds, the keyboard repeating meanwhile.
    void Gesture() {
        QWindow* window =
            QApplication::focusWindow() ? QApplication::focusWindow() : w->windowHandle();
        Control(window, QEvent::KeyPress, false);
        Control(window, QEvent::KeyPress, true);
        clock.advance(1.5);
        Control(window, QEvent::KeyRelease, true, true);
        Control(window, QEvent::KeyPress, true, true);
        clock.advance(1.6);
        random.values = {0.0, 0.99}; // 11 + 49
        Tick(w.get());
        Control(window, QEvent::KeyRelease, false);
        Control(window, QEvent::KeyRelease, true);
    }
    // The items for adults, each in a menu.
    const std::vector<const char*> adultItems = {"Menudiz", "MenuProgressi", "menuvoc", "FileEsci",
                                                 "Menuopz", "menubopa",      "MenuHLP", "MenuPHP",
                                                 "MenuMic", "MenuBlocco"};
};

TEST_F(ChildLockWindowTest, TheToggleLocksAndOnlyTheGestureWithTheRightSumUnlocks) {
    StartLockable();
    Find<QAction>("FileInfo")->setEnabled(false); // off before: it stays off after
    EXPECT_EQ(Find<QAction>("MenuBlocco")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(Find<QAction>("MenuBlocco")->text(), "&Blocca per il bambino");
    LockNow();

    ASSERT_TRUE(w->childLocked());
    EXPECT_TRUE(Find<QAction>("MenuBlocco")->isChecked());
    ASSERT_EQ(grab.calls.size(), 1u);
    EXPECT_EQ(grab.calls[0], std::make_pair(w->windowHandle(), true));
    EXPECT_EQ(Look(w.get()), kLockedLook);
    auto* hint = Find<QLabel>("Sblocco");
    EXPECT_TRUE(hint->text().startsWith("Per sbloccare: tieni premuti insieme i due tasti Ctrl"));
    EXPECT_EQ(hint->geometry().bottom(), w->height() - 1);
    EXPECT_GT(hint->y(), Find<QPushButton>("Command3d1")->geometry().bottom());
    for (const char* name : adultItems)
        EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QAction>("FileInfo")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("Command3d2")->isEnabled()); // Esci
    EXPECT_FALSE(DesktopCloses(w.get()));
    // The game goes on: letters, judged, and the buttons of the child.
    EXPECT_TRUE(Find<QPushButton>("Command3d1")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Command3d4")->isEnabled());
    Draw('B');
    random.values = {0.0, For('C')};
    Type("b");
    EXPECT_EQ(voice.spoken.mid(1), (QStringList{"molto bene   ", Said('C')}));
    // The item cannot unlock, should it be reached.
    Find<QAction>("MenuBlocco")->setEnabled(true);
    Find<QAction>("MenuBlocco")->trigger();
    Find<QAction>("MenuBlocco")->setEnabled(false);
    EXPECT_TRUE(w->childLocked());
    EXPECT_TRUE(Find<QAction>("MenuBlocco")->isChecked());

    // A wrong sum keeps it locked.
    dialogs.answers = {QStringLiteral("59")};
    Gesture();
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].prompt, "Quanto fa 11 + 49?");
    EXPECT_EQ(dialogs.prompts[0].title, "Sblocca il gioco");
    EXPECT_TRUE(w->childLocked());
    EXPECT_EQ(Look(w.get()), kLockedLook);

    dialogs.answers = {QStringLiteral("60")};
    Gesture();
    EXPECT_FALSE(w->childLocked());
    EXPECT_FALSE(Find<QAction>("MenuBlocco")->isChecked());
    ASSERT_EQ(grab.calls.size(), 2u);
    EXPECT_EQ(grab.calls[1], std::make_pair(w->windowHandle(), false));
    EXPECT_EQ(Look(w.get()), kFreeLook);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w->findChild<QLabel*>("Sblocco"));
    for (const char* name : adultItems)
        EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QAction>("FileInfo")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Command3d2")->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(DesktopCloses(w.get()));
}

TEST_F(ChildLockWindowTest, AKeyboardThatCannotBeHadIsSaidAndLeavesTheGameUnlocked) {
    StartLockable();
    grab.grants = false;
    LockNow();
    EXPECT_EQ(dialogs.messages, QStringList{kTexts.noKeyboardGrab});
    EXPECT_TRUE(dialogs.messages[0].startsWith("Non è stato possibile bloccare la tastiera"));
    EXPECT_FALSE(w->childLocked());
    EXPECT_FALSE(Find<QAction>("MenuBlocco")->isChecked());
    EXPECT_EQ(Look(w.get()), kFreeLook);
    for (const char* name : adultItems)
        EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
    EXPECT_FALSE(w->findChild<QTimer*>("SbloccoAttesa")->isActive());
}

// The offscreen platform has no keyboard to grab: the real grab is refused the same way.
TEST_F(ChildLockWindowTest, TheRealGrabRefusedOffscreenLeavesTheGameUnlocked) {
    Start();
    LockNow();
    EXPECT_EQ(dialogs.messages, QStringList{kTexts.noKeyboardGrab});
    EXPECT_FALSE(w->childLocked());
}

TEST_F(ChildLockWindowTest, TheWordGameOpenedWhileLockedIsLockedAndUnlocksWithTheGame) {
    StartLockable();
    LockNow();
    ASSERT_TRUE(w->childLocked());
    bool checked = false;
    WhenReady<quirlano::Form1>(WordSaid, [&](quirlano::Form1* words) {
        EXPECT_EQ(Look(words), kLockedLook);
        for (const char* name : {"MenuDiz", "MenuFine", "MenuTorna", "Menuhelp"})
            EXPECT_FALSE(words->findChild<QAction*>(name)->isEnabled()) << name;
        EXPECT_FALSE(words->findChild<QToolButton*>("Command3d3")->isEnabled()); // Esci
        EXPECT_TRUE(words->findChild<QToolButton*>("Command3d2")->isEnabled());  // Nuova parola
        EXPECT_FALSE(DesktopCloses(words));
        // The adult unlocks here: both windows are free again.
        dialogs.answers = {QStringLiteral("60")};
        Gesture();
        EXPECT_FALSE(w->childLocked());
        EXPECT_EQ(Look(words), kFreeLook);
        EXPECT_TRUE(words->windowState() & Qt::WindowMaximized);

        EXPECT_TRUE(words->findChild<QAction*>("MenuDiz")->isEnabled());
        EXPECT_TRUE(words->findChild<QToolButton*>("Command3d3")->isEnabled());
        checked = true;
        words->findChild<QToolButton*>("Command3d1")->click(); // Torna a Lettere
    });
    Find<QPushButton>("Command3d4")->click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Look(w.get()), kFreeLook);
}

TEST_F(ChildLockWindowTest, TorneALettereLeavesTheWordGameAndTheLetterGameStaysLocked) {
    StartLockable();
    LockNow();
    WhenReady<quirlano::Form1>(WordSaid, [](quirlano::Form1* words) {
        words->findChild<QToolButton*>("Command3d1")->click();
    });
    Find<QPushButton>("Command3d4")->click();
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(w->childLocked());
    EXPECT_EQ(Look(w.get()), kLockedLook);
    EXPECT_FALSE(DesktopCloses(w.get()));
    // And the next word game is locked again.
    bool locked = false;
    WhenReady<quirlano::Form1>(WordSaid, [&](quirlano::Form1* words) {
        locked = Look(words) == kLockedLook;
        words->findChild<QToolButton*>("Command3d1")->click();
    });
    Find<QPushButton>("Command3d4")->click();
    EXPECT_TRUE(locked);
}
