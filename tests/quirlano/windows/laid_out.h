// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/layout/letter_window_layout.h"
#include "quirlano/windows/form1a.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>

// The letter window's controls where its layout puts them for the window's size and zoom, in the
// faces it gives.
inline void ExpectLaidOut(quirlano::Form1a& w) {
    quirlano::LetterWindowRoom room;
    room.client = w.size();
    room.frame = w.frameGeometry().size() - w.size();
    room.zoom = w.zoom();
    room.pixelsPerTwip = QSizeF(w.pixelsPerTwipX(), w.pixelsPerTwipY());
    auto* answer = w.findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(answer);
    room.widestCapital = [face = answer->font()](double points) {
        QFont sized = face;
        sized.setPointSizeF(points);
        return QFontMetricsF(sized).horizontalAdvance(QLatin1Char('W'));
    };
    const quirlano::LetterWindowLayout lay = quirlano::LayOutLetterWindow(room);
    for (const quirlano::LetterDesign& d : quirlano::LetterWindowDesign()) {
        auto* control = w.findChild<QWidget*>(QString::fromLatin1(d.name));
        ASSERT_TRUE(control) << d.name;
        if (!control->isHidden()) {
            EXPECT_EQ(control->geometry(), lay.place(d.control)) << d.name;
        }
    }
    EXPECT_EQ(w.findChild<QPushButton*>("Command3d1")->iconSize(), lay.iconSize);
    // The answer box's face shrunk to the box, within a pixel: a face's width does not follow
    // its size exactly.
    EXPECT_DOUBLE_EQ(answer->font().pointSizeF(), lay.face(quirlano::LetterControl::Text1));
    EXPECT_LE(QFontMetricsF(answer->font()).horizontalAdvance(QLatin1Char('W')),
              answer->width() - 10 * w.zoom() + 1);
}
