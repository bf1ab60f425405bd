// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_qt/zoom.h"

#include "offscreen.h"
#include "print_qstring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {} // namespace

TEST(Zoom, FillsTheScreenNeverBelowOne) {
    // The main window's design area at 96 dpi: 9510 × 7065 twips and a 20-pixel menu bar.
    const QSizeF design(634, 491);
    const struct {
        QSizeF available;
        double zoom;
    } cases[] = {
        {{800, 600}, 1.22},   {{1280, 800}, 1.62}, {{1920, 1080}, 2.19}, {{2560, 1440}, 2.93},
        {{3840, 2160}, 4.39}, {{640, 480}, 1.0},   {{320, 200}, 1.0},    {{0, 0}, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(platform::FillZoom(design, c.available), c.zoom) << c.available.width();
    EXPECT_DOUBLE_EQ(platform::FillZoom({0, 0}, {1920, 1080}), 1.0);
}

TEST(Zoom, FixedWindowsLookAsOnA720LineScreen) {
    const struct {
        QSizeF design;
        double screenHeight;
        QSizeF available;
        double zoom;
    } cases[] = {
        {{600, 400}, 1080, {1920, 1040}, 1.5},
        {{600, 400}, 2160, {3840, 2120}, 3.0},
        {{600, 400}, 720, {1280, 680}, 1.0},
        {{600, 400}, 600, {800, 560}, 1.0},
        // Never so big that the window leaves the screen.
        {{600, 500}, 1080, {1920, 700}, 1.4},
        // But never below 1 either: a window larger than the screen stays as designed.
        {{900, 700}, 600, {800, 560}, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(platform::FixedZoom(c.design, c.screenHeight, c.available), c.zoom)
            << c.screenHeight;
}

TEST(Zoom, FollowsTheWindowToAnotherScreen) {
    QScreen* small = fakes::ScreenNamed("800x600");
    QScreen* large = fakes::ScreenNamed("3840x2160");
    ASSERT_TRUE(small && large) << "runs on the screens of tests/fakes/screens.json";
    QWidget window;
    int calls = 0;
    platform::FollowScreen(window, [&] { ++calls; });
    window.setGeometry(small->geometry().adjusted(10, 10, -400, -300));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(calls, 0) << "the first screen is the one the window was made for";
    window.setGeometry(large->geometry().adjusted(10, 10, -3000, -2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::ScreenOf(window), large);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(platform::FixedZoomOn(window, {400, 300}), 3.0);

    // Made on the primary screen, first shown on another: that too is a change.
    QWidget later;
    int laterCalls = 0;
    platform::FollowScreen(later, [&] { ++laterCalls; });
    later.setGeometry(large->geometry().adjusted(10, 10, -3000, -2000));
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    EXPECT_EQ(laterCalls, 1);
}

TEST(Zoom, FontsGrowInTheirOwnUnit) {
    QFont points;
    points.setPointSizeF(8.25);
    EXPECT_DOUBLE_EQ(platform::Zoomed(points, 2).pointSizeF(), 16.5);
    QFont pixels;
    pixels.setPixelSize(11);
    EXPECT_EQ(platform::Zoomed(pixels, 1.5).pixelSize(), 17);
}

// The desktop has been asked to maximise or fill the screen and has not yet: a larger minimum
// would make Qt resize the window itself, which ends that state.
TEST(Zoom, AMinimumNeverUndoesTheDesktopsSize) {
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        QWidget window;
        window.resize(400, 300);
        window.setWindowState(state);
        platform::KeepMinimumSize(window, {500, 400});
        EXPECT_EQ(window.windowState(), state);
        EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    }
    // A window of its own size is enlarged to its minimum.
    QWidget plain;
    plain.resize(400, 300);
    platform::KeepMinimumSize(plain, {500, 400});
    EXPECT_EQ(plain.size(), QSize(500, 400));
    EXPECT_EQ(plain.minimumSize(), QSize(500, 400));
}
