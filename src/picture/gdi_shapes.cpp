// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picture::detail {

// Drawing ------------------------------------------------------------------------------------

namespace {

// The pieces a wide solid pen is drawn with.
struct StrokePieces {
    // The lines are drawn with flat caps. Dots are discs of half the pen width for round joins and
    // caps. Bevels are triangles on the outer side of sharp corners.
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    std::vector<QPolygonF> bevels;
};

// Adds the pieces of one outline, `h` half the pen's width; `limit`: how far a piece may be
// lengthened to close a join.
void AddPieces(const QPolygonF& raw, double h, double limit, Qt::PenCapStyle cap, bool roundJoin,
               StrokePieces& pieces) {
    QPolygonF p;
    p.reserve(raw.size());
    // Points within 1e-6 of the previous one are dropped, so no segment has zero length when
    // direction divides by it.
    for (QPointF q : raw) {
        if (p.isEmpty() || QLineF(p.back(), q).length() > 1e-6)
            p << q;
    }
    // The repeated end point is removed so the closing segment runs from the last point back to
    // the first through the `% n` wraparound.
    const bool closed = p.size() > 2 && QLineF(p.front(), p.back()).length() < 1e-6;
    if (closed)
        p.removeLast();
    const qsizetype n = p.size();
    if (n < 2)
        return;
    const qsizetype segments = closed ? n : n - 1;
    auto direction = [&](qsizetype i) {
        const QPointF d = p[(i + 1) % n] - p[i];
        return d / std::hypot(d.x(), d.y());
    };
    // The lengthening at vertex i, shared by the two pieces that meet there.
    auto join = [&](qsizetype i) -> double {
        // At the ends of an open line, a square cap extends by half the width. Round caps get dots
        // later, and flat caps get nothing.
        if (!closed && (i == 0 || i == n - 1))
            return cap == Qt::SquareCap ? h : 0;
        const QPointF a = direction((i - 1 + n) % n);
        const QPointF b = direction(i);
        const double cosine = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
        // With cosine the cosine of the turn between the segments, t is the tangent of half the
        // turn. Lengthening each segment by h*t makes their outer edges meet. A right-angle turn
        // gives cosine 0, t 1, and an extension of h; a straight run gives t 0.
        const double t = std::sqrt((1 - cosine) / std::max(1e-12, 1 + cosine));
        if (t <= limit)
            return h * t;
        // A corner sharper than the limit gets no lengthening; it is covered by a disc for round
        // joins or by a bevel triangle otherwise.
        if (roundJoin) {
            pieces.dots.push_back(p[i]);
        } else {
            const QPointF na(-a.y() * h, a.x() * h);
            const QPointF nb(-b.y() * h, b.x() * h);
            // The sign of the cross product tells which side is outer. na and nb are the normals
            // of length h of the incoming and outgoing segments.
            const bool left = a.x() * b.y() - a.y() * b.x() < 0;
            pieces.bevels.push_back(left ? QPolygonF{p[i], p[i] + na, p[i] + nb}
                                         : QPolygonF{p[i], p[i] - na, p[i] - nb});
        }
        return 0;
    };
    // Each extension is computed once per vertex, because the segments on both sides of it use the
    // same value.
    std::vector<double> extend(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        extend[std::size_t(i)] = join(i);
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF d = direction(i);
        const qsizetype j = (i + 1) % n;
        // Segment i is extended back by its start vertex's amount and forward by its end vertex's
        // amount.
        pieces.lines.emplace_back(p[i] - d * extend[std::size_t(i)],
                                  p[j] + d * extend[std::size_t(j)]);
    }
    if (!closed && cap == Qt::RoundCap) {
        pieces.dots.push_back(p.front());
        pieces.dots.push_back(p.back());
    }
}

} // namespace

