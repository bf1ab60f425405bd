// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/svg_budget.h"

#include "picture/budget.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QLineF>
#include <QTransform>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace picture::detail {

namespace {

// Qt's renderer spends a few microseconds on each element it keeps, more than our player does
// on a record.
constexpr double kElementCost = 10000;
// Reading the file, for Qt as for us: some 40 ms a megabyte.
constexpr double kByteCost = 120;
// Each segment of an outline, beyond the rows it spans: Qt's stroker spends some 12 us on each,
// whatever the pen's width.
constexpr double kFillSegmentCost = 5000;
constexpr double kStrokeSegmentCost = 40000;
// A curve or arc flattened, on top of it.
constexpr double kCurveCost = 10000;
// Curves and arcs are flattened into many straight edges.
constexpr double kCurveEdges = 16;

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

Outline PathOutline(QStringView d) {
    Outline o;
    Scanner s(d);
    QPointF current;
    QPointF start;
    QChar command;
    while (!s.atEnd()) {
        const QChar c = s.peek();
        if (c.isLetter()) {
            command = c;
            s.advance();
            if (command == u'z' || command == u'Z') {
                o.segment(current, start);
                current = start;
            }
            continue;
        }
        const QPointF base = command.isLower() ? current : QPointF();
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
            const int pairs = command.toUpper() == u'C' ? 3 : 2;
            if (!read(2 * pairs))
                return o;
            // The control polygon bounds the curve and is at least as long.
            QPointF from = current;
            for (int i = 0; i < pairs; ++i) {
                const QPointF p = base + QPointF(v[2 * i], v[2 * i + 1]);
                o.segment(from, p, i == 0 ? kCurveEdges : 0);
                from = p;
            }
            current = from;
            break;
        }
        case u'A': {
            if (!read(3) || !s.flag() || !s.flag() || !read(2))
                return o;
            const QPointF to = base + QPointF(v[0], v[1]);
            const double r = std::max(std::abs(v[0]), std::abs(v[1]));
            const double chord = QLineF(current, to).length();
            // At most half an ellipse beyond the chord, on either side of it.
            const QPointF mid = (current + to) / 2;
            const double reach = std::min(2 * r, chord / 2 + 2 * r);
            o.include(mid - QPointF(reach, reach));
            o.include(mid + QPointF(reach, reach));
            o.segment(current, to, kCurveEdges);
            o.length += std::numbers::pi * std::max(r, chord / 2);
            current = to;
            break;
        }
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
    while (s.number(x) && s.number(y)) {
        const QPointF p(x, y);
        if (o.empty) {
            first = p;
            o.include(p);
        } else {
            o.segment(current, p);
        }
        current = p;
    }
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
        if (close < 0)
            break;
        const QStringView name = text.sliced(at, open - at).trimmed();
        Scanner s(text.sliced(open + 1, close - open - 1));
        std::vector<double> v;
        double n = 0;
        while (v.size() < 6 && s.number(n))
            v.push_back(n);
        auto arg = [&](std::size_t i, double otherwise) { return i < v.size() ? v[i] : otherwise; };
        QTransform t;
        if (name.endsWith(u"matrix") && v.size() == 6) {
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name.endsWith(u"translate")) {
            t.translate(arg(0, 0), arg(1, 0));
        } else if (name.endsWith(u"scale")) {
            t.scale(arg(0, 1), arg(1, arg(0, 1)));
        } else if (name.endsWith(u"rotate")) {
            t.translate(arg(1, 0), arg(2, 0));
            t.rotate(arg(0, 0));
            t.translate(-arg(1, 0), -arg(2, 0));
        } else if (name.endsWith(u"skewX")) {
            t.shear(std::tan(qDegreesToRadians(arg(0, 0))), 0);
        } else if (name.endsWith(u"skewY")) {
            t.shear(0, std::tan(qDegreesToRadians(arg(0, 0))));
        }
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
    if (!s.number(v))
        return 0;
    const QStringView unit = text.sliced(text.size() - std::min<qsizetype>(2, text.size()));
    if (text.endsWith(u'%'))
        return v * whole / 100;
    if (unit == u"in")
        return v * 96;
    if (unit == u"cm")
        return v * 96 / 2.54;
    if (unit == u"mm")
        return v * 96 / 25.4;
    if (unit == u"pt")
        return v * 4 / 3;
    if (unit == u"pc")
        return v * 16;
    if (unit == u"em")
        return v * fontSize;
    if (unit == u"ex")
        return v * fontSize / 2;
    return v;
}

// Elements that are drawn only when something refers to them, or never.
bool NotDrawnInPlace(QStringView name) {
    static const QStringList names{
        QStringLiteral("defs"),           QStringLiteral("symbol"),
        QStringLiteral("clipPath"),       QStringLiteral("mask"),
        QStringLiteral("pattern"),        QStringLiteral("marker"),
        QStringLiteral("linearGradient"), QStringLiteral("radialGradient"),
        QStringLiteral("filter"),         QStringLiteral("style"),
        QStringLiteral("script"),         QStringLiteral("metadata"),
        QStringLiteral("title"),          QStringLiteral("desc"),
        QStringLiteral("font"),           QStringLiteral("foreignObject"),
    };
    return names.contains(name);
}

// The pixels an `<image>` unpacks to, from the header of its data; an image of another file, or
// one whose size its data does not tell, is taken as large as a picture may be.
double ImagePixels(const QXmlStreamAttributes& attributes) {
    QStringView href;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == u"href")
            href = a.value();
    }
    const qsizetype comma = href.indexOf(u',');
    if (href.startsWith(u"data:") && comma > 0) {
        const QByteArray text = href.sliced(comma + 1).toLatin1();
        QByteArray data =
            href.first(comma).endsWith(u";base64") ? QByteArray::fromBase64(text) : text;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        if (size.isValid())
            return double(size.width()) * size.height();
    }
    return double(kMaxSide) * kMaxSide;
}

struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<int> children;
    qsizetype characters = 0; // the text within, for `text`
    double spanFontSize = 0;  // the largest font size of a span within, for `text`
};

// What styles a shape: the attribute, or the same property in its `style`.
QStringView Property(const Node& node, QLatin1StringView name) {
    const QStringView style = node.attributes.value(QLatin1StringView("style"));
    for (QStringView declaration : style.tokenize(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0 && declaration.first(colon).trimmed() == name)
            return declaration.sliced(colon + 1).trimmed();
    }
    return node.attributes.value(name);
}

// A gradient costs some three times a plain colour for each pixel it fills.
constexpr double kGradientWeight = 3;

struct Inherited {
    bool stroke = false;
    double strokeWidth = 1;
    double fontSize = 16;
    double fillWeight = 1;
    double strokeWeight = 1;
    double dashPeriod = 0; // user units; none for a solid line
};

double PaintWeight(QStringView paint) {
    return paint.startsWith(u"url(") ? kGradientWeight : 1;
}

class Weigher {
public:
    bool read(const QByteArray& bytes);
    bool weigh();
    SvgCost cost;

private:
    bool visit(int index, const QTransform& ctm, Inherited style, int depth);
    void shape(const Node& node, const QTransform& ctm, const Inherited& style);
    double attribute(const Node& node, const char* name, double whole, double fontSize) const {
        return Length(node.attributes.value(QLatin1StringView(name)), whole, fontSize);
    }

    std::vector<Node> nodes_;
    QHash<QString, int> ids_;
    std::vector<bool> active_; // on the way down: a `<use>` of one of them is a loop
    // The largest stroke width and font size that a style sheet sets, which may apply anywhere.
    bool sheetStroke_ = false;
    double sheetStrokeWidth_ = 0;
    double sheetFontSize_ = 0;
};

bool Weigher::read(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    std::vector<int> open;
    int textDepth = -1; // the depth of the `text` being read, if any
    bool inStyle = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(nodes_.size()) >= kMaxSvgElements || int(open.size()) >= kMaxSvgDepth)
                return false;
            if (open.empty() && reader.name() != u"svg")
                return false;
            const int index = int(nodes_.size());
            nodes_.push_back({reader.name().toString(), reader.attributes(), {}, 0});
            if (!open.empty())
                nodes_[std::size_t(open.back())].children.push_back(index);
            const QStringView id = reader.attributes().value(QLatin1StringView("id"));
            if (!id.isEmpty() && !ids_.contains(id.toString()))
                ids_.insert(id.toString(), index);
            if (textDepth < 0 && reader.name() == u"text") {
                textDepth = int(open.size());
            } else if (textDepth >= 0) {
                Node& text = nodes_[std::size_t(open[std::size_t(textDepth)])];
                const QStringView size = Property(nodes_.back(), QLatin1StringView("font-size"));
                if (!size.isEmpty())
                    text.spanFontSize = std::max(text.spanFontSize, Length(size, 16, 16));
            }
            inStyle = reader.name() == u"style";
            // Qt unpacks each image once, as it reads the file.
            if (reader.name() == u"image")
                cost.fixed += kDecodeCost * ImagePixels(reader.attributes());
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.empty())
                return false;
            open.pop_back();
            if (textDepth == int(open.size()))
                textDepth = -1;
            inStyle = false;
            break;
        case QXmlStreamReader::Characters:
            if (textDepth >= 0)
                nodes_[std::size_t(open[std::size_t(textDepth)])].characters +=
                    reader.text().trimmed().size();
            if (inStyle) {
                const QStringView sheet = reader.text();
                for (const auto& [name, largest] : {std::pair{u"stroke-width", &sheetStrokeWidth_},
                                                    std::pair{u"font-size", &sheetFontSize_}}) {
                    for (qsizetype at = sheet.indexOf(name); at >= 0;
                         at = sheet.indexOf(name, at + 1)) {
                        const qsizetype colon = sheet.indexOf(u':', at);
                        const qsizetype end = sheet.indexOf(u';', at);
                        if (colon > 0 && (end < 0 || colon < end))
                            *largest = std::max(
                                *largest,
                                Length(sheet.sliced(colon + 1,
                                                    (end < 0 ? sheet.size() : end) - colon - 1),
                                       100, 16));
                    }
                }
                sheetStroke_ = sheetStroke_ || sheet.contains(u"stroke");
            }
            break;
        default:
            break;
        }
    }
    return !reader.hasError() && !nodes_.empty();
}

