// SPDX-License-Identifier: GPL-3.0-or-later
// The word game's window, driven offscreen with the fake voice, fake draws and a small
// dictionary of one word per length.
#include "quirlano/windows/form1.h"

#include "fakes/find.h"
#include "fakes/game_folder.h"
#include "fakes/machine_test.h"
#include "fakes/print_qstring.h"
#include "fakes/timed_voice.h"
#include "metafile_builder.h"
#include "picture/picture.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress/record_file.h"
#include "quirlano/progress/recorder.h"
#include "quirlano/words/word_turn.h"
#include "speech/durations.h"
#include "speech/engine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <fstream>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The value that makes the length draw give `length` when the cell limit is 8.
double LengthFor(int length) {
    // Drives the word game window Form1 offscreen. SetUp fills a game folder with pictures, builds
    // the parlatore and GameVoice as in the speech tests, loads the letter table and writes a
    // dictionary with one word for each length from 5 to 8. Open builds Form1 with a speak
    // callback that goes through GameSpeak and returns speakOn, and a manager callback that counts
    // openings and returns managerAnswer. It scripts the random draws so the first word has a
    // chosen length, for example 5 as 0.25 and 6 as 0.5, with 8 taking 0.9 instead of 1.0. Type
    // sends press and release events straight to one cell's box, so the tests decide which cell
    // receives each key.
    return length == 8 ? 0.9 : (length - 4) / 4.0;
}

// What the game says for a letter: its short name, as the voice gets it.
QString Name(char letter) {
    // Lower-cased because GameSpeak lower-cases every text before the voice gets it, so this
    // matches what voice.spoken records.
    return LetterName(DefaultLetterTable(), QChar(letter), false).toLower();
}

class Form1Test : public fakes::MachineTest {
protected:
    QUIRLANO1 data;
    std::optional<speech::Parlatore> parlatore;
    std::optional<GameVoice> game;
    // Emplaced for each case of the timed test and handed to a new GameVoice in place of the
    // fixture's voice.
    std::optional<fakes::TimedVoice> timedVoice;
    std::unique_ptr<Form1> w;
    // Returned by the speak callback. False ends the game, as the last test shows.
    bool speakOn = true;
    int managerOpened = 0;
    bool managerAnswer = true;

    void SetUp() override {
        fakes::FillGameFolder(fake, PROGRAM_DIR, {PICTURES_DIR, {}});
        parlatore.emplace(folder, speech::MeasureUnitDurations(folder).durations, sound, clock);
        game.emplace(data, GameMachine{folder, dialogs, voice}, *parlatore);
        // The Name helper reads the default table, so the table loaded here must be the one read
        // from the folder.
        ASSERT_EQ(game->LoadLetterTable(), LetterTableLoad::Read);
        Dictionary({{5, "PALLA"}, {6, "MATITA"}, {7, "GIRAFFA"}, {8, "ELEFANTE"}});
    }
    void TearDown() override {
        // The window is destroyed and pending events are handled while the fixture's game and
        // voice still exist.
        w.reset();
        QApplication::processEvents();
    }
    // A dictionary of these words, one list per length.
    void Dictionary(const std::vector<std::pair<int, QString>>& words) {
        WordLists lists;
        for (const auto& [length, word] : words)
            ListOf(lists, length).push_back(word);
        WriteProgress quiet;
        // Calling it again rewrites the whole dictionary, which is how one test leaves only a word
        // of length 7.
        ASSERT_EQ(WriteDictionary(folder, lists, quiet, data.sections), WriteResult::Written);
    }
    // The window at a given size; its first word is drawn with `length` once it shows.
    void Open(int length, QSize size = {1000, 700}) {
        w = std::make_unique<Form1>(
            data, fake.machine(),
            [this](QString text, const Cue& cue) {
                game->GameSpeak(text, cue);
                return speakOn;
            },
            [this](QWidget*) {
                ++managerOpened;
                return managerAnswer;
            });
        // A normal window state, so the requested size is the one used.
        w->setWindowState(Qt::WindowNoState);
        w->resize(size);
        // The first value picks the length and the second picks the word within that list. Both
        // are read when the window shows.
        random.values = {LengthFor(length), 0.0};
        w->show();
        // Shown, or already closed by a voice that failed.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return w->isHidden() || w->windowHandle()->isExposed(); }));
        QApplication::processEvents();
    }
    template <class T> T* Find(const QString& name) { return fakes::Find<T>(w.get(), name); }
    QLineEdit* Box(int i) { return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(i)); }
    QLabel* Letter(int i) { return Find<QLabel>(QStringLiteral("Label4_%1").arg(i)); }
    PictureBox* Picture(int i) { return Find<PictureBox>(QStringLiteral("Picture1_%1").arg(i)); }
    QToolButton* Button(const char* name) { return Find<QToolButton>(QString::fromLatin1(name)); }
    QString Shown() {
        QString word;
        // The word is read back from the labels of the cells in use only.
        for (int i = 0; i < w->cellsInUse(); ++i)
            word += Letter(i)->text();
        return word;
    }
    int ClientWidth() { return Find<QWidget>(QStringLiteral("client"))->width(); }
    void Type(int cell, const QString& key, bool autoRepeat = false) {
        QLineEdit* box = Box(cell);
        box->setFocus();
        // The key is carried as text with Qt::Key_unknown. autoRepeat marks a held key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key, autoRepeat);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key, autoRepeat);
        QApplication::sendEvent(box, &release);
    }
    void TypeWord(const QString& word) {
        for (int i = 0; i < word.size(); ++i)
            Type(i, word.mid(i, 1).toLower());
    }
};

} // namespace

