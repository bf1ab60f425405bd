// SPDX-License-Identifier: GPL-3.0-or-later
// Who is playing the alphabet game, and the keys kept in that child's record file.
#include "quirlano/windows/form1a.h"

#include "quirlano/windows/form1.h"

#include "fakes/find.h"
#include "fakes/game_folder.h"
#include "fakes/machine_test.h"
#include "fakes/print_qstring.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress/record_file.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace fs = std::filesystem;
using quirlano::Form1a;
namespace progress = quirlano::progress;

namespace {

// The value that makes the draw pick `letter`.
double For(char letter) {
    // The value sits in the middle of the letter's twenty-sixth of the range. For C it is (2 +
    // 0.5) / 26 ≈ 0.096, halfway between 2/26 and 3/26.
    return (letter - 'A' + 0.5) / 26.0;
}

// A judged key as the tests compare it.
struct Key {
    char32_t letter, key;
    bool right, firstTry;
    int ms;
    // The defaulted comparison checks all five fields, so EXPECT_EQ on two vectors of Key compares
    // each kept record in order.
    bool operator==(const Key&) const = default;
};
// Lets gtest print a Key in failure messages. The char casts show only plain ASCII letters and
// keys readably.
void PrintTo(const Key& k, std::ostream* os) {
    *os << "{" << char(k.letter) << " " << char(k.key) << " right " << k.right << " first "
        << k.firstTry << " " << k.ms << " ms}";
}

// Each test gets a freshly filled game folder. The window is built only when a test calls Start or
// StartForModals, so a test can change the folder first.
class Form1aProgressTest : public fakes::MachineTest {
protected:
    std::unique_ptr<Form1a> w;

