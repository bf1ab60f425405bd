// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outlines of SVG shapes, as the budget weighs them, and the values they are written with.
#include <QLineF>
#include <QRectF>
#include <QStringView>
#include <QTransform>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace picture::detail::svg {

// Curves and arcs are flattened into many straight edges.
inline constexpr double kCurveEdges = 16;

// Numbers and flags of path data, points lists and transforms, separated by white space or
// commas, each number ending where the next cannot continue it ("1-2.5.5" is 1, -2.5, .5).
class Scanner {
public:
    explicit Scanner(QStringView text) : text_(text) {}

    void skipSeparators() {
        while (at_ < text_.size() && (text_[at_].isSpace() || text_[at_] == u','))
            ++at_;
    }
    bool atEnd() {
        skipSeparators();
        return at_ >= text_.size();
    }
    QChar peek() const { return at_ < text_.size() ? text_[at_] : QChar(); }
    void advance() { ++at_; }

    bool number(double& value) {
        skipSeparators();
        const qsizetype start = at_;
        auto digits = [&] {
            const qsizetype from = at_;
            while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9')
                ++at_;
            return at_ > from;
        };
        if (peek() == u'+' || peek() == u'-')
            ++at_;
        bool any = digits();
        if (peek() == u'.') {
            ++at_;
            any = digits() || any;
        }
        if (any && (peek() == u'e' || peek() == u'E')) {
            const qsizetype mark = at_;
            ++at_;
            if (peek() == u'+' || peek() == u'-')
                ++at_;
            if (!digits())
                at_ = mark;
        }
        if (!any) {
            at_ = start;
            return false;
        }
        // Copied out as ASCII: QStringView::toDouble would allocate for each number.
        char ascii[64];
        const qsizetype n = std::min<qsizetype>(at_ - start, sizeof ascii);
        qsizetype length = 0;
        for (qsizetype i = text_[start] == u'+' ? 1 : 0; i < n; ++i)
            ascii[length++] = char(text_[start + i].unicode());
        const auto [end, error] = std::from_chars(ascii, ascii + length, value);
        return error == std::errc() && std::isfinite(value);
    }

    // An arc's flags are one digit each, with or without a separator.
    bool flag() {
        skipSeparators();
        if (peek() != u'0' && peek() != u'1')
            return false;
        ++at_;
        return true;
    }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

// What a shape's outline costs: where it is, how long, how many corners and edges.
struct Outline {
    QRectF bounds;
    bool empty = true;
    double length = 0;
    double corners = 0;
    double segments = 0; // lines, curves and arcs, as written
    double curves = 0;
    double edges = 0; // as the rasterizer sees them, curves flattened

    // QRectF::united passes over rectangles of no size, as a line's first point is.
    void include(QPointF p) {
        if (empty)
            bounds = QRectF(p, p);
        bounds.setCoords(std::min(bounds.left(), p.x()), std::min(bounds.top(), p.y()),
                         std::max(bounds.right(), p.x()), std::max(bounds.bottom(), p.y()));
        empty = false;
    }
    void segment(QPointF from, QPointF to, double flattened = 1) {
        include(to);
        length += QLineF(from, to).length();
        corners += 1;
        segments += flattened > 0 ? 1 : 0;
        curves += flattened > 1 ? 1 : 0;
        edges += flattened;
    }
};

Outline PathOutline(QStringView d);
Outline RectOutline(const QRectF& r);
// A `points` list of a polyline or polygon.
Outline PointsOutline(QStringView points, bool closed);
// A transform list: matrix, translate, scale, rotate, skewX, skewY, the first applied last.
QTransform ParseTransform(QStringView text);
// A length in user units: a number with a unit, or a percentage of `whole`.
double Length(QStringView text, double whole, double fontSize);

} // namespace picture::detail::svg