bool Weigher::weigh() {
    const Node& root = nodes_.front();
    Scanner box(root.attributes.value(QLatin1StringView("viewBox")));
    double v[4];
    if (box.number(v[0]) && box.number(v[1]) && box.number(v[2]) && box.number(v[3]) && v[2] > 0 &&
        v[3] > 0) {
        cost.canvas = QRectF(v[0], v[1], v[2], v[3]);
    } else {
        const double w = attribute(root, "width", 100, 16);
        const double h = attribute(root, "height", 100, 16);
        cost.canvas = QRectF(0, 0, w > 0 ? w : 100, h > 0 ? h : 100);
    }
    const double w = attribute(root, "width", cost.canvas.width(), 16);
    const double h = attribute(root, "height", cost.canvas.height(), 16);
    cost.size = QSizeF(w > 0 ? w : cost.canvas.width(), h > 0 ? h : cost.canvas.height());
    active_.assign(nodes_.size(), false);
    return visit(0, QTransform(), Inherited{}, 0);
}

bool Weigher::visit(int index, const QTransform& ctm, Inherited style, int depth) {
    if (++cost.drawn > kMaxSvgDrawn || depth > kMaxSvgDepth)
        return false;
    const Node& node = nodes_[std::size_t(index)];
    if (Property(node, QLatin1StringView("display")) == u"none")
        return true;
    const QStringView stroke = Property(node, QLatin1StringView("stroke"));
    if (!stroke.isEmpty()) {
        style.stroke = stroke != u"none";
        style.strokeWeight = PaintWeight(stroke);
    }
    const QStringView dashes = Property(node, QLatin1StringView("stroke-dasharray"));
    if (!dashes.isEmpty()) {
        // An odd count of lengths is repeated to make it even.
        double period = 0;
        int count = 0;
        for (QStringView dash : dashes.tokenize(u',', Qt::SkipEmptyParts)) {
            for (QStringView part : dash.tokenize(u' ', Qt::SkipEmptyParts)) {
                period += std::abs(Length(part, cost.canvas.width(), style.fontSize));
                ++count;
            }
        }
        style.dashPeriod = count % 2 ? 2 * period : period;
    }
    const QStringView fill = Property(node, QLatin1StringView("fill"));
    if (!fill.isEmpty())
        style.fillWeight = PaintWeight(fill);
    const QStringView fontSize = Property(node, QLatin1StringView("font-size"));
    if (!fontSize.isEmpty())
        style.fontSize = Length(fontSize, style.fontSize, style.fontSize);
    const QStringView strokeWidth = Property(node, QLatin1StringView("stroke-width"));
    if (!strokeWidth.isEmpty())
        style.strokeWidth = Length(
            strokeWidth, std::hypot(cost.canvas.width(), cost.canvas.height()) / std::sqrt(2.0),
            style.fontSize);

    QTransform here = ParseTransform(node.attributes.value(QLatin1StringView("transform"))) * ctm;
    if (!std::isfinite(here.m11() + here.m12() + here.m21() + here.m22() + here.dx() + here.dy()))
        return true; // not drawn
    cost.fixed += kElementCost;
    if (node.name == u"use") {
        // `href`, or `xlink:href` under whatever prefix.
        QStringView href;
        for (const QXmlStreamAttribute& a : node.attributes) {
            if (a.name() == u"href")
                href = a.value();
        }
        const auto target = ids_.constFind(href.sliced(href.startsWith(u'#') ? 1 : 0).toString());
        if (target == ids_.constEnd())
            return true;
        if (active_[std::size_t(*target)])
            return false;
        const QTransform at =
            QTransform::fromTranslate(attribute(node, "x", cost.canvas.width(), style.fontSize),
                                      attribute(node, "y", cost.canvas.height(), style.fontSize)) *
            here;
        active_[std::size_t(index)] = true;
        const Node& used = nodes_[std::size_t(*target)];
        bool ok = true;
        if (used.name == u"symbol") {
            for (int child : used.children)
                ok = ok && visit(child, at, style, depth + 1);
        } else {
            ok = visit(*target, at, style, depth + 1);
        }
        active_[std::size_t(index)] = false;
        return ok;
    }
    shape(node, here, style);
    if (node.name == u"text")
        return true; // its spans are counted with it
    active_[std::size_t(index)] = true;
    for (int child : node.children) {
        if (!NotDrawnInPlace(nodes_[std::size_t(child)].name) &&
            !visit(child, here, style, depth + 1)) {
            active_[std::size_t(index)] = false;
            return false;
        }
    }
    active_[std::size_t(index)] = false;
    return true;
}

