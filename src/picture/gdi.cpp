// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"

#include <QFontMetricsF>
#include <QLineF>

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picture::detail {

namespace {

constexpr int kModifyWorldSet = 4;      // MWT_SET, missing from libUEMF's header
constexpr double kMaxPenPixels = 32000; // QPen refuses widths from 32768 on

// A hatched or patterned brush fills a pixel some five times slower than a plain colour.
constexpr double kPatternWeight = 5;
// A region operation, per element of the paths it combines.
constexpr double kClipElementCost = 256;

bool Finite(const QTransform& t) {
    for (double v :
         {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

QColor Inverted(QColor c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

Qt::BrushStyle HatchStyle(int hatch) {
    switch (hatch) {
    case U_HS_HORIZONTAL:
        return Qt::HorPattern;
    case U_HS_VERTICAL:
        return Qt::VerPattern;
    case U_HS_FDIAGONAL:
        return Qt::FDiagPattern;
    case U_HS_BDIAGONAL:
        return Qt::BDiagPattern;
    case U_HS_CROSS:
        return Qt::CrossPattern;
    case U_HS_DIAGCROSS:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

QPainterPath RectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
}

// The stock objects of EMF, by the low bits of their index.
std::optional<GdiObject> StockObject(std::uint32_t index) {
    auto solid = [](int grey) {
        LogBrush b;
        b.color = QColor(grey, grey, grey);
        return GdiObject(b);
    };
    auto pen = [](QColor c, std::uint32_t style) {
        LogPen p;
        p.color = c;
        p.style = style;
        return GdiObject(p);
    };
    switch (index & 0x7fffffff) {
    case 0:
        return solid(255);
    case 1:
        return solid(192);
    case 2:
        return solid(128);
    case 3:
        return solid(64);
    case 4:
        return solid(0);
    case 5: {
        LogBrush b;
        b.kind = LogBrush::Kind::Null;
        return GdiObject(b);
    }
    case 6:
        return pen(Qt::white, U_PS_SOLID);
    case 7:
        return pen(Qt::black, U_PS_SOLID);
    case 8:
        return pen(Qt::black, U_PS_NULL);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        return GdiObject(LogFont{});
    case 18: // DC_BRUSH
        return solid(255);
    case 19: // DC_PEN
        return pen(Qt::black, U_PS_SOLID);
    default:
        return std::nullopt;
    }
}

} // namespace

Gdi::Gdi(QPainter& painter, const QRectF& target, const PlayFrame& frame, double paintBudget)
    : painter_(painter), target_(target.normalized()), frame_(frame) {
    painter_.save();
    base_ = painter_.transform();
    const QRectF& f = frame.frame;
    const double sx = target.width() / f.width();
    const double sy = target.height() / f.height();
    deviceToTarget_ = QTransform(sx, 0, 0, sy, target.x() - f.x() * sx, target.y() - f.y() * sy);

    if (painter_.hasClipping()) {
        outerClip_ = painter_.clipPath().intersected(RectPath(target_));
        outerClipIsRect_ = false;
    } else {
        outerClip_ = RectPath(target_);
    }
    painter_.setClipRect(target_, Qt::IntersectClip);
    clipBounds_ = outerClip_.boundingRect();

    objects_.resize(std::clamp(frame.objectSlots, 0, kMaxObjects));
    dc_.windowExt = dc_.viewportExt = f.size();
    if (frame.wmf)
        dc_.windowOrg = dc_.viewportOrg = f.topLeft();

    const double area = target_.width() * target_.height();
    budget_ = PaintBudget(area, paintBudget);
    mappingChanged();
}

Gdi::~Gdi() {
    painter_.restore();
}

// Mapping ------------------------------------------------------------------------------------

QTransform Gdi::pageToDevice() const {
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
        sx = 25.4 / 1440 * mmX, sy = -25.4 / 1440 * mmY;
        break;
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC:
        sx = dc_.viewportExt.width() / dc_.windowExt.width();
        sy = dc_.viewportExt.height() / dc_.windowExt.height();
        if (dc_.mapMode == U_MM_ISOTROPIC) {
            // The same unit both ways: the smaller scale wins, the signs stay.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                      dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
}

void Gdi::mappingChanged() {
    toTarget_ = dc_.world * pageToDevice() * deviceToTarget_;
    transformDirty_ = penDirty_ = brushDirty_ = true;
}

void Gdi::syncTransform() {
    if (transformDirty_) {
        painter_.setTransform(toTarget_ * base_);
        transformDirty_ = false;
    }
}

double Gdi::targetScale() const {
    const double det =
        std::abs(toTarget_.m11() * toTarget_.m22() - toTarget_.m12() * toTarget_.m21());
    const double s = std::sqrt(det);
    return std::isfinite(s) ? s : 0;
}

void Gdi::setMapMode(int mode) {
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
    if (mode == U_TRANSPARENT || mode == U_OPAQUE)
        dc_.bkOpaque = mode == U_OPAQUE;
}

void Gdi::setPolyFillMode(int mode) {
    if (mode == U_ALTERNATE || mode == U_WINDING)
        dc_.fillRule = mode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void Gdi::setRop2(int rop) {
    if (rop < U_R2_BLACK || rop > U_R2_WHITE)
        return;
    dc_.rop2 = rop;
    penChanged();
    brushChanged();
}

void Gdi::setMiterLimit(double limit) {
    if (std::isfinite(limit) && limit >= 1 && limit <= 1000) {
        dc_.miterLimit = limit;
        penChanged();
    }
}

// Objects ------------------------------------------------------------------------------------

void Gdi::chargeDecoded(const QImage& image) {
    decoded_ += kDecodeCost * double(image.width()) * image.height();
}

void Gdi::addObject(GdiObject object) {
    if (const auto* brush = std::get_if<LogBrush>(&object))
        chargeDecoded(brush->pattern);
    while (firstFree_ < objects_.size() &&
           !std::holds_alternative<std::monostate>(objects_[firstFree_]))
        ++firstFree_;
    if (firstFree_ < objects_.size())
        objects_[firstFree_] = std::move(object);
    else if (objects_.size() < std::size_t(kMaxObjects))
        objects_.push_back(std::move(object));
}

void Gdi::setObject(std::uint32_t index, GdiObject object) {
    if (const auto* brush = std::get_if<LogBrush>(&object))
        chargeDecoded(brush->pattern);
    if (index >= std::uint32_t(kMaxObjects))
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void Gdi::selectObject(std::uint32_t index) {
    std::optional<GdiObject> stock;
    const GdiObject* object = nullptr;
    if (!frame_.wmf && (index & U_STOCK_OBJECT)) {
        stock = StockObject(index);
        object = stock ? &*stock : nullptr;
    } else if (index < objects_.size()) {
        object = &objects_[index];
    }
    if (!object)
        return;
    if (const auto* pen = std::get_if<LogPen>(object)) {
        dc_.pen = *pen;
        penChanged();
    } else if (const auto* brush = std::get_if<LogBrush>(object)) {
        dc_.brush = *brush;
        brushChanged();
    } else if (const auto* font = std::get_if<LogFont>(object)) {
        dc_.font = *font;
    }
}

void Gdi::deleteObject(std::uint32_t index) {
    if (index >= objects_.size())
        return;
    objects_[index] = std::monostate{};
    firstFree_ = std::min<std::size_t>(firstFree_, index);
}

void Gdi::save() {
    if (saved_.size() < std::size_t(kMaxSaveDepth))
        saved_.push_back(dc_);
}

void Gdi::restore(int which) {
    const long long count = static_cast<long long>(saved_.size());
    const long long index = which < 0 ? count + which : which - 1LL;
    if (which == 0 || index < 0 || index >= count)
        return;
    const Clip oldClip = dc_.clip;
    dc_ = saved_[std::size_t(index)];
    saved_.resize(std::size_t(index));
    mappingChanged();
    if (oldClip.active || dc_.clip.active)
        applyClip();
}

// Clipping -----------------------------------------------------------------------------------

void Gdi::applyClip() {
    painter_.setTransform(base_);
    transformDirty_ = true;
    const Clip& c = dc_.clip;
    if (!c.active) {
        if (outerClipIsRect_)
            painter_.setClipRect(target_, Qt::ReplaceClip);
        else
            painter_.setClipPath(outerClip_, Qt::ReplaceClip);
        clipBounds_ = outerClip_.boundingRect();
    } else if (c.rect && outerClipIsRect_) {
        const QRectF r = c.rect->intersected(target_);
        painter_.setClipRect(r, Qt::ReplaceClip);
        clipBounds_ = r;
    } else {
        const QPainterPath p = outerClip_.intersected(c.path);
        // A clip of any shape is rasterized into a mask, as a fill would be.
        const QRectF box = p.boundingRect();
        spend(box.intersected(target_));
        spent_ += kShapeCost + double(p.elementCount()) * box.height();
        painter_.setClipPath(p, Qt::ReplaceClip);
        clipBounds_ = box;
    }
}

void Gdi::setClip(Clip clip) {
    dc_.clip = std::move(clip);
    applyClip();
}

void Gdi::combineClip(const QPainterPath& shape, std::optional<QRectF> shapeRect, int mode) {
    // Boolean operations on paths grow with both: many small holes cut one by one would take
    // minutes. Once the budget is used up the clip stays as it is; nothing more is drawn.
    spent_ +=
        kShapeCost + kClipElementCost * double(dc_.clip.path.elementCount() + shape.elementCount());
    if (exhausted())
        return;
    Clip old = dc_.clip;
    if (!old.active) {
        old.rect = target_;
        old.path = RectPath(target_);
    }
    Clip c;
    c.active = true;
    switch (mode) {
    case U_RGN_AND:
        if (old.rect && shapeRect) {
            c.rect = old.rect->intersected(*shapeRect);
            c.path = RectPath(*c.rect);
        } else {
            c.path = old.path.intersected(shape);
        }
        break;
    case U_RGN_OR:
        c.path = old.path.united(shape);
        break;
    case U_RGN_XOR:
        c.path = old.path.united(shape).subtracted(old.path.intersected(shape));
        break;
    case U_RGN_DIFF:
        c.path = old.path.subtracted(shape);
        break;
    case U_RGN_COPY:
        c.rect = shapeRect;
        c.path = shape;
        break;
    default:
        return;
    }
    setClip(std::move(c));
}

void Gdi::intersectClipRect(const QRectF& r) {
    const QRectF box = r.normalized();
    std::optional<QRectF> rect;
    if (toTarget_.type() <= QTransform::TxScale)
        rect = toTarget_.mapRect(box);
    combineClip(toTarget_.map(RectPath(box)), rect, U_RGN_AND);
}

void Gdi::excludeClipRect(const QRectF& r) {
    combineClip(toTarget_.map(RectPath(r.normalized())), std::nullopt, U_RGN_DIFF);
}

void Gdi::offsetClip(QPointF logical) {
    if (!dc_.clip.active)
        return;
    const QPointF d = toTarget(logical) - toTarget(QPointF());
    Clip c = dc_.clip;
    c.path.translate(d);
    if (c.rect)
        c.rect->translate(d);
    setClip(std::move(c));
}

void Gdi::resetClip() {
    if (dc_.clip.active)
        setClip(Clip{});
}

void Gdi::combineClipDevice(const QPainterPath& device, int mode) {
    if (mode == U_RGN_COPY && device.isEmpty()) {
        resetClip();
        return;
    }
    const QPainterPath shape = deviceToTarget_.map(device);
    std::optional<QRectF> rect;
    if (device.elementCount() == 5 && device.boundingRect().isValid()) {
        const QPainterPath box = RectPath(device.boundingRect());
        if (box == device)
            rect = deviceToTarget_.mapRect(device.boundingRect());
    }
    combineClip(shape, rect, mode);
}

// Pens and brushes ---------------------------------------------------------------------------

bool Gdi::penVisible() const {
    return (dc_.pen.style & U_PS_STYLE_MASK) != U_PS_NULL && dc_.rop2 != U_R2_NOP;
}

bool Gdi::brushVisible() const {
    return dc_.brush.kind != LogBrush::Kind::Null && dc_.rop2 != U_R2_NOP;
}

namespace {

QColor RopColor(QColor c, int rop2) {
    switch (rop2) {
    case U_R2_BLACK:
        return Qt::black;
    case U_R2_WHITE:
        return Qt::white;
    case U_R2_NOTCOPYPEN:
        return Inverted(c);
    default:
        return c;
    }
}

} // namespace

const QPen& Gdi::currentPen() {
    if (!penDirty_)
        return pen_;
    penDirty_ = false;
    const LogPen& def = dc_.pen;
    if (!penVisible()) {
        pen_ = QPen(Qt::NoPen);
        return pen_;
    }
    QPen pen(RopColor(def.color, dc_.rop2));
    const double scale = targetScale();
    // GDI draws no line thinner than a pixel; and one far wider than any picture is no wider.
    const bool thin = !(def.width * scale >= 1.0);
    if (thin) {
        pen.setWidthF(1);
        pen.setCosmetic(true);
        penPixels_ = 1;
    } else {
        penPixels_ = std::min(def.width * scale, kMaxPenPixels);
        pen.setWidthF(std::min(penPixels_ / scale, kMaxPenPixels)); // Qt's limit
    }
    switch (def.style & U_PS_ENDCAP_MASK) {
    case U_PS_ENDCAP_SQUARE:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case U_PS_ENDCAP_FLAT:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
    }
    switch (def.style & U_PS_JOIN_MASK) {
    case U_PS_JOIN_BEVEL:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case U_PS_JOIN_MITER:
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(dc_.miterLimit);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
    }
    // Pens of the plain kind are dashed only while a pixel wide.
    const bool mayDash = thin || (def.style & U_PS_GEOMETRIC);
    switch (def.style & U_PS_STYLE_MASK) {
    case U_PS_DASH:
        pen.setStyle(mayDash ? Qt::DashLine : Qt::SolidLine);
        break;
    case U_PS_DOT:
    case U_PS_ALTERNATE:
        pen.setStyle(mayDash ? Qt::DotLine : Qt::SolidLine);
        break;
    case U_PS_DASHDOT:
        pen.setStyle(mayDash ? Qt::DashDotLine : Qt::SolidLine);
        break;
    case U_PS_DASHDOTDOT:
        pen.setStyle(mayDash ? Qt::DashDotDotLine : Qt::SolidLine);
        break;
    case U_PS_USERSTYLE:
        if (!def.dashes.empty()) {
            // Qt counts dashes in pen widths.
            const double unit = thin ? (scale > 0 ? 1 / scale : 1) : def.width;
            QList<qreal> pattern;
            for (double d : def.dashes)
                pattern.push_back(std::clamp(d / unit, 0.01, 1e4));
            if (pattern.size() % 2)
                pattern += pattern;
            pen.setDashPattern(pattern);
        }
        break;
    default:
        break;
    }
    pen_ = pen;
    return pen_;
}

const QBrush& Gdi::currentBrush() {
    if (!brushDirty_)
        return brush_;
    brushDirty_ = false;
    const LogBrush& def = dc_.brush;
    const QColor color = RopColor(def.color, dc_.rop2);
    switch (def.kind) {
    case LogBrush::Kind::Null:
        brush_ = QBrush(Qt::NoBrush);
        break;
    case LogBrush::Kind::Solid:
        brush_ = QBrush(color);
        break;
    case LogBrush::Kind::Hatched:
        brush_ = QBrush(color, HatchStyle(def.hatch));
        break;
    case LogBrush::Kind::Pattern:
        if (def.pattern.isNull()) {
            brush_ = QBrush(color);
        } else {
            // A pattern pixel is a pixel of the reference device.
            brush_ = QBrush(def.pattern);
            bool invertible = false;
            const QTransform toDevice = (dc_.world * pageToDevice()).inverted(&invertible);
            if (invertible && Finite(toDevice))
                brush_.setTransform(toDevice);
        }
        break;
    }
    return brush_;
}

bool Gdi::dashedPen() const {
    return pen_.style() != Qt::SolidLine && pen_.style() != Qt::NoPen;
}

// Drawing ------------------------------------------------------------------------------------

void Gdi::spend(const QRectF& box) {
    spent_ += std::max(1.0, box.width() * box.height());
}

bool Gdi::admitStroke(const QList<QPolygonF>& outlines) {
    double length = 0;
    double corners = 0;
    for (const QPolygonF& line : outlines) {
        for (qsizetype i = 1; i < line.size(); ++i)
            length += QLineF(line[i - 1], line[i]).length();
        corners += double(line.size());
    }
    // Each dash of a dashed pen is a shape of its own.
    double dashes = 0;
    if (dashedPen()) {
        double period = 0;
        for (qreal d : pen_.dashPattern())
            period += d;
        dashes = length / std::max(period * penPixels_, 1e-3);
    }
    const double cost = penPixels_ * (length + corners * penPixels_) +
                        kDashCost * (1 + penPixels_ / kDashWidth) * dashes;
    spent_ += std::isfinite(cost) ? cost : budget_ + 1;
    return !exhausted();
}

double Gdi::brushWeight() const {
    switch (dc_.brush.kind) {
    case LogBrush::Kind::Hatched:
        // And the background under the hatch, when it is opaque.
        return kPatternWeight + (dc_.bkOpaque ? 1 : 0);
    case LogBrush::Kind::Pattern:
        return kPatternWeight;
    default:
        return 1;
    }
}

bool Gdi::admit(const QRectF& logicalBounds, bool stroke, qsizetype edges, double weight) {
    if (exhausted() || !Finite(toTarget_))
        return false;
    QRectF box = toTarget_.mapRect(logicalBounds);
    if (stroke) {
        const QPen& pen = currentPen();
        double m = penPixels_;
        if (pen.joinStyle() == Qt::MiterJoin)
            m *= dc_.miterLimit;
        m = m / 2 + 1;
        box.adjust(-m, -m, m, m);
    }
    const QRectF visible = box.intersected(clipBounds_);
    if (visible.isEmpty() || !std::isfinite(visible.width()) || !std::isfinite(visible.height()))
        return false;
    spent_ += weight * std::max(1.0, visible.width() * visible.height()) + kShapeCost;
    // The rasterizer steps each edge through every row it spans, seen or not: a shape of many
    // edges reaching millions of pixels past the target would take minutes. Such a shape is
    // not drawn and ends the play.
    spent_ += double(std::max<qsizetype>(edges, 1)) * box.height();
    return !exhausted();
}

// Wide solid lines are drawn as separate straight pieces, which QPainter fills several times
// faster than the outline of a whole stroked path; the pieces are lengthened to close the joins.
void Gdi::strokeOutlines(const QList<QPolygonF>& outlines) {
    const QPen& pen = currentPen();
    const double w = penPixels_;
    const double h = w / 2;
    if (!(w > 0) || !std::isfinite(w))
        return;
    const bool roundJoin = pen.joinStyle() == Qt::RoundJoin;
    // How far a piece may be lengthened to meet the next one: a miter up to the miter limit;
    // for round joins only where the corner is too shallow to show the difference.
    const double limit = pen.joinStyle() == Qt::MiterJoin
                             ? std::sqrt(std::max(0.0, dc_.miterLimit * dc_.miterLimit - 1))
                             : std::tan(15 * std::numbers::pi / 180);
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    std::vector<QPolygonF> bevels;
    for (const QPolygonF& raw : outlines) {
        QPolygonF p;
        p.reserve(raw.size());
        for (QPointF q : raw) {
            if (p.isEmpty() || QLineF(p.back(), q).length() > 1e-6)
                p << q;
        }
        const bool closed = p.size() > 2 && QLineF(p.front(), p.back()).length() < 1e-6;
        if (closed)
            p.removeLast();
        const qsizetype n = p.size();
        if (n < 2)
            continue;
        const qsizetype segments = closed ? n : n - 1;
        auto direction = [&](qsizetype i) {
            const QPointF d = p[(i + 1) % n] - p[i];
            return d / std::hypot(d.x(), d.y());
        };
        // The lengthening at vertex i, shared by the two pieces that meet there.
        auto join = [&](qsizetype i) -> double {
            if (!closed && (i == 0 || i == n - 1))
                return pen.capStyle() == Qt::SquareCap ? h : 0;
            const QPointF a = direction((i - 1 + n) % n);
            const QPointF b = direction(i);
            const double cosine = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
            const double t = std::sqrt((1 - cosine) / std::max(1e-12, 1 + cosine));
            if (t <= limit)
                return h * t;
            if (roundJoin) {
                dots.push_back(p[i]);
            } else {
                const QPointF na(-a.y() * h, a.x() * h);
                const QPointF nb(-b.y() * h, b.x() * h);
                const bool left = a.x() * b.y() - a.y() * b.x() < 0;
                bevels.push_back(left ? QPolygonF{p[i], p[i] + na, p[i] + nb}
                                      : QPolygonF{p[i], p[i] - na, p[i] - nb});
            }
            return 0;
        };
        std::vector<double> extend(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            extend[std::size_t(i)] = join(i);
        for (qsizetype i = 0; i < segments; ++i) {
            const QPointF d = direction(i);
            const qsizetype j = (i + 1) % n;
            lines.emplace_back(p[i] - d * extend[std::size_t(i)],
                               p[j] + d * extend[std::size_t(j)]);
        }
        if (!closed && pen.capStyle() == Qt::RoundCap) {
            dots.push_back(p.front());
            dots.push_back(p.back());
        }
    }
    painter_.setTransform(base_);
    transformDirty_ = true;
    static const QPen noPen(Qt::NoPen);
    static const QBrush noBrush(Qt::NoBrush);
    painter_.setPen(QPen(pen.color(), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_.setBrush(noBrush);
    painter_.drawLines(lines.data(), int(lines.size()));
    if (!dots.empty() || !bevels.empty()) {
        painter_.setPen(noPen);
        painter_.setBrush(pen.color());
        for (QPointF c : dots)
            painter_.drawEllipse(c, h, h);
        for (const QPolygonF& b : bevels)
            painter_.drawPolygon(b);
    }
}

template <class Draw, class Outline>
void Gdi::paint(const QRectF& logicalBounds, bool fill, bool stroke, Draw draw, Outline outline,
                qsizetype edges) {
    const bool withPen = stroke && penVisible();
    const bool withBrush = fill && brushVisible();
    if (!withPen && !withBrush)
        return;
    if (!admit(logicalBounds, withPen, edges, withBrush ? brushWeight() : 1))
        return;
    // A wide pen fills about its width along the whole outline, and a disc at every corner.
    QList<QPolygonF> outlines;
    if (withPen && penPixels_ > 1) {
        outlines = outline();
        if (!admitStroke(outlines))
            return;
    }
    syncTransform();
    static const QPen noPen(Qt::NoPen);
    static const QBrush noBrush(Qt::NoBrush);
    if (withBrush) {
        // An opaque background shows in the gaps of a hatch.
        if (dc_.bkOpaque && dc_.brush.kind == LogBrush::Kind::Hatched) {
            painter_.setPen(noPen);
            painter_.setBrush(dc_.bkColor);
            draw();
        }
        painter_.setPen(noPen);
        painter_.setBrush(currentBrush());
        draw();
    }
    if (!withPen)
        return;
    const QPen& pen = currentPen();
    if (pen.style() == Qt::SolidLine && !pen.isCosmetic()) {
        strokeOutlines(outlines.isEmpty() ? outline() : outlines);
        return;
    }
    syncTransform();
    if (dc_.bkOpaque && dashedPen()) { // and in the gaps of dashes
        QPen gaps = pen;
        gaps.setStyle(Qt::SolidLine);
        gaps.setColor(dc_.bkColor);
        painter_.setPen(gaps);
        painter_.setBrush(noBrush);
        draw();
    }
    painter_.setPen(pen);
    painter_.setBrush(noBrush);
    draw();
}

void Gdi::paintLogicalPath(const QPainterPath& path, bool fill, bool stroke) {
    if (inPath_) {
        addToPath(path);
        return;
    }
    paint(
        path.controlPointRect(), fill, stroke, [&] { painter_.drawPath(path); },
        [&] { return path.toSubpathPolygons(toTarget_); }, path.elementCount());
}

void Gdi::paintTargetPath(const QPainterPath& path, bool fill, bool stroke) {
    bool invertible = false;
    const QTransform back = toTarget_.inverted(&invertible);
    if (!invertible || path.isEmpty())
        return;
    QPainterPath logical = back.map(path);
    logical.setFillRule(dc_.fillRule);
    paint(
        logical.controlPointRect(), fill, stroke, [&] { painter_.drawPath(logical); },
        [&] { return path.toSubpathPolygons(); }, logical.elementCount());
}

QList<QPolygonF> Gdi::targetOutline(const QPolygonF& logical, bool closed) const {
    QPolygonF t = toTarget_.map(logical);
    if (closed && !t.isEmpty())
        t << t.front();
    return {t};
}

void Gdi::addToPath(const QPainterPath& logical) {
    path_.addPath(toTarget_.map(logical));
}

void Gdi::startFigureAtCurrent() {
    const QPointF start = toTarget(dc_.current);
    if (path_.elementCount() == 0 || path_.currentPosition() != start)
        path_.moveTo(start);
}

void Gdi::moveTo(QPointF p) {
    dc_.current = p;
    if (inPath_)
        path_.moveTo(toTarget(p));
}

void Gdi::lineTo(QPointF p) {
    polylineTo(QPolygonF{p});
}

void Gdi::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (inPath_) {
        startFigureAtCurrent();
        for (QPointF p : points)
            path_.lineTo(toTarget(p));
    } else {
        QPolygonF line;
        line.reserve(points.size() + 1);
        line << dc_.current << points;
        paint(
            line.boundingRect(), false, true, [&] { painter_.drawPolyline(line); },
            [&] { return targetOutline(line, false); }, line.size());
    }
    dc_.current = points.back();
}

void Gdi::polyBezierTo(const QPolygonF& points) {
    const qsizetype n = points.size() / 3 * 3;
    if (n == 0)
        return;
    if (inPath_) {
        startFigureAtCurrent();
        for (qsizetype i = 0; i < n; i += 3)
            path_.cubicTo(toTarget(points[i]), toTarget(points[i + 1]), toTarget(points[i + 2]));
    } else {
        QPainterPath curve(dc_.current);
        for (qsizetype i = 0; i < n; i += 3)
            curve.cubicTo(points[i], points[i + 1], points[i + 2]);
        paint(
            curve.controlPointRect(), false, true, [&] { painter_.drawPath(curve); },
            [&] { return curve.toSubpathPolygons(toTarget_); }, curve.elementCount());
    }
    dc_.current = points[n - 1];
}

void Gdi::polyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath curve(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        curve.cubicTo(points[i], points[i + 1], points[i + 2]);
    paintLogicalPath(curve, false, true);
}

void Gdi::polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    if (inPath_) {
        path_.moveTo(toTarget(points[0]));
        for (qsizetype i = 1; i < points.size(); ++i)
            path_.lineTo(toTarget(points[i]));
        return;
    }
    paint(
        points.boundingRect(), false, true, [&] { painter_.drawPolyline(points); },
        [&] { return targetOutline(points, false); }, points.size());
}

void Gdi::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    if (inPath_) {
        QPainterPath p;
        p.addPolygon(points);
        p.closeSubpath();
        addToPath(p);
        return;
    }
    paint(
        points.boundingRect(), true, true, [&] { painter_.drawPolygon(points, dc_.fillRule); },
        [&] { return targetOutline(points, true); }, points.size());
}

void Gdi::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath p;
    p.setFillRule(dc_.fillRule);
    for (const QPolygonF& poly : polygons) {
        if (poly.size() < 2)
            continue;
        p.addPolygon(poly);
        p.closeSubpath();
    }
    paintLogicalPath(p, true, true);
}

void Gdi::polyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath p;
    for (const QPolygonF& line : polylines) {
        if (line.size() < 2)
            continue;
        p.addPolygon(line);
    }
    paintLogicalPath(p, false, true);
}

void Gdi::rectangle(const QRectF& box) {
    const QRectF r = box.normalized();
    if (inPath_) {
        addToPath(RectPath(r));
        return;
    }
    paint(
        r, true, true, [&] { painter_.drawRect(r); },
        [&] { return targetOutline(QPolygonF(r), false); });
}

void Gdi::roundRect(const QRectF& box, QSizeF corner) {
    QPainterPath p;
    p.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    paintLogicalPath(p, true, true);
}

void Gdi::ellipse(const QRectF& box) {
    const QRectF r = box.normalized();
    if (inPath_) {
        QPainterPath p;
        p.addEllipse(r);
        addToPath(p);
        return;
    }
    paint(
        r, true, true, [&] { painter_.drawEllipse(r); },
        [&] {
            QPainterPath p;
            p.addEllipse(r);
            return p.toSubpathPolygons(toTarget_);
        });
}

// GDI gives an arc by the points where two rays from the centre cross the ellipse; Qt by
// angles of the ellipse's own parameter, which the rays give once scaled to a circle.
QPainterPath Gdi::arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind,
                          QPointF* arcStart, QPointF* arcEnd) const {
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    const double rx = std::max(r.width() / 2, 1e-9);
    const double ry = std::max(r.height() / 2, 1e-9);
    auto angle = [&](QPointF p) {
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    if (dc_.clockwiseArcs) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath p;
    if (kind == ArcKind::Pie)
        p.moveTo(c);
    else
        p.arcMoveTo(r, a0);
    if (arcStart)
        *arcStart = p.currentPosition();
    p.arcTo(r, a0, sweep);
    if (arcEnd)
        *arcEnd = p.currentPosition();
    if (kind == ArcKind::Pie || kind == ArcKind::Chord)
        p.closeSubpath();
    return p;
}

void Gdi::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    QPointF from;
    QPointF to;
    QPainterPath p = arcPath(box, start, end, kind, &from, &to);
    if (kind == ArcKind::ArcTo) {
        QPainterPath joined(dc_.current);
        joined.lineTo(from);
        joined.connectPath(p);
        p = joined;
        dc_.current = to;
        if (inPath_) {
            startFigureAtCurrent();
            path_.connectPath(toTarget_.map(p));
            return;
        }
    }
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    paintLogicalPath(p, closed, true);
}

void Gdi::angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || radius <= 0)
        return;
    sweepDegrees = std::clamp(sweepDegrees, -3600.0, 3600.0);
    const QRectF r(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(r, startDegrees);
    const QPointF from = arc.currentPosition();
    arc.arcTo(r, startDegrees, sweepDegrees);
    QPainterPath p(dc_.current);
    p.lineTo(from);
    p.connectPath(arc);
    dc_.current = p.currentPosition();
    if (inPath_) {
        path_.connectPath(toTarget_.map(p));
        return;
    }
    paintLogicalPath(p, false, true);
}

void Gdi::setPixel(QPointF p, QColor color) {
    if (inPath_ || exhausted() || !Finite(toTarget_))
        return;
    const QPointF t = toTarget(p);
    const QRectF dot(t.x() - 0.5, t.y() - 0.5, 1, 1);
    if (!dot.intersects(clipBounds_))
        return;
    spend(dot);
    painter_.setTransform(base_);
    transformDirty_ = true;
    painter_.fillRect(dot, color);
}

QFont Gdi::makeFont(double pixelHeight) const {
    const LogFont& def = dc_.font;
    QFont font;
    if (!def.face.isEmpty())
        font.setFamily(def.face);
    font.setPixelSize(std::max(1, qRound(pixelHeight)));
    if (def.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(def.weight, 1, 1000)));
    font.setItalic(def.italic);
    font.setUnderline(def.underline);
    font.setStrikeOut(def.strikeOut);
    return font;
}

void Gdi::text(QPointF reference, const QString& text, const std::vector<double>& dx,
               unsigned options, const std::optional<QRectF>& rect) {
    if (inPath_ || exhausted() || !Finite(toTarget_))
        return;
    if (rect && (options & U_ETO_OPAQUE)) {
        const QRectF r = rect->normalized();
        if (admit(r, false)) {
            syncTransform();
            painter_.fillRect(r, dc_.bkColor);
        }
    }
    if (text.isEmpty())
        return;
    if (dc_.textAlign & U_TA_UPDATECP)
        reference = dc_.current;

    // Heights and advances are measured along the mapped axes.
    const QPointF origin = toTarget(QPointF());
    const double yScale = QLineF(origin, toTarget(QPointF(0, 1))).length();
    const double xScale = QLineF(origin, toTarget(QPointF(1, 0))).length();
    const LogFont& def = dc_.font;
    double height = std::abs(def.height) * yScale;
    if (def.height == 0) // the default font, 12 points on the reference device
        height = frame_.unitsPerMm.height() * 25.4 * 12 / 72 * deviceToTarget_.m22();
    if (!(height >= 0.5) || height > 16384)
        return;
    // Charged before the font is even made: measuring a long text in a huge font costs too.
    const double glyphWidth = std::max(height, def.width > 0 ? def.width * xScale : 0.0);
    const FontAtSize drawn{def, height};
    spent_ += (drawn == lastFont_ ? kShapeCost : kNewFontCost) +
              kGlyphCost * double(text.size()) * height * glyphWidth;
    lastFont_ = drawn;
    if (exhausted())
        return;
    QFont font = makeFont(height);
    if (def.height > 0) { // cell height: the character height is a little less
        const QFontMetricsF m(font);
        // Held in range before rounding: a value past int's range cannot be converted.
        if (m.height() > 0)
            font.setPixelSize(
                int(std::clamp(std::round(height * height / m.height()), 1.0, 16384.0)));
    }
    if (def.width > 0) {
        const QFontMetricsF m(font);
        if (m.averageCharWidth() > 0) {
            const double wanted = def.width * xScale;
            font.setStretch(
                int(std::clamp(std::round(100 * wanted / m.averageCharWidth()), 1.0, 4000.0)));
        }
    }
    const QFontMetricsF metrics(font);

    // Advances: from the record, else from the font.
    std::vector<double> advance;
    double width = 0;
    if (!dx.empty()) {
        advance.resize(std::size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            advance[std::size_t(i)] = std::size_t(i) < dx.size()
                                          ? dx[std::size_t(i)] * xScale
                                          : metrics.horizontalAdvance(text[i]);
            width += advance[std::size_t(i)];
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }
    double x = 0;
    switch (dc_.textAlign & U_TA_CENTER) {
    case U_TA_RIGHT:
        x = -width;
        break;
    case U_TA_CENTER:
        x = -width / 2;
        break;
    default:
        break;
    }
    double baseline = metrics.ascent();
    if ((dc_.textAlign & U_TA_BASELINE) == U_TA_BASELINE)
        baseline = 0;
    else if (dc_.textAlign & U_TA_BOTTOM)
        baseline = -metrics.descent();

    const double angle = def.escapement / 10;
    const QPointF at = toTarget(reference);
    QTransform local;
    local.translate(at.x(), at.y());
    local.rotate(-angle);
    const QRectF box(x, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent());
    const QRectF boxOnTarget = local.mapRect(box);
    const QRectF visible = boxOnTarget.intersected(clipBounds_);
    if (!visible.isEmpty()) {
        spend(visible);
        painter_.save();
        if (rect && (options & U_ETO_CLIPPED)) {
            painter_.setTransform(toTarget_ * base_);
            painter_.setClipRect(rect->normalized(), Qt::IntersectClip);
        }
        painter_.setTransform(local * base_);
        if (dc_.bkOpaque)
            painter_.fillRect(box, dc_.bkColor);
        painter_.setFont(font);
        painter_.setPen(dc_.textColor);
        if (advance.empty()) {
            painter_.drawText(QPointF(x, baseline), text);
        } else {
            double pen = x;
            for (qsizetype i = 0; i < text.size(); ++i) {
                qsizetype n = 1;
                if (text[i].isHighSurrogate() && i + 1 < text.size() &&
                    text[i + 1].isLowSurrogate())
                    n = 2;
                painter_.drawText(QPointF(pen, baseline), text.mid(i, n));
                for (qsizetype k = 0; k < n; ++k)
                    pen += advance[std::size_t(i + k)];
                i += n - 1;
            }
        }
        painter_.restore();
        transformDirty_ = penDirty_ = brushDirty_ = true;
    }
    if (dc_.textAlign & U_TA_UPDATECP) {
        bool invertible = false;
        const QTransform back = toTarget_.inverted(&invertible);
        if (invertible)
            dc_.current = back.map(local.map(QPointF(x + width, 0)));
    }
}

void Gdi::patBlt(const QRectF& destination, std::uint32_t rop) {
    if (inPath_)
        return;
    const QRectF r = destination.normalized();
    switch (rop) {
    case U_BLACKNESS:
    case U_WHITENESS:
        if (admit(r, false)) {
            syncTransform();
            painter_.fillRect(r, rop == U_BLACKNESS ? Qt::black : Qt::white);
        }
        break;
    case U_DSTINVERT:
    case U_NOOP:
        break;
    default:
        if (brushVisible() && admit(r, false, 4, brushWeight())) {
            syncTransform();
            painter_.fillRect(r, currentBrush());
        }
        break;
    }
}

void Gdi::bitmap(const QRectF& destination, const Dib& dib, QRectF source, std::uint32_t rop) {
    // Unpacked already, drawn or not: a file of many only goes as far as the budget.
    chargeDecoded(dib.image);
    if (inPath_ || exhausted())
        return;
    // Raster operations that do not read the bitmap.
    if (rop == U_BLACKNESS || rop == U_WHITENESS || rop == U_PATCOPY || rop == U_DSTINVERT ||
        rop == U_NOOP || rop == U_PATINVERT) {
        patBlt(destination, rop);
        return;
    }
    if (dib.image.isNull() || source.width() == 0 || source.height() == 0 ||
        destination.width() == 0 || destination.height() == 0)
        return;
    QImage image = dib.image;
    QRectF dst = destination;
    // A negative extent on one side only mirrors the bitmap.
    const bool flipX = (dst.width() < 0) != (source.width() < 0);
    const bool flipY = (dst.height() < 0) != (source.height() < 0);
    dst = dst.normalized();
    source = source.normalized();
    if (dib.bottomUp)
        source.moveTop(image.height() - source.bottom());
    const QRectF whole(image.rect());
    const QRectF inside = source.intersected(whole);
    if (inside.isEmpty())
        return;
    // Keep only the part of the destination that shows pixels of the bitmap.
    const double sx = dst.width() / source.width();
    const double sy = dst.height() / source.height();
    QRectF part(dst.x() + (inside.x() - source.x()) * sx, dst.y() + (inside.y() - source.y()) * sy,
                inside.width() * sx, inside.height() * sy);
    QRectF from = inside;
    if (flipX || flipY) {
        image = image.mirrored(flipX, flipY);
        if (flipX) {
            from.moveLeft(whole.width() - inside.right());
            part.moveLeft(dst.right() - (part.right() - dst.left()));
        }
        if (flipY) {
            from.moveTop(whole.height() - inside.bottom());
            part.moveTop(dst.bottom() - (part.bottom() - dst.top()));
        }
    }
    if (!admit(part, false))
        return;
    syncTransform();
    painter_.save();
    switch (rop) {
    case U_SRCAND:
        painter_.setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case U_SRCPAINT:
        painter_.setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case U_SRCINVERT:
        painter_.setCompositionMode(QPainter::CompositionMode_Difference);
        break;
    case U_NOTSRCCOPY:
        image.invertPixels();
        break;
    default:
        break;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, dc_.smoothStretch);
    painter_.drawImage(part, image, from);
    painter_.restore();
    transformDirty_ = penDirty_ = brushDirty_ = true;
}

// Paths --------------------------------------------------------------------------------------

void Gdi::beginPath() {
    inPath_ = true;
    path_ = QPainterPath();
}

void Gdi::abortPath() {
    inPath_ = false;
    path_ = QPainterPath();
}

void Gdi::closeFigure() {
    if (inPath_)
        path_.closeSubpath();
}

void Gdi::fillPath() {
    inPath_ = false;
    paintTargetPath(path_, true, false);
    path_ = QPainterPath();
}

void Gdi::strokePath() {
    inPath_ = false;
    paintTargetPath(path_, false, true);
    path_ = QPainterPath();
}

void Gdi::strokeAndFillPath() {
    inPath_ = false;
    paintTargetPath(path_, true, true);
    path_ = QPainterPath();
}

void Gdi::selectClipPath(int mode) {
    inPath_ = false;
    QPainterPath p = path_;
    p.setFillRule(dc_.fillRule);
    path_ = QPainterPath();
    combineClip(p, std::nullopt, mode);
}

} // namespace picture::detail