TEST_F(Form1Test, TheFirstShowDrawsAWordAndBuildsItsRowCentred) {
    Open(6);
    EXPECT_EQ(Shown(), "MATITA");
    EXPECT_EQ(voice.spoken, QStringList{"matita"});
    ASSERT_EQ(w->cellsInUse(), 6);
    // Cells are 90 pixels apart, starting at RowLeft for the client width and the number of cells.
    const int x0 = RowLeft(ClientWidth(), 6);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Picture(i)->isVisible(), i < 6) << i;
        EXPECT_EQ(Letter(i)->isVisible(), i < 6) << i;
        EXPECT_EQ(Box(i)->isVisible(), i < 6) << i;
        if (i >= 6)
            continue;
        EXPECT_EQ(Letter(i)->x(), x0 + 90 * i);
        EXPECT_EQ(Box(i)->x(), x0 + 90 * i);
        EXPECT_TRUE(Box(i)->text().isEmpty());
        // The letter's picture, made small enough for its cell.
        const auto& picture = Picture(i)->picture();
        ASSERT_TRUE(picture) << i;
        // Each picture is scaled to fit its cell, at most 82 x 61.
        EXPECT_LE(picture->width(), 82);
        EXPECT_LE(picture->height(), 61);
    }
    EXPECT_EQ(w->focusWidget(), Box(0));
    EXPECT_TRUE(Button("Command3d1")->isEnabled());
    EXPECT_TRUE(Button("Command3d2")->isEnabled());
    // The random source is reseeded once before the length draw and once before the word draw.
    EXPECT_GE(random.reseeds, 2); // before the length and before the word
}

// A picture larger than its cell is made at the cell's size, once: one that would cost too much
// at its own size still shows.
TEST_F(Form1Test, APictureLargerThanItsCellIsDrawnOnceAtTheCellsSize) {
    const int side = picture::kMaxSide;
    // A square picture of kMaxSide with 40 filled ellipses. It is too costly to load at its own
    // size, as the next ASSERT shows.
    picture::test::WmfBuilder costly(QRect(0, 0, side, side), 96);
    costly.brush(0, Qt::red).select(0);
    for (int i = 0; i < 40; ++i)
        costly.ellipse(0, 0, side, side);
    const QByteArray bytes = costly.finish();
    std::ofstream(folder / "p.wmf", std::ios::binary | std::ios::trunc)
        .write(bytes.constData(), bytes.size());
    ASSERT_FALSE(picture::LoadPicture(folder / "p.wmf"));
    Open(5);
    ASSERT_EQ(Shown(), "PALLA");
    const auto& shown = Picture(0)->picture();
    ASSERT_TRUE(shown);
    // Fitted to the 61-pixel cell height, the square becomes 61 x 61 and keeps its red fill.
    EXPECT_EQ(shown->size(), QSize(61, 61));
    EXPECT_EQ(shown->pixelColor(30, 30), QColor(Qt::red));
}

