// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <uemf.h>

#include <algorithm>
#include <cmath>

namespace picture::detail {

namespace {

constexpr int kModifyWorldSet = 4; // MWT_SET, missing from libUEMF's header

} // namespace

// Saves the painter's state, which the destructor restores, so every clip and transform set during
// the play is undone afterwards. The frame maps onto the target by scale and shift; e.g. frame
// (0,0,200,100) on target (10,10,400,200) gives sx = sy = 2 and a shift of (10,10).
Gdi::Gdi(QPainter& painter, const QRectF& target, const PlayFrame& frame, double paintBudget)
    : painter_(painter), target_(target.normalized()), frame_(frame) {
    painter_.save();
    base_ = painter_.transform();
    const QRectF& f = frame.frame;
    const double sx = target.width() / f.width();
    const double sy = target.height() / f.height();
    deviceToTarget_ = QTransform(sx, 0, 0, sy, target.x() - f.x() * sx, target.y() - f.y() * sy);

    // When the painter already clips, the outer clip is that clip within the target, and it is no
    // longer flagged as a plain rectangle.
    if (painter_.hasClipping()) {
        outerClip_ = painter_.clipPath().intersected(RectPath(target_));
        outerClipIsRect_ = false;
    } else {
        outerClip_ = RectPath(target_);
    }
    painter_.setClipRect(target_, Qt::IntersectClip);
    clipBounds_ = outerClip_.boundingRect();

    // The header's slot count, clamped to 0..kMaxObjects, so a negative or huge count from the
    // file cannot size the table beyond that.
    objects_.resize(std::clamp(frame.objectSlots, 0, kMaxObjects));
    // Window and viewport extents start equal, so the scaling map modes start at a scale of 1.
    dc_.windowExt = dc_.viewportExt = f.size();
    if (frame.wmf)
        dc_.windowOrg = dc_.viewportOrg = f.topLeft();

    const double area = target_.width() * target_.height();
    budget_ = PaintBudget(area, paintBudget);
    // Builds toTarget_ before any record runs.
    mappingChanged();
}

Gdi::~Gdi() {
    painter_.restore();
}

// Mapping ------------------------------------------------------------------------------------

QTransform Gdi::pageToDevice() const {
    // The metric modes have y pointing up, hence the negative sy. E.g. with HIMETRIC at 3.78 units
    // per mm, 1000 logical units make 10 mm, or 37.8 device units.
    const double mmX = frame_.unitsPerMm.width();
    const double mmY = frame_.unitsPerMm.height();
    double sx = 1;
    double sy = 1;
    switch (dc_.mapMode) {
    case U_MM_LOMETRIC:
        sx = 0.1 * mmX, sy = -0.1 * mmY;
        break;
    case U_MM_HIMETRIC:
        sx = 0.01 * mmX, sy = -0.01 * mmY;
        break;
    case U_MM_LOENGLISH:
        sx = 0.254 * mmX, sy = -0.254 * mmY;
        break;
    case U_MM_HIENGLISH:
        sx = 0.0254 * mmX, sy = -0.0254 * mmY;
        break;
    case U_MM_TWIPS:
        // A twip is 1/1440 inch, so 25.4/1440 mm.
        sx = 25.4 / 1440 * mmX, sy = -25.4 / 1440 * mmY;
        break;
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC:
        sx = dc_.viewportExt.width() / dc_.windowExt.width();
        sy = dc_.viewportExt.height() / dc_.windowExt.height();
        if (dc_.mapMode == U_MM_ISOTROPIC) {
            // The same unit both ways: the smaller scale wins, the signs stay.
            const double m = std::min(std::abs(sx), std::abs(sy));
            // E.g. sx = 2 and sy = -3 become sx = 2 and sy = -2.
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    // The shift maps windowOrg onto viewportOrg: windowOrg * s + shift = viewportOrg.
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                      dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
}

void Gdi::mappingChanged() {
    // QTransform products apply left to right: world first, then page to device, then device to
    // target.
    toTarget_ = dc_.world * pageToDevice() * deviceToTarget_;
    // Pen and brush are marked stale too, so both are rebuilt for the new mapping on their next
    // use.
    transformDirty_ = penDirty_ = brushDirty_ = true;
}

void Gdi::syncTransform() {
    if (transformDirty_) {
        // base_ comes last, so the painter's own transform from the start still applies under the
        // picture's.
        painter_.setTransform(toTarget_ * base_);
        transformDirty_ = false;
    }
}

double Gdi::targetScale() const {
    // The square root of the determinant's magnitude is the average scale; e.g. scales 2 and 8
    // give 4. A non-finite result gives 0.
    const double det =
        std::abs(toTarget_.m11() * toTarget_.m22() - toTarget_.m12() * toTarget_.m21());
    const double s = std::sqrt(det);
    return std::isfinite(s) ? s : 0;
}

void Gdi::setMapMode(int mode) {
    // Modes outside MM_TEXT..MM_ANISOTROPIC are ignored.
    if (mode < U_MM_TEXT || mode > U_MM_ANISOTROPIC)
        return;
    dc_.mapMode = mode;
    mappingChanged();
}

void Gdi::setWindowOrg(QPointF p) {
    dc_.windowOrg = p;
    mappingChanged();
}

// Extents are kept whatever the mode (files set them before the mode too); a zero one is
// refused, as GDI does.
void Gdi::setWindowExt(QSizeF e) {
    if (e.width() == 0 || e.height() == 0)
        return;
    dc_.windowExt = e;
    mappingChanged();
}

void Gdi::setViewportOrg(QPointF p) {
    dc_.viewportOrg = p;
    mappingChanged();
}

void Gdi::setViewportExt(QSizeF e) {
    if (e.width() == 0 || e.height() == 0)
        return;
    dc_.viewportExt = e;
    mappingChanged();
}

void Gdi::offsetWindowOrg(QPointF d) {
    setWindowOrg(dc_.windowOrg + d);
}

void Gdi::offsetViewportOrg(QPointF d) {
    setViewportOrg(dc_.viewportOrg + d);
}

void Gdi::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    // A zero denominator is ignored; the result then passes through setWindowExt, which also
    // refuses a zero extent, e.g. when xNum is 0.
    if (xDenom == 0 || yDenom == 0)
        return;
    setWindowExt(
        QSizeF(dc_.windowExt.width() * xNum / xDenom, dc_.windowExt.height() * yNum / yDenom));
}

void Gdi::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0)
        return;
    setViewportExt(
        QSizeF(dc_.viewportExt.width() * xNum / xDenom, dc_.viewportExt.height() * yNum / yDenom));
}