void Weigher::shape(const Node& node, const QTransform& ctm, const Inherited& style) {
    const double w = cost.canvas.width();
    const double h = cost.canvas.height();
    const double f = style.fontSize;
    Outline o;
    const QStringView name = node.name;
    if (name == u"rect" || name == u"image") {
        const QRectF r(attribute(node, "x", w, f), attribute(node, "y", h, f),
                       attribute(node, "width", w, f), attribute(node, "height", h, f));
        o = RectOutline(r);
    } else if (name == u"circle" || name == u"ellipse") {
        const double d = std::hypot(w, h) / std::sqrt(2.0);
        const double rx =
            name == u"circle" ? attribute(node, "r", d, f) : attribute(node, "rx", w, f);
        const double ry = name == u"circle" ? rx : attribute(node, "ry", h, f);
        const QPointF c(attribute(node, "cx", w, f), attribute(node, "cy", h, f));
        o.include(c - QPointF(rx, ry));
        o.include(c + QPointF(rx, ry));
        o.length = 2 * std::numbers::pi * std::max(std::abs(rx), std::abs(ry));
        o.segments = o.curves = 4;
        o.edges = 4 * kCurveEdges;
    } else if (name == u"line") {
        o.include(QPointF(attribute(node, "x1", w, f), attribute(node, "y1", h, f)));
        o.segment(o.bounds.topLeft(),
                  QPointF(attribute(node, "x2", w, f), attribute(node, "y2", h, f)));
    } else if (name == u"polyline" || name == u"polygon") {
        o = PointsOutline(node.attributes.value(QLatin1StringView("points")), name == u"polygon");
    } else if (name == u"path") {
        o = PathOutline(node.attributes.value(QLatin1StringView("d")));
    } else if (name == u"text") {
        // Where the glyphs go is not known here: each is charged its em square, wherever.
        const double scale = std::sqrt(std::abs(ctm.determinant()));
        const double size = std::max({f, node.spanFontSize, sheetFontSize_}) * scale;
        cost.area += kGlyphCost * double(node.characters) * size * size;
        cost.fixed += kNewFontCost;
        return;
    } else {
        return;
    }
    if (o.empty)
        return;
    const double scale = std::sqrt(std::abs(ctm.determinant()));
    const bool stroked = style.stroke || sheetStroke_;
    const double pen = stroked ? std::max(style.strokeWidth, sheetStrokeWidth_) * scale : 0;
    const QRectF box = ctm.mapRect(o.bounds).adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
    const QRectF visible = box.intersected(cost.canvas);
    cost.area += style.fillWeight * visible.width() * visible.height() +
                 style.strokeWeight * pen * (o.length * scale + o.corners * pen);
    cost.rows += std::max(o.edges, 1.0) * box.height();
    if (stroked && style.dashPeriod > 0) {
        // As many as fit the outline whatever its scale; each costs more the wider the pen.
        const double dashes = o.length / std::max(style.dashPeriod, 1e-3);
        cost.fixed += kDashCost * dashes;
        cost.rows += kDashCost / kDashWidth * dashes * pen;
    }
    cost.fixed += o.segments * (kFillSegmentCost + (stroked ? kStrokeSegmentCost : 0)) +
                  o.curves * kCurveCost;
}

} // namespace

double SvgCost::at(QSizeF size) const {
    const double sx = size.width() / canvas.width();
    const double sy = size.height() / canvas.height();
    const double total = area * sx * sy + rows * sy + fixed;
    return std::isfinite(total) ? total : kMaxBudget * 2;
}

std::optional<SvgCost> WeighSvg(const QByteArray& bytes) {
    Weigher weigher;
    if (!weigher.read(bytes) || !weigher.weigh())
        return std::nullopt;
    weigher.cost.fixed += kByteCost * double(bytes.size());
    return weigher.cost;
}

} // namespace picture::detail