TEST_F(Form1Test, TypingTheWordNamesEachLetterThenSaysBeneAndDrawsTheNext) {
    Open(5);
    // The next draw is set before the last letter is typed, so the word that follows "bene" has
    // length 7.
    random.values = {LengthFor(7), 0.0};
    TypeWord("PALLA");
    EXPECT_EQ(voice.spoken, (QStringList{"palla", Name('P'), Name('A'), Name('L'), Name('L'),
                                         Name('A'), "bene", "giraffa"}));
    EXPECT_EQ(Shown(), "GIRAFFA");
    EXPECT_TRUE(Box(0)->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), Box(0));
}

TEST_F(Form1Test, ARightLetterStaysAndTheFocusMovesOn) {
    Open(5);
    Type(0, "P"); // capitals are right too
    EXPECT_EQ(Box(0)->text(), "P");
    // A right letter stays and moves the focus to the next cell.
    EXPECT_EQ(w->focusWidget(), Box(1));
    // A box that holds its letter takes no second one.
    Type(0, "x");
    EXPECT_EQ(Box(0)->text(), "P");
    // Erased, it says nothing; typed again, it is named again.
    const qsizetype said = voice.spoken.size();
    Box(0)->clear();
    EXPECT_EQ(voice.spoken.size(), said);
    Type(0, "p");
    EXPECT_EQ(voice.spoken.back(), Name('P'));
}

TEST_F(Form1Test, WrongCharactersSayNoAndEmptyTheBox) {
    Open(5);
    for (const QString& key :
         {QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("à"), QStringLiteral("b")}) {
        Type(1, key);
        EXPECT_EQ(voice.spoken.back(), "no") << key.toStdString();
        EXPECT_TRUE(Box(1)->text().isEmpty());
        EXPECT_EQ(w->focusWidget(), Box(1));
    }
    // One "palla" and one "no" for each of the four keys: a digit, a space, an accented letter and
    // a wrong letter.
    EXPECT_EQ(voice.spoken.size(), 5);
}

TEST_F(Form1Test, AHeldKeyIsOneAnswer) {
    Open(5);
    Type(0, "b");
    // Auto-repeated presses of a held key are not judged again.
    Type(0, "b", true);
    Type(0, "b", true);
    EXPECT_EQ(voice.spoken, (QStringList{"palla", "no"}));
}

