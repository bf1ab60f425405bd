// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the dictionary manager's layout and its actions share. Not for use outside the window.

#include "quirlano/dictionary/dictionary.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace quirlano::form9 {

constexpr int kRows = kLastListLength - kFirstListLength + 1;

inline const QColor kYellow(255, 255, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kDarkBlue(0, 0, 128);
inline const QColor kDarkRed(128, 0, 0);

inline void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

} // namespace quirlano::form9
