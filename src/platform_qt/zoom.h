// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much larger than their design the windows are drawn, so that today's screens are used as
// the design used a 640 × 480 one. Sizes are in Qt's device-independent pixels: the desktop's
// own scale (a HiDPI screen, QT_SCALE_FACTOR) comes on top, through the device pixel ratio.

#include <QFont>
#include <QSizeF>

#include <functional>

class QMenuBar;
class QScreen;
class QWidget;

namespace platform {

// A fixed-size window looks on any screen as it does at 1 on a screen this high.
inline constexpr double kDesignScreenHeight = 720;

// The largest zoom at which `design` fits `available`, never below 1. Floored to hundredths, so
// that the same screen always gives the same layout.
double FillZoom(QSizeF design, QSizeF available);

// A fixed-size window's zoom: the screen's height over 720, never below 1, and, above 1, never so
// big that `design` no longer fits `available`.
double FixedZoom(QSizeF design, double screenHeight, QSizeF available);

// The screen a window is on; the primary screen before it is on one. Null without screens.
QScreen* ScreenOf(const QWidget& w);

// The room a window may fill on its screen: the whole screen in full screen, else the screen's
// free area less the desktop's frame around the window.
QSizeF WindowRoom(const QWidget& window);

// Sets `window`'s minimum size to `smallest`, but never beyond the room it has on its screen (a
// desktop cannot maximise a window whose minimum it cannot give) nor, while the desktop sizes it
// (maximised, full screen), beyond its present size; a smaller window is enlarged to it.
void KeepMinimumSize(QWidget& window, QSize smallest);

// FixedZoom on the screen `w` is on, for a window of `design` size at 1 (frame included).
double FixedZoomOn(const QWidget& w, QSizeF design);

// `font` with its size multiplied by `zoom` (points or pixels, whichever it is given in).
QFont Zoomed(QFont font, double zoom);

// The menus of `bar` in the application's face times `zoom`. Menus are windows of their own:
// they take no font from the window.
void ZoomMenus(QMenuBar& bar, double zoom);

// Calls `changed` when the window is shown on another screen than before, and when the screen it
// is on changes size or resolution (a projector plugged in, the window moved to another monitor).
void FollowScreen(QWidget& window, std::function<void()> changed);

// A window that lays itself out (a message box, an information dialog), enlarged as a fixed-size
// window: its fonts, and so everything laid out from them, by FixedZoom of its natural size.
// Returns the zoom.
double ZoomSelfSizedWindow(QWidget& window);

} // namespace platform
