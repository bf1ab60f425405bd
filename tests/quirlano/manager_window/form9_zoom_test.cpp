// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary manager on the virtual screens: enlarged for the screen it opens on, and again
// for the one it is moved to.
#include "quirlano/manager_window/form9.h"

#include "fakes/screens.h"
#include "fakes/scripted_dialogs.h"
#include "platform_qt/zoom.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace quirlano;

namespace {

// The design at 96 dots per inch: 7320 × 3960 twips.
constexpr QSizeF kDesign(488, 264);

class Form9Zoom : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SectionTable sections;
    fakes::ScriptedDialogs dialogs;

    // Opened over the game's window on `screen`, as the game opens it.
    std::unique_ptr<Form9> OpenOver(QWidget& game, const QScreen& screen) {
        fakes::PutOn(game, screen);
        auto w = std::make_unique<Form9>(dir.path().toStdString(), dialogs, sections, &game);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Everything enlarged by the zoom chosen on `screen`.
    static void ExpectFitted(const Form9& w, const QScreen& screen, double zoom) {
        EXPECT_EQ(platform::ScreenOf(w), &screen);
        EXPECT_DOUBLE_EQ(w.zoom(), zoom);
        fakes::ExpectZoomed(w.size(), kDesign, zoom);
        fakes::ExpectCentredOn(w, screen);
        EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 8.25 * zoom);
        EXPECT_DOUBLE_EQ(w.findChild<QLabel*>("Label4")->font().pointSizeF(), 14.25 * zoom);
        // The exit button, at 5160, 3240 twips and 1815 × 375.
        const QRect exit = w.findChild<QPushButton*>("Command2")->geometry();
        fakes::ExpectZoomed(QSizeF(exit.x(), exit.y()), {344, 216}, zoom);
        fakes::ExpectZoomed(exit.size(), {121, 25}, zoom);
        fakes::ExpectDrawnAt(w.findChild<QLabel*>("Picture2")->pixmap(), {34, 34}, zoom, screen);
    }
};

} // namespace

TEST_F(Form9Zoom, EnlargedForTheScreenItOpensOnAndCentredThere) {
    for (const auto& c : fakes::kFixedZooms) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        QWidget game;
        const auto w = OpenOver(game, *screen);
        ExpectFitted(*w, *screen, c.zoom);
    }
}

TEST_F(Form9Zoom, MovedToAnotherScreenItIsLaidOutAgainForIt) {
    QWidget game;
    const auto w = OpenOver(game, *fakes::ScreenNamed("800x600"));
    ASSERT_DOUBLE_EQ(w->zoom(), 1.0);
    for (const auto& c : fakes::kMoves) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen);
        fakes::MoveOnto(*w, *screen);
        ExpectFitted(*w, *screen, c.zoom);
    }
}
