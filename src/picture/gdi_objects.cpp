// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <uemf.h>

#include <algorithm>

namespace picture::detail {

namespace {

// A region operation, per element of the paths it combines.
constexpr double kClipElementCost = 256;

// The stock objects of EMF, by the low bits of their index.
std::optional<GdiObject> StockObject(std::uint32_t index) {
    // Builds a brush of one grey level, leaving the other LogBrush fields at their defaults.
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
    // The top bit is masked off, so 0x80000004 selects index 4, the black brush.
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
        // Every stock font maps to a default-constructed LogFont.
        return GdiObject(LogFont{});
    case 18: // DC_BRUSH
        return solid(255);
    case 19: // DC_PEN
        return pen(Qt::black, U_PS_SOLID);
    // Indexes 9, 15 and any above 19 give nothing, so selectObject ignores them.
    default:
        return std::nullopt;
    }
}

} // namespace

// Objects ------------------------------------------------------------------------------------

void Gdi::addObject(GdiObject object) {
    // A pattern brush is charged to the decode budget even when the table is full and the object
    // is then dropped.
    if (const auto* brush = std::get_if<LogBrush>(&object))
        chargeDecoded(brush->pattern);
    // firstFree_ is a lower bound for the first empty slot. The scan skips slots that are filled,
    // including those that setObject filled directly.
    while (firstFree_ < objects_.size() &&
           !std::holds_alternative<std::monostate>(objects_[firstFree_]))
        ++firstFree_;
    // With no hole and kMaxObjects entries already present, the new object is discarded.
    if (firstFree_ < objects_.size())
        objects_[firstFree_] = std::move(object);
    else if (objects_.size() < std::size_t(kMaxObjects))
        objects_.push_back(std::move(object));
}

void Gdi::setObject(std::uint32_t index, GdiObject object) {
    if (const auto* brush = std::get_if<LogBrush>(&object))
        chargeDecoded(brush->pattern);
    // The charge above is made even for an index that is then refused. Growing the table leaves
    // empty monostate slots below `index`, which addObject can later fill.
    if (index >= std::uint32_t(kMaxObjects))
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void Gdi::selectObject(std::uint32_t index) {
    std::optional<GdiObject> stock;
    const GdiObject* object = nullptr;
    // Only EMF files treat the flag bit as a stock index; in WMF every index refers to the table.
    if (!frame_.wmf && (index & U_STOCK_OBJECT)) {
        stock = StockObject(index);
        object = stock ? &*stock : nullptr;
    } else if (index < objects_.size()) {
        object = &objects_[index];
    }
    // An empty slot yields a monostate object that matches none of the branches below, so nothing
    // changes.
    if (!object)
        return;
    if (const auto* pen = std::get_if<LogPen>(object)) {
        dc_.pen = *pen;
        // penChanged and brushChanged are called after the copy so the cached QPen and QBrush are
        // rebuilt from the new definitions.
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
    // Lowering the hint lets the next addObject reuse this slot.
    firstFree_ = std::min<std::size_t>(firstFree_, index);
}

void Gdi::save() {
    // Saves beyond kMaxSaveDepth are dropped, so a later restore returns to an older state.
    if (saved_.size() < std::size_t(kMaxSaveDepth))
        saved_.push_back(dc_);
}

void Gdi::restore(int which) {
    const long long count = static_cast<long long>(saved_.size());
    // A negative `which` counts back from the newest state, and a positive one is a 1-based
    // position. With three states saved, -1 gives index 2 and 1 gives index 0. The resize removes
    // the chosen state and every newer one.
    const long long index = which < 0 ? count + which : which - 1LL;
    if (which == 0 || index < 0 || index >= count)
        return;
    const Clip oldClip = dc_.clip;
    dc_ = saved_[std::size_t(index)];
    saved_.resize(std::size_t(index));
    // The restored state may carry another mapping, so dependent transforms are recomputed before
    // the clip is used.
    mappingChanged();
    // The clip is reapplied only when the old or the new state has one.
    if (oldClip.active || dc_.clip.active)
        applyClip();
}

// Clipping -----------------------------------------------------------------------------------

void Gdi::applyClip() {
    // Clip shapes are held in target coordinates, so they are set under the base transform. The
    // drawing transform must be restored afterwards.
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
        // The cost grows with the visible mask area and with the path's elements times its height,
        // which is how a rasterizer walks the edges.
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
    // An inactive clip stands for the whole target, so combining starts from that rectangle.
    if (!old.active) {
        old.rect = target_;
        old.path = RectPath(target_);
    }
    Clip c;
    c.active = true;
    switch (mode) {
    case U_RGN_AND:
        // When both sides are rectangles, the result stays a rectangle and keeps the fast path in
        // applyClip.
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
        // XOR is built as the union minus the overlap.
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
    // Only a translation or scale keeps the rectangle axis-aligned. Under rotation or shear, only
    // the path is combined.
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
    // Mapping the origin and subtracting it turns a logical offset into a target displacement
    // without the translation part. With scale 2 and an offset origin at (100,0), the logical
    // point (5,0) gives (110,0) - (100,0) = (10,0).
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
    // Copying an empty region removes the clip.
    if (mode == U_RGN_COPY && device.isEmpty()) {
        resetClip();
        return;
    }
    const QPainterPath shape = deviceToTarget_.map(device);
    std::optional<QRectF> rect;
    // A path built by addRect has five elements. Rebuilding it from the bounding box and comparing
    // confirms that the region is exactly that rectangle.
    if (device.elementCount() == 5 && device.boundingRect().isValid()) {
        const QPainterPath box = RectPath(device.boundingRect());
        if (box == device)
            rect = deviceToTarget_.mapRect(device.boundingRect());
    }
    combineClip(shape, rect, mode);
}

} // namespace picture::detail