void Gdi::setWorldTransform(const QTransform& t) {
    // A non-finite transform is refused and the old one kept.
    if (!Finite(t))
        return;
    dc_.world = t;
    mappingChanged();
}

void Gdi::modifyWorldTransform(const QTransform& t, int mode) {
    switch (mode) {
    case U_MWT_IDENTITY:
        dc_.world = QTransform();
        break;
    case U_MWT_LEFTMULTIPLY:
        // The product is checked before it is stored, so a non-finite result leaves the world
        // transform as it was; with Qt's order, t applies before the current transform.
        if (!Finite(t * dc_.world))
            return;
        dc_.world = t * dc_.world;
        break;
    case U_MWT_RIGHTMULTIPLY:
        if (!Finite(dc_.world * t))
            return;
        dc_.world = dc_.world * t;
        break;
    case kModifyWorldSet:
        if (!Finite(t))
            return;
        dc_.world = t;
        break;
    default:
        return;
    }
    mappingChanged();
}

// Attributes ---------------------------------------------------------------------------------

void Gdi::setBkColor(QColor c) {
    dc_.bkColor = c;
}

void Gdi::setBkMode(int mode) {
    // Any other value leaves the mode as it was.
    if (mode == U_TRANSPARENT || mode == U_OPAQUE)
        dc_.bkOpaque = mode == U_OPAQUE;
}

void Gdi::setPolyFillMode(int mode) {
    if (mode == U_ALTERNATE || mode == U_WINDING)
        dc_.fillRule = mode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// Only R2_BLACK..R2_WHITE are kept; the pen and brush are then rebuilt for the new mix mode.
void Gdi::setRop2(int rop) {
    if (rop < U_R2_BLACK || rop > U_R2_WHITE)
        return;
    dc_.rop2 = rop;
    penChanged();
    brushChanged();
}

void Gdi::setMiterLimit(double limit) {
    // NaN, infinity and limits outside 1..1000 are ignored.
    if (std::isfinite(limit) && limit >= 1 && limit <= 1000) {
        dc_.miterLimit = limit;
        penChanged();
    }
}

} // namespace picture::detail
