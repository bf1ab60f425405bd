// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "picture/picture.h"
#include "platform/files.h"
#include "platform_qt/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QTransform>

#include <algorithm>

namespace quirlano {

namespace {

// Nothing of it would show.
bool Invisible(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) != 0; }))
            return false;
    }
    return true;
}

class TypingFocusKeeper final : public QObject {
public:
    TypingFocusKeeper(QWidget& window, std::function<QWidget*()> target)
        : QObject(&window), window_(window), target_(std::move(target)) {
        window.installEventFilter(this);
        for (QMenu* menu : window.findChildren<QMenu*>())
            connect(menu, &QMenu::aboutToHide, this, &TypingFocusKeeper::Later);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &window_ && e->type() == QEvent::WindowActivate)
            Later();
        return false;
    }

private:
    // Once the menu or the dialog is really gone and Qt has given the focus where it would.
    void Later() { QTimer::singleShot(0, this, &TypingFocusKeeper::Give); }

    void Give() {
        // Not while the child (or an adult) is in another menu or a dialog over the window. In
        // a window that is not the active one, the focus waits there for its return.
        if (QApplication::activePopupWidget())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window_)
            return;
        QWidget* target = target_();
        if (!target || !target->isVisible() || !target->isEnabled())
            return;
        // A menu bar left in keyboard mode lets it go as it loses the focus.
        if (QApplication::focusWidget() != target)
            target->setFocus(Qt::OtherFocusReason);
    }

    QWidget& window_;
    std::function<QWidget*()> target_;
};

} // namespace

QObject* KeepTypingFocus(QWidget& window, std::function<QWidget*()> target) {
    return new TypingFocusKeeper(window, std::move(target));
}

std::optional<QImage> LoadShownPicture(const std::filesystem::path& folder, const QString& name,
                                       PictureScale scale, std::optional<QSize> fit) {
    if (name.isEmpty())
        return std::nullopt;
    const auto found = platform::FindFileNoCase(folder, name.toStdString());
    if (!found)
        return std::nullopt;
    const double ratio = std::clamp(scale.pixelRatio, 1.0, 8.0);
    const double device = std::clamp(scale.zoom, 1.0, 16.0) * ratio;
    const QSize deviceFit = fit ? (QSizeF(*fit) * device).toSize() : QSize();
    // Photos come at their own pixels whatever the resolution: they are enlarged here, once.
    const QString suffix = QString::fromStdString(found->extension().string()).toLower();
    const bool photo = suffix == u".png" || suffix == u".jpg" || suffix == u".jpeg";
    // Made at the size that fits, once: a drawing too costly at its own size may fit a cell.
    auto image =
        picture::LoadPicture(*found, scale.dotsPerInch * device, photo ? QSize() : deviceFit);
    // A file cut short before its first shape draws nothing: the empty frame says more.
    if (!image || Invisible(*image))
        return std::nullopt;
    if (photo) {
        QSize wanted = (QSizeF(image->size()) * device).toSize();
        if (!deviceFit.isEmpty() &&
            (wanted.width() > deviceFit.width() || wanted.height() > deviceFit.height()))
            wanted = wanted.scaled(deviceFit, Qt::KeepAspectRatio);
        if (wanted != image->size() && !wanted.isEmpty())
            image = image->scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image->setDevicePixelRatio(ratio);
    return image;
}

void LetterLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QString letter = text();
    if (letter.isEmpty())
        return;
    const QFont f = font();
    const QRectF room = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath outline;
    outline.addText(QPointF(0, 0), f, letter);
    // Large text is drawn from outlines, which get no made-up bold: a face without a bold of
    // its own is thickened here.
    const double pen =
        f.bold() && !QFontDatabase::styles(f.family()).contains(QStringLiteral("Bold"))
            ? QFontInfo(f).pixelSize() / 24.0
            : 0.0;
    // The outline's own bounds, not the face's metrics, which the school cursive exceeds.
    const QRectF ink = outline.boundingRect().adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
    if (ink.isEmpty())
        return;
    // A letter larger than the label is drawn smaller, whole, centred on its ink.
    const double scale = std::min({1.0, room.width() / ink.width(), room.height() / ink.height()});
    QTransform place;
    place.translate(room.center().x(), room.center().y());
    place.scale(scale, scale);
    place.translate(-ink.center().x(), -ink.center().y());
    outline = place.map(outline);
    const QColor ink_colour = palette().color(QPalette::WindowText);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline, ink_colour);
    if (pen > 0)
        p.strokePath(outline,
                     QPen(ink_colour, pen * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void PictureBox::setPicture(std::optional<QImage> picture) {
    picture_ = std::move(picture);
    pending_ = false;
    update();
}

void PictureBox::setPending() {
    picture_.reset();
    pending_ = true;
    update();
}

void PictureBox::setZoom(double zoom) {
    zoom_ = zoom;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (pending_)
        return;
    QPainter p(this);
    if (picture_) {
        p.drawImage(QPoint(0, 0), *picture_);
        return;
    }
    // No picture: an empty frame, so the child sees that nothing is missing from the letter.
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::clamp(std::min(width(), height()) / 40.0, 1.0, 3.0 * zoom_);
    p.setPen(QPen(QColor(190, 190, 190), pen, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QSize shipped = (QSizeF(440, 268) * zoom_).toSize();
    const double radius = std::min(16.0 * zoom_, std::min(width(), height()) / 6.0);
    p.drawRoundedRect(
        QRectF(QPointF(pen, pen), shipped.boundedTo(size() - QSize(2 * pen, 2 * pen))), radius,
        radius);
}

} // namespace quirlano
