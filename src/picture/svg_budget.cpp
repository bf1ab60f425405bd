// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/svg_budget.h"

#include "picture/budget.h"
#include "picture/picture.h"
#include "picture/svg_outline.h"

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

using svg::kCurveEdges;
using svg::Length;
using svg::Outline;
using svg::ParseTransform;
using svg::PathOutline;
using svg::PointsOutline;
using svg::RectOutline;
using svg::Scanner;

// Qt's renderer spends a few microseconds on each element it keeps, more than our player does
// on a record.
constexpr double kElementCost = 10000;
// Reading the file, for Qt as for us: some 40 ms a megabyte.
constexpr double kByteCost = 120;
// Each segment of an outline, beyond the rows it spans: Qt's stroker spends some 12 us on each,
// whatever the pen's width.
constexpr double kFillSegmentCost = 5000;
// A stroked outline pays this for each segment on top of kFillSegmentCost, as shape adds both
// whenever the pen is on.
constexpr double kStrokeSegmentCost = 40000;
// A curve or arc flattened, on top of it.
constexpr double kCurveCost = 10000;

// Elements that are drawn only when something refers to them, or never.
bool NotDrawnInPlace(QStringView name) {
    // Built once, on the first call. Names are compared case by case. visit skips a child named
    // here, but a `<use>` can still reach such an element by its id.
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
    // The last `href` wins. QXmlStreamAttribute::name is the local name, so `xlink:href` under any
    // prefix matches too.
    QStringView href;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == u"href")
            href = a.value();
    }
    // The comma must come after a media header. In "data:image/png;base64,AAAA" the header is
    // everything before the comma.
    const qsizetype comma = href.indexOf(u',');
    if (href.startsWith(u"data:") && comma > 0) {
        const QByteArray text = href.sliced(comma + 1).toLatin1();
        // Without ";base64", the text after the comma is read byte for byte as the image, with no
        // percent-decoding.
        QByteArray data =
            href.first(comma).endsWith(u";base64") ? QByteArray::fromBase64(text) : text;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // QImageReader::size reads only the header where the format allows it. It answers an
        // invalid size for an unknown or unreadable format, which falls through to the largest
        // charge.
        const QSize size = QImageReader(&buffer).size();
        // For example, a 640 x 480 image is charged 307200 pixels.
        if (size.isValid())
            return double(size.width()) * size.height();
    }
    return double(kMaxSide) * kMaxSide;
}

// One element as read, its children held as indices into nodes_.
struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<int> children;
    // The trimmed length of each run of text inside, nested spans included, summed.
    qsizetype characters = 0; // the text within, for `text`
    double spanFontSize = 0;  // the largest font size of a span within, for `text`
};