// Wide solid lines are drawn as separate straight pieces, which QPainter fills several times
// faster than the outline of a whole stroked path; the pieces are lengthened to close the joins.
void Gdi::strokeOutlines(const QList<QPolygonF>& outlines) {
    const QPen& pen = currentPen();
    const double w = penPixels_;
    const double h = w / 2;
    // A width that is NaN, infinite or not positive draws nothing.
    if (!(w > 0) || !std::isfinite(w))
        return;
    const bool roundJoin = pen.joinStyle() == Qt::RoundJoin;
    // How far a piece may be lengthened to meet the next one: a miter up to the miter limit;
    // for round joins only where the corner is too shallow to show the difference.
    const double limit = pen.joinStyle() == Qt::MiterJoin
                             ? std::sqrt(std::max(0.0, dc_.miterLimit * dc_.miterLimit - 1))
                             : std::tan(15 * std::numbers::pi / 180);
    // For miters, sqrt(limit² - 1) is the half-turn tangent at which the miter length reaches the
    // miter limit, so lengthened pieces never exceed it.
    StrokePieces pieces;
    for (const QPolygonF& raw : outlines)
        AddPieces(raw, h, limit, pen.capStyle(), roundJoin, pieces);
    // The outlines are already in target pixels, so the pieces are drawn under the base transform.
    painter_.setTransform(base_);
    transformDirty_ = true;
    static const QPen noPen(Qt::NoPen);
    static const QBrush noBrush(Qt::NoBrush);
    // Flat caps leave each line ending exactly where its extension put it. The dots and bevels are
    // then filled in the pen colour.
    painter_.setPen(QPen(pen.color(), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_.setBrush(noBrush);
    painter_.drawLines(pieces.lines.data(), int(pieces.lines.size()));
    if (!pieces.dots.empty() || !pieces.bevels.empty()) {
        painter_.setPen(noPen);
        painter_.setBrush(pen.color());
        for (QPointF c : pieces.dots)
            painter_.drawEllipse(c, h, h);
        for (const QPolygonF& b : pieces.bevels)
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
    // The whole shape is admitted first. For a pen wider than a pixel, the outline is computed and
    // charged by admitStroke, and it is kept for strokeOutlines so it is not computed twice.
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
            // The background colour is filled first so that the hatch drawn next shows over it.
            draw();
        }
        painter_.setPen(noPen);
        painter_.setBrush(currentBrush());
        draw();
    }
    if (!withPen)
        return;
    const QPen& pen = currentPen();
    // A solid pen of real width is drawn piece by piece. Dashed or cosmetic pens go through QPen.
    if (pen.style() == Qt::SolidLine && !pen.isCosmetic()) {
        strokeOutlines(outlines.isEmpty() ? outline() : outlines);
        return;
    }
    syncTransform();
    // The gaps are drawn as a solid line in the background colour under the dashes.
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
    // While a path is open, a shape is added to it instead of painted.
    if (inPath_) {
        addToPath(path);
        return;
    }
    // The outline is produced in target coordinates through toSubpathPolygons(toTarget_), which is
    // what strokeOutlines expects.
    paint(
        path.controlPointRect(), fill, stroke, [&] { painter_.drawPath(path); },
        [&] { return path.toSubpathPolygons(toTarget_); }, path.elementCount());
}

void Gdi::paintTargetPath(const QPainterPath& path, bool fill, bool stroke) {
    bool invertible = false;
    // The path is mapped back to logical units because paint draws under the logical transform. A
    // singular mapping leaves nothing drawn.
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
    // Repeating the first point lets AddPieces see coinciding ends and join the outline all the
    // way round.
    if (closed && !t.isEmpty())
        t << t.front();
    return {t};
}

void Gdi::addToPath(const QPainterPath& logical) {
    path_.addPath(toTarget_.map(logical));
}

void Gdi::startFigureAtCurrent() {
    const QPointF start = toTarget(dc_.current);
    // A move is added only when the path is empty or its pen position differs, so consecutive line
    // and curve calls continue one figure.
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
        // The drawn polyline starts at the current position, followed by the given points.
        line << dc_.current << points;
        paint(
            line.boundingRect(), false, true, [&] { painter_.drawPolyline(line); },
            [&] { return targetOutline(line, false); }, line.size());
    }
    // In both modes the current position becomes the last point.
    dc_.current = points.back();
}

void Gdi::polyBezierTo(const QPolygonF& points) {
    // The count is rounded down to whole curves. For example, 7 points give 6, or two curves, and
    // the seventh point is unused.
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
    // The current position becomes the end of the last whole curve.
    dc_.current = points[n - 1];
}

void Gdi::polyBezier(const QPolygonF& points) {
    // The first point is the start, and each following triple is a curve. Fewer than four points
    // draw nothing, and leftover points are ignored.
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
        // In a path, the polyline starts a new figure at its first point, not at the current
        // position.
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
        // Polygons of fewer than two points are skipped. Each one is closed and all share the
        // current fill rule.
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
    // QPolygonF built from a rectangle already repeats its first point, so the outline is passed
    // as open.
    paint(
        r, true, true, [&] { painter_.drawRect(r); },
        [&] { return targetOutline(QPolygonF(r), false); });
}

void Gdi::roundRect(const QRectF& box, QSizeF corner) {
    QPainterPath p;
    // The corner size is the whole ellipse's width and height; Qt takes radii, so each is halved.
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
        // Dividing by the radii scales the ellipse to a circle, and y is negated because Qt counts
        // angles counterclockwise with y pointing down. For a 200 by 100 box at the origin, the
        // point (200,0) gives atan2(1,1) = 45 degrees.
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    // The sweep is made strictly negative for clockwise arcs and strictly positive otherwise, so
    // equal start and end points give a full ellipse.
    if (dc_.clockwiseArcs) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath p;
    // A pie starts at the centre, so arcTo first draws the line out to the arc and closing the
    // path returns to the centre.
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
    // ArcTo draws a line from the current position to the arc's start and leaves the current
    // position at the arc's end.
    if (kind == ArcKind::ArcTo) {
        QPainterPath joined(dc_.current);
        joined.lineTo(from);
        joined.connectPath(p);
        p = joined;
        dc_.current = to;
        // In a path, the arc is connected to the open figure; other arc kinds reach the path
        // through paintLogicalPath.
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
    // The sweep is limited to ten turns each way.
    sweepDegrees = std::clamp(sweepDegrees, -3600.0, 3600.0);
    const QRectF r(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(r, startDegrees);
    const QPointF from = arc.currentPosition();
    arc.arcTo(r, startDegrees, sweepDegrees);
    QPainterPath p(dc_.current);
    p.lineTo(from);
    p.connectPath(arc);
    // The current position ends at the end of the arc.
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
    // The pixel is a one-unit square centred on the target point, drawn under the base transform.
    const QRectF dot(t.x() - 0.5, t.y() - 0.5, 1, 1);
    if (!dot.intersects(clipBounds_))
        return;
    spend(dot);
    painter_.setTransform(base_);
    transformDirty_ = true;
    painter_.fillRect(dot, color);
}

} // namespace picture::detail
