// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the widget tests: a QApplication on the offscreen platform.
#include "offscreen.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
