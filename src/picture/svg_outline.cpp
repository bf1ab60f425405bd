// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/svg_outline.h"

#include <QtMath>

#include <numbers>

namespace picture::detail::svg {

namespace {

// A curve of `pairs` points after `from`, relative to `base`; answers where it ends.
QPointF AddCurve(Outline& o, QPointF from, QPointF base, const double* v, int pairs) {
    // The control polygon bounds the curve and is at least as long.
    for (int i = 0; i < pairs; ++i) {
        // `base` is the origin for uppercase commands and the current point for lowercase ones.
        const QPointF p = base + QPointF(v[2 * i], v[2 * i + 1]);
        // Only the first leg is flattened, so a curve counts as one segment, one curve and
        // kCurveEdges edges. Each leg still adds a corner and its length. A `C` adds three
        // corners.
        o.segment(from, p, i == 0 ? kCurveEdges : 0);
        from = p;
    }
    return from;
}

// An elliptical arc of radius up to `r`; answers where it ends.
QPointF AddArc(Outline& o, QPointF current, QPointF to, double r) {
    const double chord = QLineF(current, to).length();
    // At most half an ellipse beyond the chord, on either side of it.
    const QPointF mid = (current + to) / 2;
    const double reach = std::min(2 * r, chord / 2 + 2 * r);
    // The bounds are a square of half-side `reach` around the chord's midpoint: `reach` 5 gives a
    // 10 x 10 square.
    o.include(mid - QPointF(reach, reach));
    o.include(mid + QPointF(reach, reach));
    o.segment(current, to, kCurveEdges);
    // Added to the chord that `segment` counted. With r 5 and a chord of 20, this adds π x 10,
    // about 31.4.
    o.length += std::numbers::pi * std::max(r, chord / 2);
    return to;
}

} // namespace

Outline PathOutline(QStringView d) {
    Outline o;
    Scanner s(d);
    QPointF current;
    QPointF start;
    QChar command;
    while (!s.atEnd()) {
        const QChar c = s.peek();
        // A letter switches the command. Numbers that follow repeat the last command.
        if (c.isLetter()) {
            command = c;
            s.advance();
            // `z` closes back to the start of the subpath with a segment.
            if (command == u'z' || command == u'Z') {
                o.segment(current, start);
                current = start;
            }
            continue;
        }
        // Lowercase commands are relative to the current point.
        const QPointF base = command.isLower() ? current : QPointF();
        // Seven numbers at most, as an arc reads.
        double v[7];
        auto read = [&](int n) {
            for (int i = 0; i < n; ++i) {
                if (!s.number(v[i]))
                    return false;
            }
            return true;
        };
        // Path data is drawn up to its first error, as the renderer does.
        switch (command.toUpper().unicode()) {
        case u'M':
            if (!read(2))
                return o;
            current = start = base + QPointF(v[0], v[1]);
            o.include(current);
            // Pairs after a moveto are linetos, relative after `m`.
            command = command == u'm' ? QChar(u'l') : QChar(u'L');
            break;
        case u'L':
        case u'T':
            if (!read(2))
                return o;
            o.segment(current, base + QPointF(v[0], v[1]),
                      command.toUpper() == u'T' ? kCurveEdges : 1);
            current = base + QPointF(v[0], v[1]);
            break;
        case u'H':
            if (!read(1))
                return o;
            // `H` keeps y; a relative `h` adds to the current x.
            o.segment(current, QPointF(base.x() + v[0], current.y()));
            current.setX(base.x() + v[0]);
            break;
        case u'V':
            if (!read(1))
                return o;
            o.segment(current, QPointF(current.x(), base.y() + v[0]));
            current.setY(base.y() + v[0]);
            break;
        case u'C':
        case u'S':
        case u'Q': {
            // `C` reads three pairs, `S` and `Q` two.
            const int pairs = command.toUpper() == u'C' ? 3 : 2;
            if (!read(2 * pairs))
                return o;
            current = AddCurve(o, current, base, v, pairs);
            break;
        }
        case u'A': {
            // An arc needs three numbers, two flags and two more numbers, or the path ends there.
            if (!read(3) || !s.flag() || !s.flag() || !read(2))
                return o;
            current = AddArc(o, current, base + QPointF(v[0], v[1]),
                             std::max(std::abs(v[0]), std::abs(v[1])));
            break;
        }
        // An unknown command ends the path. So does a number before any command, because `command`
        // starts as a null QChar.
        default:
            return o;
        }
    }
    return o;
}

Outline RectOutline(const QRectF& r) {
    Outline o;
    o.include(r.topLeft());
    o.include(r.bottomRight());
    // The absolute sides make a 10 x -20 rect as long as a 10 x 20 one: 60.
    o.length = 2 * (std::abs(r.width()) + std::abs(r.height()));
    o.corners = o.segments = o.edges = 4;
    return o;
}

Outline PointsOutline(QStringView points, bool closed) {
    Outline o;
    Scanner s(points);
    double x = 0;
    double y = 0;
    QPointF first;
    QPointF current;
    // Points are read in pairs up to the first thing that is not a number. An odd number left over
    // is ignored.
    while (s.number(x) && s.number(y)) {
        const QPointF p(x, y);
        // The first point only starts the bounds; it makes no segment.
        if (o.empty) {
            first = p;
            o.include(p);
        } else {
            o.segment(current, p);
        }
        current = p;
    }
    // A polygon closes back to its first point.
    if (closed && !o.empty)
        o.segment(current, first);
    return o;
}

// A transform list: matrix, translate, scale, rotate, skewX, skewY, the first applied last.
QTransform ParseTransform(QStringView text) {
    QTransform result;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'(', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open);
        // Reading stops at the first item without both parentheses.
        if (close < 0)
            break;
        // The name can carry the separator before it, such as ", scale". endsWith still matches
        // it.
        const QStringView name = text.sliced(at, open - at).trimmed();
        Scanner s(text.sliced(open + 1, close - open - 1));
        std::vector<double> v;
        double n = 0;
        while (v.size() < 6 && s.number(n))
            v.push_back(n);
        auto arg = [&](std::size_t i, double otherwise) { return i < v.size() ? v[i] : otherwise; };
        QTransform t;
        // `matrix` needs exactly six numbers; otherwise it stays the identity.
        if (name.endsWith(u"matrix") && v.size() == 6) {
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name.endsWith(u"translate")) {
            t.translate(arg(0, 0), arg(1, 0));
        } else if (name.endsWith(u"scale")) {
            // One argument scales both axes alike.
            t.scale(arg(0, 1), arg(1, arg(0, 1)));
        } else if (name.endsWith(u"rotate")) {
            // Rotation is about (cx, cy). rotate(90 10 10) leaves (10, 10) in place.
            t.translate(arg(1, 0), arg(2, 0));
            t.rotate(arg(0, 0));
            t.translate(-arg(1, 0), -arg(2, 0));
        } else if (name.endsWith(u"skewX")) {
            t.shear(std::tan(qDegreesToRadians(arg(0, 0))), 0);
        } else if (name.endsWith(u"skewY")) {
            t.shear(0, std::tan(qDegreesToRadians(arg(0, 0))));
        }
        // Qt maps row vectors, so each new item applies to points before the earlier ones. With
        // "translate(10) scale(2)", (1,0) becomes (2,0), then (12,0).
        result = t * result;
        at = close + 1;
    }
    return result;
}

// A length in user units: a number with a unit, or a percentage of `whole`.
double Length(QStringView text, double whole, double fontSize) {
    text = text.trimmed();
    Scanner s(text);
    double v = 0;
    // Without a leading number, as with "auto" or an empty value, the length is 0.
    if (!s.number(v))
        return 0;
    // The unit is the last two characters. "px" and bare numbers fall through to the plain value.
    const QStringView unit = text.sliced(text.size() - std::min<qsizetype>(2, text.size()));
    // "50%" of 200 is 100.
    if (text.endsWith(u'%'))
        return v * whole / 100;
    if (unit == u"in")
        return v * 96;
    // 2.54cm is 96.
    if (unit == u"cm")
        return v * 96 / 2.54;
    if (unit == u"mm")
        return v * 96 / 25.4;
    // 12pt is 16.
    if (unit == u"pt")
        return v * 4 / 3;
    if (unit == u"pc")
        return v * 16;
    if (unit == u"em")
        return v * fontSize;
    // An ex is taken as half the font size.
    if (unit == u"ex")
        return v * fontSize / 2;
    return v;
}

} // namespace picture::detail::svg
