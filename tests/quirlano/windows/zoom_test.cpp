// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows on today's screens: each of tests/fakes/screens.json in turn.
#include "quirlano/windows/form1.h"
#include "quirlano/windows/form1a.h"

#include "fakes/find.h"
#include "fakes/game_folder.h"
#include "fakes/machine_test.h"
#include "fakes/offscreen.h"
#include "laid_out.h"
#include "picture/picture.h"
#include "quirlano/letters/letter_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <fstream>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The zooms each window takes on each screen: the main window's design is 634 × 471 pixels under
// a menu bar, the word window's 720 × 641.
struct Screen {
    const char* name;
    double game, words;
};
const Screen kScreens[] = {
    {"800x600", 1.2, 1.0},   {"1280x800", 1.6, 1.2},    {"1920x1080", 2.2, 1.6},
    {"2560x1440", 2.9, 2.2}, {"3840x2160", 4.35, 3.25}, {"1920x1080@2", 2.2, 1.6},
};

class ZoomTest : public fakes::MachineTest {
protected:
    std::unique_ptr<Form1a> game;

    // The shipped pictures, the word window's photo included.
    void SetUp() override { fakes::FillGameFolder(fake, PROGRAM_DIR, {PROGRAM_DIR, PROGRAM_DIR}); }
    void TearDown() override {
        game.reset();
        QApplication::processEvents();
    }
    platform::Machine Machine() { return fake.machine(); }
    // The main window, maximised on `screen`.
    void Start(QScreen* screen) {
        game = std::make_unique<Form1a>(Machine(), [] { return nullptr; });
        game->setScreen(screen);
        ASSERT_TRUE(game->Load());
        game->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(game.get()));
        QApplication::processEvents();
    }
};

// The main window laid out at the zoom it took; everything of the design shown.
void ExpectGameLaidOut(Form1a& w) {
    const double zoom = w.zoom();
    auto* central = w.centralWidget();
    auto* button = w.findChild<QPushButton*>("Command3d1");
    ASSERT_TRUE(button);
    EXPECT_NEAR(w.pixelsPerTwipX(), 96 * zoom / 1440, 1e-9);
    EXPECT_NEAR(w.pixelsPerTwipY(), 96 * zoom / 1440, 1e-9);
    // In design pixels, within the screen: a desktop cannot maximise a window beyond it.
    EXPECT_EQ(w.minimumSize(), QSize(qRound(630 * zoom), qRound(480 * zoom))
                                   .boundedTo(w.screen()->availableGeometry().size()));
    ExpectLaidOut(w);
    // Every control inside the window, the right-most button included.
    for (QWidget* c : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible()) {
            EXPECT_TRUE(central->rect().contains(c->geometry())) << c->objectName().toStdString();
        }
    // Faces take the zoom.
    EXPECT_NEAR(w.findChild<QLabel*>("Label1")->font().pointSizeF(), 60 * zoom, 0.01);
    EXPECT_NEAR(button->font().pointSizeF(), 8.25 * zoom, 0.01);
    EXPECT_NEAR(w.menuBar()->font().pointSizeF(), QApplication::font().pointSizeF() * zoom, 0.01);
}

} // namespace

TEST_F(ZoomTest, TheMainWindowFillsEachScreenWithItsDesign) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        QScreen* screen = fakes::ScreenNamed(s.name);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        Start(screen);
        EXPECT_EQ(game->screen(), screen);
        EXPECT_NEAR(game->zoom(), s.game, s.game * 0.02);
        // The largest that fits: the design's height fills the screen's.
        const double designHeight = 7065 * game->pixelsPerTwipY() + game->menuBar()->height();
        EXPECT_LE(designHeight, screen->availableGeometry().height() + 1);
        if (game->zoom() > 1) {
            EXPECT_GT(designHeight, screen->availableGeometry().height() * 0.97);
        }
        ExpectGameLaidOut(*game);

        // A letter's picture at its own size times the zoom, made for the screen's pixels.
        random.values = {(('S' - 'A') + 0.5) / 26.0};
        fakes::Find<QPushButton>(game.get(), "Command3d1")->click();
        const auto& shown = fakes::Find<PictureBox>(game.get(), "Picture1")->picture();
        ASSERT_TRUE(shown);
        const auto own = picture::LoadPicture(folder / "s.wmf", 96);
        ASSERT_TRUE(own);
        EXPECT_DOUBLE_EQ(shown->devicePixelRatio(), screen->devicePixelRatio());
        EXPECT_NEAR(shown->deviceIndependentSize().width(), own->width() * game->zoom(), 1.5);
        EXPECT_NEAR(shown->deviceIndependentSize().height(), own->height() * game->zoom(), 1.5);
        EXPECT_NEAR(shown->width(), own->width() * game->zoom() * screen->devicePixelRatio(), 2);
        game.reset();
    }
}