// What styles a shape: the attribute, or the same property in its `style`.
QStringView Property(const Node& node, QLatin1StringView name) {
    // Declarations in `style` are searched first, so style="stroke:red" wins over stroke="blue".
    // Within `style`, the first declaration of a name wins.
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

// Passed by value down visit, so what a child sets never reaches its siblings.
struct Inherited {
    bool stroke = false;
    double strokeWidth = 1;
    double fontSize = 16;
    double fillWeight = 1;
    double strokeWeight = 1;
    double dashPeriod = 0; // user units; none for a solid line
};

// A `url(` paint refers to a gradient or pattern. Every other value, "none" included, weighs 1.
double PaintWeight(QStringView paint) {
    return paint.startsWith(u"url(") ? kGradientWeight : 1;
}

// The length of a `stroke-dasharray` pattern.
double DashPeriod(QStringView dashes, double whole, double fontSize) {
    // An odd count of lengths is repeated to make it even.
    double period = 0;
    // Lengths are split at commas, then at spaces. "5,2,3" sums to 10, and its odd count of 3
    // doubles that to 20. "4 2" gives 6.
    int count = 0;
    for (QStringView dash : dashes.tokenize(u',', Qt::SkipEmptyParts)) {
        for (QStringView part : dash.tokenize(u' ', Qt::SkipEmptyParts)) {
            period += std::abs(Length(part, whole, fontSize));
            ++count;
        }
    }
    return count % 2 ? 2 * period : period;
}

// read must succeed before weigh: weigh starts from nodes_.front() and resolves `<use>` through
// ids_. cost gathers charges from both.
class Weigher {
public:
    bool read(const QByteArray& bytes);
    bool weigh();
    SvgCost cost;

private:
    // Answers false when a limit is passed or a `<use>` loops back. Any element that is simply not
    // drawn answers true.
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
    // A sheet's values apply to every shape, whatever its selectors.
    double sheetStrokeWidth_ = 0;
    double sheetFontSize_ = 0;
};

bool Weigher::read(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    std::vector<int> open;
    // The index into `open` of the `text` element, which is open.size() before it is pushed.
    int textDepth = -1; // the depth of the `text` being read, if any
    bool inStyle = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before pushing, so nodes_ never holds more than kMaxSvgElements elements.
            if (int(nodes_.size()) >= kMaxSvgElements || int(open.size()) >= kMaxSvgDepth)
                return false;
            // The first element must be `svg`; any other root rejects the file.
            if (open.empty() && reader.name() != u"svg")
                return false;
            const int index = int(nodes_.size());
            // Indices follow document order, so the root is always node 0.
            nodes_.push_back({reader.name().toString(), reader.attributes(), {}, 0});
            if (!open.empty())
                nodes_[std::size_t(open.back())].children.push_back(index);
            const QStringView id = reader.attributes().value(QLatin1StringView("id"));
            // The first element with an id keeps it; later duplicates are ignored.
            if (!id.isEmpty() && !ids_.contains(id.toString()))
                ids_.insert(id.toString(), index);
            // A `text` nested within a `text` is treated as one of its spans.
            if (textDepth < 0 && reader.name() == u"text") {
                textDepth = int(open.size());
            } else if (textDepth >= 0) {
                // Each element within a `text` can raise that text's span font size. Percentages
                // and ems are taken against 16.
                Node& text = nodes_[std::size_t(open[std::size_t(textDepth)])];
                const QStringView size = Property(nodes_.back(), QLatin1StringView("font-size"));
                if (!size.isEmpty())
                    text.spanFontSize = std::max(text.spanFontSize, Length(size, 16, 16));
            }
            // Set for the element just opened. A child element's start clears it, and so does any
            // end.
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
            // Once the `text` closes, the stack falls back to its depth.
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
                // A plain substring search for each name. The value runs from the next colon to
                // the next semicolon, or to the end of the sheet. In "stroke-width: 4px;", Length
                // reads 4. Percentages are of 100 and ems of 16.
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
                // Any mention of "stroke" in a sheet, even "stroke:none", counts every shape as
                // stroked.
                sheetStroke_ = sheetStroke_ || sheet.contains(u"stroke");
            }
            break;
        default:
            break;
        }
    }
    // An empty nodes_ means the text held no element at all.
    return !reader.hasError() && !nodes_.empty();
}

bool Weigher::weigh() {
    const Node& root = nodes_.front();
    Scanner box(root.attributes.value(QLatin1StringView("viewBox")));
    double v[4];
    // The viewBox needs four numbers with positive width and height, such as "0 0 200 100".
    if (box.number(v[0]) && box.number(v[1]) && box.number(v[2]) && box.number(v[3]) && v[2] > 0 &&
        v[3] > 0) {
        cost.canvas = QRectF(v[0], v[1], v[2], v[3]);
    } else {
        // Without a viewBox, width and height set the canvas. Percentages are of 100, and a
        // missing or non-positive value becomes 100.
        const double w = attribute(root, "width", 100, 16);
        const double h = attribute(root, "height", 100, 16);
        cost.canvas = QRectF(0, 0, w > 0 ? w : 100, h > 0 ? h : 100);
    }
    // Here percentages are of the canvas, and a missing value takes the canvas size. With viewBox
    // "0 0 200 100", width="50%" and no height, the size is 100 x 100.
    const double w = attribute(root, "width", cost.canvas.width(), 16);
    const double h = attribute(root, "height", cost.canvas.height(), 16);
    cost.size = QSizeF(w > 0 ? w : cost.canvas.width(), h > 0 ? h : cost.canvas.height());
    // Sized only now, once nodes_ is complete.
    active_.assign(nodes_.size(), false);
    return visit(0, QTransform(), Inherited{}, 0);
}

