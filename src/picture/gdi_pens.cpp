// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <QLineF>

#include <uemf.h>

#include <algorithm>
#include <cmath>

namespace picture::detail {

namespace {

constexpr double kMaxPenPixels = 32000; // QPen refuses widths from 32768 on

// A hatched or patterned brush fills a pixel some five times slower than a plain colour.
constexpr double kPatternWeight = 5;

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

// Pens and brushes ---------------------------------------------------------------------------

bool Gdi::penVisible() const {
    return (dc_.pen.style & U_PS_STYLE_MASK) != U_PS_NULL && dc_.rop2 != U_R2_NOP;
}

bool Gdi::brushVisible() const {
    return dc_.brush.kind != LogBrush::Kind::Null && dc_.rop2 != U_R2_NOP;
}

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

// The paint budget ---------------------------------------------------------------------------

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

void Gdi::chargeDecoded(const QImage& image) {
    decoded_ += kDecodeCost * double(image.width()) * image.height();
}

} // namespace picture::detail