TEST_F(ZoomTest, TheMainWindowFollowsItsScreen) {
    QScreen* small = fakes::ScreenNamed("800x600");
    QScreen* large = fakes::ScreenNamed("3840x2160");
    ASSERT_TRUE(small && large);
    Start(small);
    random.values = {(('M' - 'A') + 0.5) / 26.0};
    fakes::Find<QPushButton>(game.get(), "Command3d1")->click();
    const double before = game->zoom();
    const QSize pictureBefore = fakes::Find<PictureBox>(game.get(), "Picture1")->picture()->size();
    game->setWindowState(Qt::WindowNoState);
    game->setGeometry(large->availableGeometry());
    QApplication::processEvents();
    EXPECT_EQ(game->screen(), large);
    EXPECT_NEAR(game->zoom(), 4.35, 0.1);
    EXPECT_GT(game->zoom(), before);
    ExpectGameLaidOut(*game);
    // The letter still shown, drawn again at the new size.
    EXPECT_EQ(fakes::Find<QLabel>(game.get(), "Label1")->text(), "M");
    EXPECT_GT(fakes::Find<PictureBox>(game.get(), "Picture1")->picture()->width(),
              pictureBefore.width() * 3);
}

TEST_F(ZoomTest, TheWordWindowCentresItsEnlargedCellsOnEachScreen) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        QScreen* screen = fakes::ScreenNamed(s.name);
        ASSERT_TRUE(screen);
        Start(screen);
        random.values = {0.9, 0.0}; // a word of 8 letters
        auto owned = std::make_unique<Form1>(game->data(), Machine(), Form1::Speak{},
                                             Form1::OpenDictionary{}, game.get());
        Form1& words = *owned;
        words.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&words));
        QApplication::processEvents();
        const double zoom = words.zoom();
        EXPECT_NEAR(zoom, s.words, s.words * 0.03);
        auto* client = fakes::Find<QWidget>(&words, "client");
        ASSERT_EQ(words.cellsInUse(), 8);
        const auto first = fakes::Find<QLabel>(&words, "Label4_0")->geometry();
        const auto last = fakes::Find<QLabel>(&words, "Label4_7")->geometry();
        // Centred as a row of 8 pitches, the last cell 8 pixels narrower than its pitch.
        EXPECT_NEAR((first.left() + last.right() + 1) / 2.0, client->width() / 2.0 - 4 * zoom, 1.5);
        EXPECT_NEAR(last.left() - first.left(), 7 * 90 * zoom, 1);
        EXPECT_NEAR(first.width(), 82 * zoom, 1);
        EXPECT_NEAR(first.y(), 84 * zoom, 1);
        EXPECT_NEAR(fakes::Find<QLineEdit>(&words, "Text1_0")->y(), 210 * zoom, 1);
        EXPECT_NEAR(fakes::Find<QLabel>(&words, "Label4_0")->font().pointSizeF(), 69 * zoom, 0.01);
        // Each cell's picture fits its enlarged cell, made for the screen's pixels.
        for (int i = 0; i < 8; ++i) {
            const auto& p =
                fakes::Find<PictureBox>(&words, qPrintable(QStringLiteral("Picture1_%1").arg(i)))
                    ->picture();
            ASSERT_TRUE(p) << i;
            EXPECT_LE(p->deviceIndependentSize().width(), 82 * zoom + 1) << i;
            EXPECT_LE(p->deviceIndependentSize().height(), 61 * zoom + 1) << i;
            EXPECT_DOUBLE_EQ(p->devicePixelRatio(), screen->devicePixelRatio());
        }
        // The buttons stay centred, the last one inside the window.
        const auto* exit = fakes::Find<QToolButton>(&words, "Command3d3");
        const auto* next = fakes::Find<QToolButton>(&words, "Command3d2");
        EXPECT_NEAR((next->geometry().left() + exit->geometry().right() + 1) / 2.0,
                    client->width() / 2.0, 1.5 * zoom);
        EXPECT_TRUE(client->rect().contains(exit->geometry()));
        EXPECT_EQ(words.minimumSize(), QSize(qRound(630 * zoom), qRound(470 * zoom)));
        owned.reset();
        game.reset();
    }
}

// Locked for the child, the game has the whole screen and no menu bar: its zoom grows to fill
// them, and goes back when unlocked.
TEST_F(ZoomTest, TheLockedGameFillsTheWholeScreen) {
    QScreen* screen = fakes::ScreenNamed("1920x1080");
    ASSERT_TRUE(screen);
    Start(screen);
    game->setKeyboardGrab([](QWindow*, bool) { return true; });
    const double unlocked = game->zoom();
    fakes::Find<QAction>(game.get(), "MenuBlocco")->trigger();
    ASSERT_TRUE(game->childLocked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return game->zoom() != unlocked; }, 1000));
    // 1080 pixels for the 471 of the design alone.
    EXPECT_NEAR(game->zoom(), 2.29, 0.01);
    // Laid out for it without a resize, which would end the full screen.
    QApplication::processEvents();
    EXPECT_TRUE(game->windowState() & Qt::WindowFullScreen);
    ExpectGameLaidOut(*game);
}
