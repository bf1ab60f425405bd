// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the alphabet game's windows share: fonts, the screen's resolution, and the picture box.

#include "platform_qt/qt_platform.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

namespace quirlano {

using platform::Face;
using platform::LogicalDpi;
using platform::Twips;

// How a window draws its pictures: the screen's resolution, the window's zoom, and the device
// pixels to each of the window's own (a HiDPI screen).
struct PictureScale {
    double dotsPerInch = 96;
    double zoom = 1;
    double pixelRatio = 1;
};

// The picture file `name` of the program folder (any case) for a box: at its own size at the
// screen's resolution times the zoom, or, when `fit` (in design pixels) is given and it is larger,
// made at the size that fits `fit` times the zoom. Drawings are drawn at that size, crisp; photos
// are scaled to it. Nothing when it is missing, unreadable or would show nothing at all.
std::optional<QImage> LoadShownPicture(const std::filesystem::path& folder, const QString& name,
                                       PictureScale scale, std::optional<QSize> fit = {});

// A big letter, centred on its own outline rather than on the face's line height: the school
// cursive reaches far above and below its letters and would be cut off. A letter larger than
// the label is drawn smaller, whole.
class LetterLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Gives the keyboard back to where the child types, `target()` (null: nowhere), whenever
// something else took it: a menu of `window`'s that closed without an item chosen (the menu bar
// would keep the keys until a second Esc), and every return to the window (a message box, a
// dialog or another program closed). Returns the keeper, owned by `window`.
QObject* KeepTypingFocus(QWidget& window, std::function<QWidget*()> target);

// A picture shown at its own size from the top-left corner; an empty frame when there is none.
class PictureBox final : public QWidget {
public:
    using QWidget::QWidget;
    void setPicture(std::optional<QImage> picture);
    const std::optional<QImage>& picture() const { return picture_; }
    // Nothing at all until a picture is set: it is on its way.
    void setPending();
    bool pending() const { return pending_; }
    // The empty frame grows with the window's zoom, as the pictures do.
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::optional<QImage> picture_;
    bool pending_ = false;
    double zoom_ = 1;
};

} // namespace quirlano
