// SPDX-License-Identifier: GPL-3.0-or-later
#include "zoom.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// 1.376 becomes 1.37.
double FloorHundredths(double zoom) {
    // The tiny excess guards against 2.2 arriving as 2.19999….
    return std::floor(zoom * 100 + 1e-6) / 100;
}

// The smaller of the two ratios, so both sides fit: 640×480 in 1280×720 gives min(2, 1.5) = 1.5. A
// design with no area gives 1.
double Fits(QSizeF design, QSizeF available) {
    if (design.width() <= 0 || design.height() <= 0)
        return 1;
    return std::min(available.width() / design.width(), available.height() / design.height());
}

// Watches one window for the screen under it.
class ScreenFollower final : public QObject {
public:
    // Parented to the window, so it is deleted with it; the screen is watched from the start, the
    // native window once it is shown.
    ScreenFollower(QWidget& window, std::function<void()> changed)
        : QObject(&window), window_(&window), changed_(std::move(changed)) {
        Watch(ScreenOf(window));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == window_ && e->type() == QEvent::Show) {
            // The native window may exist only from the first Show; its screenChanged is connected
            // once, and again only after that native window is gone.
            if (QWindow* handle = window_->windowHandle(); handle && !handle_) {
                handle_ = handle;
                connect(handle, &QWindow::screenChanged, this, [this](QScreen*) { Check(); });
            }
            Check();
        }
        // False: the window still gets its Show.
        return false;
    }

private:
    void Watch(QScreen* screen) {
        // Drops the old screen's connections, so its changes no longer call `changed`.
        if (screen_)
            disconnect(screen_, nullptr, this, nullptr);
        screen_ = screen;
        if (!screen)
            return;
        for (auto signal : {&QScreen::geometryChanged, &QScreen::availableGeometryChanged})
            connect(screen, signal, this, [this](const QRect&) { changed_(); });
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this](qreal) { changed_(); });
    }

    // The window may have been made for one screen and shown on another.
    void Check() {
        // On the same screen as before nothing is reported.
        if (QScreen* now = ScreenOf(*window_); now != screen_) {
            Watch(now);
            changed_();
        }
    }

    QWidget* window_;
    std::function<void()> changed_;
    QPointer<QWindow> handle_;
    QPointer<QScreen> screen_;
};

} // namespace

double FillZoom(QSizeF design, QSizeF available) {
    // 640×480 in 1920×1040: min(3, 2.1667) floors to 2.16.
    return FloorHundredths(std::max(1.0, Fits(design, available)));
}

double FixedZoom(QSizeF design, double screenHeight, QSizeF available) {
    // A 1080-high screen wants 1.5; an 800×600 design in 1920×1040 fits up to 1.733, so 1.5 stays.
    const double wanted = std::min(screenHeight / kDesignScreenHeight, Fits(design, available));
    return FloorHundredths(std::max(1.0, wanted));
}

QScreen* ScreenOf(const QWidget& w) {
    if (QScreen* s = w.screen())
        return s;
    return QGuiApplication::primaryScreen();
}

QSizeF WindowRoom(const QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return {};
    if (window.isFullScreen())
        return screen->geometry().size();
    // The frame is the desktop's decoration: the outer size less the widget's own.
    const QSize frame = window.frameGeometry().size() - window.size();
    return screen->availableGeometry().size() - frame;
}

void KeepMinimumSize(QWidget& window, QSize smallest) {
    if (const QSizeF room = WindowRoom(window); !room.isEmpty())
        smallest = smallest.boundedTo(room.toSize());
    // Qt enlarges a window to a larger minimum itself, and a resize ends a maximised or full
    // screen state: the desktop is on its way to the new size, the minimum waits for it.
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        smallest = smallest.boundedTo(window.size());
    // A room smaller than the frame can go negative; the minimum stops at zero.
    smallest = smallest.expandedTo(QSize(0, 0));
    window.setMinimumSize(smallest);
    // Only grows the window; a larger one keeps its size.
    if (window.width() < smallest.width() || window.height() < smallest.height())
        window.resize(window.size().expandedTo(smallest));
}

double FixedZoomOn(const QWidget& w, QSizeF design) {
    const QScreen* screen = ScreenOf(w);
    if (!screen)
        return 1;
    return FixedZoom(design, screen->geometry().height(), screen->availableGeometry().size());
}

QFont Zoomed(QFont font, double zoom) {
    // A font carries either a point or a pixel size; pixel sizes are rounded and kept at least 1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * zoom);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * zoom)));
    return font;
}

void ZoomMenus(QMenuBar& bar, double zoom) {
    // From the application's font, not the bar's present one, so zooming again does not compound.
    bar.setFont(Zoomed(QApplication::font(&bar), zoom));
    for (QMenu* menu : bar.findChildren<QMenu*>())
        menu->setFont(Zoomed(QApplication::font(menu), zoom));
}

void FollowScreen(QWidget& window, std::function<void()> changed) {
    // Owned by the window through its QObject parent; no pointer needs keeping.
    new ScreenFollower(window, std::move(changed));
}

double ZoomSelfSizedWindow(QWidget& window) {
    // Polished first, so the style's font and size hint are in place before measuring.
    window.ensurePolished();
    const double zoom = FixedZoomOn(window, window.sizeHint());
    // At 1 the font is left untouched.
    if (zoom > 1)
        window.setFont(Zoomed(window.font(), zoom));
    return zoom;
}

} // namespace platform