// Each judged cell is one line of the playing child's file: a held key too.
TEST_F(Form1Test, EachJudgedCellIsKeptForTheChild) {
    progress::ProgressRecorder recorder(folder, QStringLiteral("Anna"), clock, dialogs);
    Open(5);
    w->setRecorder(&recorder);
    Type(0, "b");
    Type(0, "b", true);
    Type(0, "p");
    Type(1, "a");
    struct Cell {
        std::string word;
        int cell;
        char32_t letter, key;
        bool right;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> kept;
    for (const auto& r :
         progress::ReadRecords(progress::ChildRecordFile(folder, QStringLiteral("Anna")))) {
        EXPECT_EQ(r.kind, progress::Record::Kind::WordCell);
        kept.push_back({r.word, r.cell, r.letter, r.key, r.right});
    }
    // The auto-repeated 'b' adds no line. Cells are counted from 1 and keys are stored in upper
    // case.
    EXPECT_EQ(kept, (std::vector<Cell>{{"PALLA", 1, U'P', U'B', false},
                                       {"PALLA", 1, U'P', U'P', true},
                                       {"PALLA", 2, U'A', U'A', true}}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The word game with a voice that takes time, played by the clock.
TEST_F(Form1Test, WithATimedVoiceANewWordStopsWhatTheOldOneStillHadToSay) {
    struct Key {
        double after; // seconds after the one before
        int cell;     // -1: the "Nuova parola" button
        const char* key;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        QStringList lastHeard; // whole, in this order
        QStringList neverHeard;
        int mostNo;
    } const cases[] = {
        {"the word typed quickly",
         {{0.3, 0, "p"}, {0.3, 1, "a"}, {0.3, 2, "l"}, {0.3, 3, "l"}, {0.3, 4, "a"}},
         {Name('A'), "bene", "matita"},
         {},
         0},
        {"a new word asked for while the names are said",
         {{0.1, 0, "p"}, {0.1, 1, "a"}, {0.1, -1, ""}},
         {"matita"},
         {Name('P'), Name('A')},
         0},
        {"a burst of wrong keys",
         {{1, 0, "x"}, {0.1, 0, "x"}, {0.1, 0, "x"}, {0.1, 0, "x"}},
         {},
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TimedVoice& timed = timedVoice.emplace(clock);
        game.emplace(data, GameMachine{folder, dialogs, timed}, *parlatore);
        Open(5);
        for (const Key& k : c.keys) {
            clock.advance(k.after);
            // Any new word drawn during the case has length 6, so it is MATITA.
            random.values = {LengthFor(6), 0.0};
            if (k.cell < 0)
                Button("Command3d2")->click();
            else
                Type(k.cell, k.key);
        }
        const double last = clock.now();
        // When the last key is pressed, the voice must have at most 4 seconds of speech left.
        EXPECT_LE(timed.silentAt(), last + 4.0);
        // Thirty seconds let everything still queued finish before heard() is read.
        clock.advance(30);
        const auto& heard = timed.heard();
        ASSERT_GE(heard.size(), std::size_t(c.lastHeard.size()));
        for (qsizetype i = 0; i < c.lastHeard.size(); ++i) {
            // The expected texts are compared with the tail of heard() in order, and each must
            // have been heard whole.
            const auto& h = heard[heard.size() - std::size_t(c.lastHeard.size() - i)];
            EXPECT_EQ(h.text, c.lastHeard[i]);
            EXPECT_TRUE(h.whole) << h.text.toStdString();
        }
        for (const QString& dropped : c.neverHeard)
            EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), [&](const auto& h) {
                return h.text == dropped;
            })) << dropped.toStdString();
        // In the burst of four wrong keys, at most two "no" are heard.
        EXPECT_LE(
            std::count_if(heard.begin(), heard.end(), [](const auto& h) { return h.text == "no"; }),
            c.mostNo);
        w.reset();
        QApplication::processEvents();
    }
}

TEST_F(Form1Test, TheLastCellEndsTheWordEvenWithEarlierBoxesEmpty) {
    Open(5);
    random.values = {LengthFor(8), 0.0};
    // Typing the last cell right ends the word even though cells 0 to 3 are empty. The next word
    // is drawn with length 8.
    Type(4, "a");
    EXPECT_EQ(voice.spoken, (QStringList{"palla", Name('A'), "bene", "elefante"}));
    EXPECT_EQ(w->cellsInUse(), 8);
}

// The draw follows the cells that fit: 600 pixels hold 6, so 7 and 8 never come.
TEST_F(Form1Test, ANarrowWindowDrawsShorterWords) {
    Open(5, {640, 520});
    // Even the highest draw, 0.99, gives at most 7 cells, and the row never starts left of the
    // client area.
    ASSERT_EQ(CellLimit(ClientWidth()), 7);
    for (double r : {0.0, 0.99}) {
        random.values = {r, 0.0};
        w->NewWord();
        EXPECT_LE(w->cellsInUse(), 7);
        EXPECT_GE(RowLeft(ClientWidth(), w->cellsInUse()), 0);
    }
}

TEST_F(Form1Test, LayoutKeepsEverythingCentredAndUnusedCellsHidden) {
    Open(5);
    for (QSize size : {QSize(1200, 800), QSize(700, 500), QSize(200, 100)}) {
        w->resize(size);
        QApplication::processEvents();
        // Never smaller than 630 x 470 outside.
        EXPECT_GE(w->frameGeometry().width(), 630);
        EXPECT_GE(w->frameGeometry().height(), 470);
        const int width = ClientWidth();
        // The buttons are placed around the centre of the client area. For a client 1000 pixels
        // wide, left is 442 and Command3d2 sits at x 222.
        const int left = (width - 116) / 2;
        EXPECT_EQ(Button("Command3d2")->x(), left - 220);
        EXPECT_EQ(Button("Command3d1")->x(), left - 75);
        EXPECT_EQ(Button("Command3d4")->x(), left + 75);
        EXPECT_EQ(Button("Command3d3")->x(), left + 220);
        EXPECT_EQ(Button("Command3d2")->y(), 332);
        EXPECT_EQ(Letter(0)->x(), RowLeft(width, 5));
        // Cell 4 is 4 x 90 = 360 pixels right of cell 0.
        EXPECT_EQ(Letter(4)->x(), RowLeft(width, 5) + 360);
        EXPECT_EQ(Letter(0)->y(), 84);
        for (int i = 5; i < 8; ++i) {
            EXPECT_FALSE(Picture(i)->isVisible()) << i;
            EXPECT_FALSE(Letter(i)->isVisible()) << i;
            EXPECT_FALSE(Box(i)->isVisible()) << i;
        }
    }
}

TEST_F(Form1Test, WithoutWordsOfTheDrawnLengthAnotherLengthIsTaken) {
    Dictionary({{7, "GIRAFFA"}});
    Open(5);
    // Length 5 is drawn but only length 7 has words, so GIRAFFA comes without a message.
    EXPECT_EQ(Shown(), "GIRAFFA");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A missing dictionary says so once; the word before is laid out again and the game goes on.
TEST_F(Form1Test, AMissingDictionaryIsReportedAndTheGameGoesOn) {
    Open(5);
    fs::remove(folder / "ALESSICO.DAT");
    random.values = {LengthFor(8), 0.0};
    Button("Command3d2")->click();
    // The dictionary vanishes after the first word. Asking for a new word gives one error, and
    // PALLA is laid out again.
    EXPECT_EQ(dialogs.messages,
              QStringList{"Errore 0002: Non trovato file di vocabolario aLESSICO.DAT"});
    EXPECT_EQ(Shown(), "PALLA");
    EXPECT_EQ(w->cellsInUse(), 5);
    EXPECT_TRUE(Button("Command3d2")->isEnabled());
    TypeWord("PALLA"); // and it can be finished, and it comes again
    // Finishing PALLA draws again, and with no dictionary PALLA comes back.
    EXPECT_EQ(voice.spoken.mid(voice.spoken.size() - 2), (QStringList{"bene", "palla"}));
}

TEST_F(Form1Test, WithoutAnyWordNoCellIsShownAndTheChildCanAskAgain) {
    fs::remove(folder / "ALESSICO.DAT");
    Open(5);
    // With no word at all, no cell is shown, nothing is said and no box takes focus. The button
    // for a new word stays enabled.
    EXPECT_EQ(w->cellsInUse(), 0);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_TRUE(Button("Command3d2")->isEnabled());
    EXPECT_FALSE(Box(0)->hasFocus());
}

// Back to the cell being typed, not to the first one, which is already done and takes no key.
TEST_F(Form1Test, HelpThenTheCellBeingTyped) {
    Open(5);
    Type(0, "p");
    Button("Command3d4")->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], kWordHelp);
    // After help, the focus goes back to cell 1, since cell 0 already holds its letter.
    EXPECT_TRUE(dialogs.messages[0].startsWith("Quirlano con maestro multimediale\rQuesta parte"));
    EXPECT_EQ(dialogs.icons[0], platform::MessageIcon::Information);
    EXPECT_EQ(w->focusWidget(), Box(1));
    // The Menuhelp action shows the same help as the button.
    Find<QAction>(QStringLiteral("Menuhelp"))->trigger();
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// Every control has an access key of its own: Alt+T goes back to the letters, Alt+A is the help.
TEST_F(Form1Test, EachControlHasItsOwnAccessKey) {
    Open(5);
    QStringList keys;
    for (const char* name : {"Command3d1", "Command3d2", "Command3d3", "Command3d4"}) {
        const QString text = Button(name)->text();
        const qsizetype amp = text.indexOf('&');
        ASSERT_GE(amp, 0) << name;
        keys << text.mid(amp + 1, 1).toUpper();
    }
    // The menu bar's too: a key shared moves the focus between its owners and clicks none.
    for (QAction* menu : w->findChild<QMenuBar*>()->actions())
        keys << menu->text().mid(menu->text().indexOf('&') + 1, 1).toUpper();
    keys.removeDuplicates();
    // Six distinct letters over the buttons and the menus means no access key is shared.
    EXPECT_EQ(keys.size(), 6) << keys.join(' ').toStdString();
    EXPECT_EQ(Button("Command3d4")->text(), "&Aiuto");
}

// A menu closed with Esc gives the keys back to the cell being typed.
TEST_F(Form1Test, AClosedMenuGivesTheKeysBackToTheCell) {
    Open(5);
    Type(0, "p");
    auto* bar = w->findChild<QMenuBar*>();
    auto* menu = w->findChild<QMenu*>(QStringLiteral("menufile"));
    ASSERT_TRUE(bar && menu);
    // The file menu is opened with the mouse, the popup closes with Escape, and the next key must
    // reach cell 1 and be named.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget(); }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(w->focusWidget(), Box(1));
    QTest::keyClick(w->focusWidget(), Qt::Key_A);
    EXPECT_EQ(voice.spoken.back(), Name('A'));
}

TEST_F(Form1Test, LeavingBackToTheLettersOrEndingTheProgram) {
    struct Case {
        const char* control;
        bool ends;
    } const cases[] = {
        {"Command3d1", false},
        {"MenuTorna", false},
        {"Command3d3", true},
        {"MenuFine", true},
    };
    for (const Case& c : cases) {
        Open(5);
        voice.spoken.clear();
        // Controls that are not buttons are menu actions and are triggered instead.
        if (auto* button = w->findChild<QToolButton*>(QString::fromLatin1(c.control)))
            button->click();
        else
            Find<QAction>(QString::fromLatin1(c.control))->trigger();
        EXPECT_FALSE(w->isVisible()) << c.control;
        EXPECT_EQ(w->endRequested(), c.ends) << c.control;
        EXPECT_TRUE(voice.spoken.isEmpty()) << c.control; // no farewell
        // currentWord lives in data, which the test owns, so it keeps its 5 letters after the
        // window closes.
        EXPECT_EQ(data.currentWord.size(), 5);            // the word outlives the window
    }
}

TEST_F(Form1Test, BackFromTheDictionaryManagerANewWord) {
    Open(5);
    random.values = {LengthFor(6), 0.0};
    // Back from the manager, a new word is drawn with the length scripted just above.
    Find<QAction>(QStringLiteral("MenuDiz"))->trigger();
    EXPECT_EQ(managerOpened, 1);
    EXPECT_EQ(Shown(), "MATITA");
    // A manager that lost the dictionary ends the program.
    managerAnswer = false;
    // A false answer from the manager ends the program and closes the window.
    Find<QAction>(QStringLiteral("MenuDiz"))->trigger();
    EXPECT_TRUE(w->endRequested());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Form1Test, AVoiceThatFailsForGoodEndsTheGame) {
    speakOn = false;
    // The first word's speech already fails, which is why Open accepts a window that is hidden.
    Open(5);
    EXPECT_TRUE(w->endRequested());
    EXPECT_FALSE(w->isVisible());
}
