// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The virtual screens of screens.json, side by side, and what a fixed-size window must look like
// on them.

#include "offscreen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace fakes {

// The zoom of a fixed-size window that fits every one of them three times over: the screen's
// height over 720, never below 1, hundredths floored; the pixel ratio adds nothing.
struct ScreenZoom {
    const char* screen;
    double zoom;
};
inline constexpr ScreenZoom kFixedZooms[] = {
    {"800x600", 1.0},   {"1280x800", 1.11}, {"1920x1080", 1.5},
    {"2560x1440", 2.0}, {"3840x2160", 3.0}, {"1920x1080@2", 1.5},
};

// Where a window that opened on 800x600 is moved to: a larger screen, a smaller one, then one as
// large with twice the pixels, where only the pictures change.
inline constexpr ScreenZoom kMoves[] = {
    {"3840x2160", 3.0},
    {"1920x1080", 1.5},
    {"1920x1080@2", 1.5},
};

// Moved onto `screen` by the user, the move's events handled.
inline void MoveOnto(QWidget& w, const QScreen& screen) {
    w.move(screen.geometry().topLeft() + QPoint(30, 30));
    QCoreApplication::processEvents();
}

// A shown window on `screen`, small, near its top left corner: the game or another program
// that windows open over.
inline void PutOn(QWidget& w, const QScreen& screen) {
    w.setGeometry(QRect(screen.geometry().topLeft() + QPoint(20, 20), QSize(200, 150)));
    w.show();
}

// Within a pixel of `design` × `zoom`, the rounding of each control's place.
inline void ExpectZoomed(QSizeF actual, QSizeF design, double zoom) {
    EXPECT_NEAR(actual.width(), design.width() * zoom, 1) << "width";
    EXPECT_NEAR(actual.height(), design.height() * zoom, 1) << "height";
}

// Drawn for its place on `screen`: as many pixels as the screen shows there, not scaled up.
inline void ExpectDrawnAt(const QPixmap& picture, QSizeF design, double zoom,
                          const QScreen& screen) {
    ASSERT_FALSE(picture.isNull());
    ExpectZoomed(picture.deviceIndependentSize(), design, zoom);
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), screen.devicePixelRatio());
}

// The window, frame included, inside the screen's free area and in its middle.
inline void ExpectCentredOn(const QWidget& w, const QScreen& screen) {
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(screen.availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QPoint off = frame.center() - screen.geometry().center();
    EXPECT_LE(std::abs(off.x()), 1) << "off centre across";
    EXPECT_LE(std::abs(off.y()), 1) << "off centre down";
}

} // namespace fakes