    void SetUp() override { fakes::FillGameFolder(fake, PROGRAM_DIR, {{}, PROGRAM_DIR}); }
    void TearDown() override {
        // The window is destroyed before events are processed, so its deferred deletions and
        // queued events run now rather than during the next test.
        w.reset();
        QApplication::processEvents();
    }
    void Start() {
        // The second argument makes the information dialog; a bare QDialog is enough here.
        w = std::make_unique<Form1a>(fake.machine(), [] { return new QDialog; });
        ASSERT_TRUE(w->Load());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Start, for a test that opens modal windows.
    void StartForModals() {
        // A test before may have ended the program: QCoreApplication::exit outside a loop makes
        // every later modal window return at once, until the application's loop runs again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Start();
    }
    template <class T> T* Find(const char* name) { return fakes::Find<T>(w.get(), name); }
    QLineEdit* Text() { return Find<QLineEdit>("Text1"); }
    QAction* Item() { return Find<QAction>("MenuBambino"); }
    void Draw(char letter) {
        // The next draw is set before Lettera is clicked, so that click shows `letter`.
        random.values = {For(letter)};
        Find<QPushButton>("Command3d1")->click();
    }
    void Type(const QString& key, bool autoRepeat = false) {
        // Only a press is sent, with no release; autoRepeat marks the repeats the keyboard sends
        // while a key is held.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key, autoRepeat);
        QApplication::sendEvent(Text(), &press);
    }
    // Reads the child's record file and keeps only the fields the tests compare. The default child
    // is used unless one is named.
    std::vector<Key> Kept(const QString& child = progress::kDefaultChild) {
        std::vector<Key> keys;
        for (const auto& r : progress::ReadRecords(progress::ChildRecordFile(folder, child)))
            keys.push_back({r.letter, r.key, r.right, r.firstTry, r.ms});
        return keys;
    }
};

TEST_F(Form1aProgressTest, EachJudgedKeyIsKeptForTheDefaultChild) {
    Start();
    EXPECT_EQ(Item()->text(), "&Bambino che gioca: Bambino ...");
    Draw('A');
    // Times count from the draw, not from the last key. 'b' after 2.0 s is wrong on the first try
    // (2000 ms); 'a' 1.5 s later is right but not first (3500 ms).
    clock.advance(2.0);
    // One value picks the reproach; on the right key a second value also draws the next letter, C.
    random.values = {0.0};
    Type("b");
    clock.advance(1.5);
    random.values = {0.0, For('C')};
    Type("a");
    EXPECT_EQ(Kept(),
              (std::vector<Key>{{U'A', U'B', false, true, 2000}, {U'A', U'A', true, false, 3500}}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Form1aProgressTest, AKeyHeldDownIsOneRecord) {
    Start();
    Draw('A');
    random.values = {0.0};
    Type("b");
    // The five repeats of a held key add no record; only the first press is kept.
    for (int i = 0; i < 5; ++i)
        Type("b", true);
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(Form1aProgressTest, AFolderThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    // A file stored where the progress folder should be means records cannot be written.
    fake.Store(progress::kProgressFolder, "not a folder");
    Start();
    Draw('A');
    // Three keys fail to be kept, yet only one message is shown, and the right 'a' still moves the
    // game on to D.
    for (const char* key : {"b", "c", "a"}) {
        random.values = {0.0, For('D')};
        Type(key);
    }
    EXPECT_EQ(dialogs.messages, QStringList{progress::kProgressNotKept});
    EXPECT_EQ(w->turn().currentLetter(), "D");
}

TEST_F(Form1aProgressTest, TheChosenChildNamesTheItemAndIsRememberedForTheNextStart) {
    Start();
    // The first answer is trimmed and its inner run of spaces is cut to one. "Luca" is left for
    // the second trigger further down.
    dialogs.answers = {QStringLiteral("  anna  maria "), QStringLiteral("Luca")};
    Item()->trigger();
    EXPECT_EQ(Item()->text(), "&Bambino che gioca: anna maria ...");
    EXPECT_EQ(w->windowTitle(), quirlano::kMainTitle);
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].prompt, quirlano::kChildPrompt);
    EXPECT_EQ(dialogs.prompts[0].initial, "Bambino");
    Draw('A');
    random.values = {0.0, For('B')};
    Type("a");
    EXPECT_EQ(Kept(QStringLiteral("anna maria")).size(), 1u);
    // Records go only to the chosen child, so the default child's file stays empty.
    EXPECT_TRUE(Kept().empty());

    // A new window on the same folder starts with her, and offers the children with a file.
    w.reset();
    Start();
    EXPECT_EQ(Item()->text(), "&Bambino che gioca: anna maria ...");
    Item()->trigger();
    ASSERT_EQ(dialogs.choices.size(), 2u);
    // Only children with a record file are offered. Luca has none yet, so the list holds only anna
    // maria.
    EXPECT_EQ(dialogs.choices[1], QStringList{"anna maria"});
    EXPECT_EQ(Item()->text(), "&Bambino che gioca: Luca ...");
    EXPECT_EQ(progress::ReadChosenChild(folder), "Luca");
}

TEST_F(Form1aProgressTest, ARefusedNameIsSaidAndAskedAgainCancelKeepsTheChild) {
    Start();
    const QString tooLong(31, QChar(u'a'));
    // "Anna3" and 31 letters are both refused; nullopt is a cancel, which ends the asking at the
    // third prompt.
    dialogs.answers = {QStringLiteral("Anna3"), tooLong, std::nullopt};
    Item()->trigger();
    EXPECT_EQ(dialogs.messages, (QStringList{quirlano::kChildRefused, quirlano::kChildRefused}));
    ASSERT_EQ(dialogs.prompts.size(), 3u);
    EXPECT_EQ(dialogs.prompts[1].initial, "Anna3"); // what was typed, to be put right
    EXPECT_EQ(Item()->text(), "&Bambino che gioca: Bambino ...");
    // A cancel leaves no chosen-child file behind.
    EXPECT_FALSE(fs::exists(folder / progress::kChosenChildFile));
}

TEST_F(Form1aProgressTest, TheItemsForAdultsAreOutOfReachWhileTheChildLockIsOn) {
    StartForModals();
    // The grab always succeeds, so the lock takes hold offscreen.
    w->setKeyboardGrab([](QWindow*, bool) { return true; });
    EXPECT_TRUE(Item()->shortcut().isEmpty());
    Find<QAction>("MenuBlocco")->trigger();
    ASSERT_TRUE(w->childLocked());
    EXPECT_FALSE(Item()->isEnabled());
    EXPECT_FALSE(Find<QAction>("MenuProgressi")->isEnabled());
    // Reached all the same, they ask and show nothing.
    Item()->setEnabled(true);
    Item()->trigger();
    EXPECT_TRUE(dialogs.prompts.empty());
    QString opened;
    // The single shot runs inside any modal loop that opens. It records the window's name and
    // closes it, so the test cannot hang.
    QTimer::singleShot(0, w.get(), [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    Find<QAction>("MenuProgressi")->setEnabled(true);
    Find<QAction>("MenuProgressi")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
}

// The summary of the chosen child's play, from the File menu, after the word game.
TEST_F(Form1aProgressTest, TheProgressItemShowsTheChosenChildsSummary) {
    StartForModals();
    dialogs.answers = {QStringLiteral("Luca")};
    Item()->trigger();
    Draw('A');
    random.values = {0.0, For('B')};
    Type("a");
    auto* item = Find<QAction>("MenuProgressi");
    EXPECT_EQ(item->text(), "&Progressi ...");
    // The item is reached by Ctrl+R.
    EXPECT_EQ(item->shortcut().toString().toStdString(), "Ctrl+R");
    const auto items = Find<QMenu>("Filemenu")->actions();
    const auto componi = items.indexOf(Find<QAction>("MenuComponi"));
    ASSERT_GE(componi, 0);
    // The item sits directly after Componi in the File menu.
    EXPECT_EQ(items.value(componi + 1), item);

    QString title, shownA;
    // This runs inside the summary dialog's own loop. The name is checked before anything in the
    // dialog is touched.
    QTimer::singleShot(0, w.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "FormProgressi")
            return;
        title = modal->windowTitle();
        // With the third period chosen, row 0 (A) shows one key in column 1.
        modal->findChild<QComboBox*>("Periodo")->setCurrentIndex(2);
        shownA = modal->findChild<QTableWidget*>("TabellaLettere")->item(0, 1)->text();
        modal->close();
    });
    item->trigger();
    EXPECT_EQ(title.toStdString(), "Progressi di Luca");
    EXPECT_EQ(shownA.toStdString(), "1");
}

// The word game opened from the letter game keeps its cells for the same child.
TEST_F(Form1aProgressTest, TheWordGameKeepsItsCellsForTheChosenChild) {
    StartForModals();
    dialogs.answers = {QStringLiteral("Luca")};
    Item()->trigger();
    // The poll is parented to the window, so it is deleted with it. It acts only once the word
    // game has said its first word.
    auto* poll = new QTimer(w.get());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* words = qobject_cast<quirlano::Form1*>(QApplication::activeModalWidget());
        if (!words || words->cellsInUse() == 0 ||
            !words->findChild<QToolButton*>("Command3d1")->isEnabled())
            return;
        poll->stop();
        QLineEdit* cell = words->findChild<QLineEdit*>("Text1_0");
        // Types '1' into the first cell, then clicks Command3d1 to leave. The trigger below
        // returns once that modal window closes.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
        QApplication::sendEvent(cell, &press);
        words->findChild<QToolButton*>("Command3d1")->click();
    });
    poll->start(5);
    Find<QAction>("MenuComponi")->trigger();
    const auto kept =
        progress::ReadRecords(progress::ChildRecordFile(folder, QStringLiteral("Luca")));
    ASSERT_EQ(kept.size(), 1u);
    // The single record kept is a WordCell: key '1', cell 1, judged wrong.
    EXPECT_EQ(kept[0].kind, progress::Record::Kind::WordCell);
    EXPECT_EQ(kept[0].key, U'1');
    EXPECT_EQ(kept[0].cell, 1);
    EXPECT_FALSE(kept[0].right);
}

} // namespace