bool Weigher::visit(int index, const QTransform& ctm, Inherited style, int depth) {
    // Each visit counts, even one that stops at display:none, and each time a `<use>` reaches an
    // element again.
    if (++cost.drawn > kMaxSvgDrawn || depth > kMaxSvgDepth)
        return false;
    const Node& node = nodes_[std::size_t(index)];
    // The element and its whole subtree are skipped.
    if (Property(node, QLatin1StringView("display")) == u"none")
        return true;
    const QStringView stroke = Property(node, QLatin1StringView("stroke"));
    if (!stroke.isEmpty()) {
        // "none" turns the pen off; any other value turns it on.
        style.stroke = stroke != u"none";
        style.strokeWeight = PaintWeight(stroke);
    }
    const QStringView dashes = Property(node, QLatin1StringView("stroke-dasharray"));
    // Dash percentages are taken of the canvas width.
    if (!dashes.isEmpty())
        style.dashPeriod = DashPeriod(dashes, cost.canvas.width(), style.fontSize);
    const QStringView fill = Property(node, QLatin1StringView("fill"));
    if (!fill.isEmpty())
        style.fillWeight = PaintWeight(fill);
    const QStringView fontSize = Property(node, QLatin1StringView("font-size"));
    if (!fontSize.isEmpty())
        style.fontSize = Length(fontSize, style.fontSize, style.fontSize);
    const QStringView strokeWidth = Property(node, QLatin1StringView("stroke-width"));
    // Percentages are of the canvas diagonal over root two. For a 300 x 400 canvas that is 500 /
    // 1.414, about 353.6, so "10%" gives about 35.4.
    if (!strokeWidth.isEmpty())
        style.strokeWidth = Length(
            strokeWidth, std::hypot(cost.canvas.width(), cost.canvas.height()) / std::sqrt(2.0),
            style.fontSize);

    // The element's own transform applies to points before its parent's.
    QTransform here = ParseTransform(node.attributes.value(QLatin1StringView("transform"))) * ctm;
    // The sum is non-finite when any entry is NaN or infinite, or when the entries overflow
    // together. The element then counts as drawn but is not charged.
    if (!std::isfinite(here.m11() + here.m12() + here.m21() + here.m22() + here.dx() + here.dy()))
        return true; // not drawn
    // Each element that gets here pays once, groups and unknown names included.
    cost.fixed += kElementCost;
    if (node.name == u"use") {
        // `href`, or `xlink:href` under whatever prefix.
        QStringView href;
        for (const QXmlStreamAttribute& a : node.attributes) {
            if (a.name() == u"href")
                href = a.value();
        }
        // One leading '#' is stripped. Empty ids are never stored, so an empty `href` finds
        // nothing.
        const auto target = ids_.constFind(href.sliced(href.startsWith(u'#') ? 1 : 0).toString());
        if (target == ids_.constEnd())
            return true;
        // The target is open on the path from the root, so following it again would never end.
        if (active_[std::size_t(*target)])
            return false;
        // The `use`'s x and y translate in its own space, before its transform.
        const QTransform at =
            QTransform::fromTranslate(attribute(node, "x", cost.canvas.width(), style.fontSize),
                                      attribute(node, "y", cost.canvas.height(), style.fontSize)) *
            here;
        // Marking the `use` itself makes a reference back to it a loop.
        active_[std::size_t(index)] = true;
        const Node& used = nodes_[std::size_t(*target)];
        bool ok = true;
        // Only the symbol's children are drawn, with the `use`'s style and transform. The symbol's
        // own attributes are not read.
        if (used.name == u"symbol") {
            for (int child : used.children)
                ok = ok && visit(child, at, style, depth + 1);
        } else {
            ok = visit(*target, at, style, depth + 1);
        }
        // Cleared on the way back, so sibling references to the same target are allowed. Only
        // cycles are rejected.
        active_[std::size_t(index)] = false;
        return ok;
    }
    // Groups and other non-shapes fall through shape at no cost beyond kElementCost.
    shape(node, here, style);
    // A text's characters and span sizes were gathered in read, so its children are not visited.
    if (node.name == u"text")
        return true; // its spans are counted with it
    active_[std::size_t(index)] = true;
    for (int child : node.children) {
        // Children listed in NotDrawnInPlace are skipped here but stay reachable through `<use>`.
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
    // An image is charged its rectangle like a rect; its decoding was charged in read.
    if (name == u"rect" || name == u"image") {
        const QRectF r(attribute(node, "x", w, f), attribute(node, "y", h, f),
                       attribute(node, "width", w, f), attribute(node, "height", h, f));
        o = RectOutline(r);
    } else if (name == u"circle" || name == u"ellipse") {
        // The radius of a circle takes percentages of the diagonal over root two.
        const double d = std::hypot(w, h) / std::sqrt(2.0);
        const double rx =
            name == u"circle" ? attribute(node, "r", d, f) : attribute(node, "rx", w, f);
        const double ry = name == u"circle" ? rx : attribute(node, "ry", h, f);
        const QPointF c(attribute(node, "cx", w, f), attribute(node, "cy", h, f));
        o.include(c - QPointF(rx, ry));
        o.include(c + QPointF(rx, ry));
        // The larger radius gives the length of the circle around the shape: rx 10 and ry 5 give
        // about 62.8.
        o.length = 2 * std::numbers::pi * std::max(std::abs(rx), std::abs(ry));
        // Four curves, each flattened into kCurveEdges edges.
        o.segments = o.curves = 4;
        o.edges = 4 * kCurveEdges;
    } else if (name == u"line") {
        // The first point is the whole bounds so far, so bounds.topLeft() is that point.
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
        // The largest of the inherited size, any span's size and the sheet's size.
        const double size = std::max({f, node.spanFontSize, sheetFontSize_}) * scale;
        // Each character is charged its em square. Ten characters at 16 cost 2560 times
        // kGlyphCost.
        cost.area += kGlyphCost * double(node.characters) * size * size;
        cost.fixed += kNewFontCost;
        return;
    } else {
        return;
    }
    // For example, a path whose data fails before its first point.
    if (o.empty)
        return;
    const double scale = std::sqrt(std::abs(ctm.determinant()));
    const bool stroked = style.stroke || sheetStroke_;
    // The larger of the element's and the sheet's widths, scaled to the canvas; zero without a
    // pen.
    const double pen = stroked ? std::max(style.strokeWidth, sheetStrokeWidth_) * scale : 0;
    const QRectF box = ctm.mapRect(o.bounds).adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
    // Only the part of the grown bounds on the canvas is charged as area. A box off the canvas
    // gives an empty rectangle.
    const QRectF visible = box.intersected(cost.canvas);
    // Fill is charged at fillWeight whatever the fill's value. A 10 x 10 rect with pen 2 at scale
    // 1 costs 12 x 12 = 144, plus 2 x (40 + 4 x 2) = 96, so 240.
    cost.area += style.fillWeight * visible.width() * visible.height() +
                 style.strokeWeight * pen * (o.length * scale + o.corners * pen);
    // Rows use the unclipped box height. The 10 x 10 rect above adds 4 x 12 = 48.
    cost.rows += std::max(o.edges, 1.0) * box.height();
    if (stroked && style.dashPeriod > 0) {
        // As many as fit the outline whatever its scale; each costs more the wider the pen.
        const double dashes = o.length / std::max(style.dashPeriod, 1e-3);
        cost.fixed += kDashCost * dashes;
        cost.rows += kDashCost / kDashWidth * dashes * pen;
    }
    // The stroked rect pays 4 x (5000 + 40000) = 180000. Curves add kCurveCost each.
    cost.fixed += o.segments * (kFillSegmentCost + (stroked ? kStrokeSegmentCost : 0)) +
                  o.curves * kCurveCost;
}

} // namespace

// Area scales with both axes, rows only with height, and fixed not at all. A 100 x 100 canvas
// drawn at 200 x 50 gives sx 2 and sy 0.5, so area x1 and rows x0.5.
double SvgCost::at(QSizeF target) const {
    const double sx = target.width() / canvas.width();
    const double sy = target.height() / canvas.height();
    const double total = area * sx * sy + rows * sy + fixed;
    // A non-finite total answers twice kMaxBudget, so any check against the budget fails.
    return std::isfinite(total) ? total : kMaxBudget * 2;
}

std::optional<SvgCost> WeighSvg(const QByteArray& bytes) {
    Weigher weigher;
    // weigh runs only when read has succeeded.
    if (!weigher.read(bytes) || !weigher.weigh())
        return std::nullopt;
    // The file's length is charged once, after the walk.
    weigher.cost.fixed += kByteCost * double(bytes.size());
    return weigher.cost;
}

} // namespace picture::detail
