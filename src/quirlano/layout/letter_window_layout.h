// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

#include <array>
#include <cstddef>
#include <functional>

namespace quirlano {

// The controls of the letter window, each named as its objectName.
enum class LetterControl {
    Label1,
    Label2,
    Label4,
    Label3,
    Label5,
    Label6,
    Picture1,
    Text1,
    Command3d1,
    Command3d3,
    Command3d4,
    Command3d2,
};
inline constexpr std::size_t kLetterControls = 12;
// What the window must show: the controls' area, in twips, under the menu bar.
inline constexpr int kLetterDesignWidth = 9510, kLetterDesignHeight = 7065;

// A control as designed: its place in twips, and its face (none for the picture).
struct LetterDesign {
    LetterControl control;
    const char* name;
    QRect twips;
    const char* family;
    double points;
    bool bold;
};

// Every control of the window, in the order they are made.
const std::array<LetterDesign, kLetterControls>& LetterWindowDesign();

// What the window is laid out for.
struct LetterWindowRoom {
    QSize client;    // the window's inner size, in pixels
    QSize frame;     // what the desktop's frame adds to it
    double zoom = 1; // how much larger than its design the window is drawn
    // Screen pixels per twip, across and down, the zoom included: the screen's logical dots per
    // inch times the zoom over 1440.
    QSizeF pixelsPerTwip{96.0 / 1440, 96.0 / 1440};
    // The advance of the widest capital in the answer box's face at `points`, in pixels.
    std::function<double(double points)> widestCapital;
};

// Where everything goes, in pixels of the window's central area, and in which sizes.
struct LetterWindowLayout {
    std::array<QRect, kLetterControls> places;
    // The face sizes, in points; 0 for a control without a face of its own.
    std::array<double, kLetterControls> points{};
    QSize iconSize;      // the buttons' icons
    QSize minimumClient; // the smallest inner size the window may take

    const QRect& place(LetterControl c) const { return places[std::size_t(c)]; }
    double face(LetterControl c) const { return points[std::size_t(c)]; }
};

// The window's layout for `room`: the design's twips times the zoom, with the buttons, the
// answer box and the caption following the bottom edge and the picture reaching to the right.
LetterWindowLayout LayOutLetterWindow(const LetterWindowRoom& room);

} // namespace quirlano
