// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "picture/picture.h"
#include "platform/files.h"
#include "platform_qt/qt_platform.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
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

} // namespace

QFont Face(const QString& wanted, double points, bool bold) {
    QFont font(platform::ProgramFontFamily(wanted));
    font.setPointSizeF(points);
    font.setBold(bold);
    // The MS Sans Serif clone comes in a few small sizes only: larger text takes Tahoma.
    if (wanted == QStringLiteral("MS Sans Serif") && QFontInfo(font).pointSizeF() < points * 0.8)
        font.setFamily(platform::ProgramFontFamily(QStringLiteral("Tahoma")));
    return font;
}

std::optional<QImage> LoadShownPicture(const std::filesystem::path& folder, const QString& name,
                                       double dotsPerInch, std::optional<QSize> fit) {
    if (name.isEmpty())
        return std::nullopt;
    const auto found = platform::FindFileNoCase(folder, name.toStdString());
    if (!found)
        return std::nullopt;
    // Made at the size that fits, once: a drawing too costly at its own size may fit a cell.
    auto image = picture::LoadPicture(*found, dotsPerInch, fit.value_or(QSize()));
    // A file cut short before its first shape draws nothing: the empty frame says more.
    if (!image || Invisible(*image))
        return std::nullopt;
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
    const double pen = std::clamp(std::min(width(), height()) / 40.0, 1.0, 3.0);
    p.setPen(QPen(QColor(190, 190, 190), pen, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QSize shipped(440, 268);
    const double radius = std::min(16.0, std::min(width(), height()) / 6.0);
    p.drawRoundedRect(
        QRectF(QPointF(pen, pen), shipped.boundedTo(size() - QSize(2 * pen, 2 * pen))), radius,
        radius);
}

} // namespace quirlano
