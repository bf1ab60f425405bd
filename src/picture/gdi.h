// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/budget.h"
#include "picture/dib.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace picture::detail {

// The device context that metafile records change and draw with, played onto a QPainter.
// Coordinates given to it are logical ones; "target" coordinates are the painter's own at the
// start of the play, where the picture's frame lands on the target rectangle.

struct LogPen {
    std::uint32_t style = 0; // PS_ style with its end cap, join and type bits
    double width = 0;        // logical units; below one pixel it draws one pixel wide
    QColor color = Qt::black;
    std::vector<double> dashes; // PS_USERSTYLE lengths, logical units
};

struct LogBrush {
    enum class Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Kind::Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct LogFont {
    double height = 0;     // logical; negative: character height, positive: cell height
    double width = 0;      // average character width, 0 for the font's own
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 0;        // 0 for normal
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face;

    bool operator==(const LogFont&) const = default;
};

// Palettes, regions and other objects that are not drawn still take their slot in the table.
struct OtherObject {};

using GdiObject = std::variant<std::monostate, LogPen, LogBrush, LogFont, OtherObject>;

struct Clip {
    bool active = false;
    std::optional<QRectF> rect; // set while the clip is an axis-aligned rectangle
    QPainterPath path;          // target coordinates
};

struct DcState {
    int mapMode = 1; // MM_TEXT
    QPointF windowOrg;
    QPointF viewportOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QTransform world;
    LogPen pen;
    LogBrush brush;
    LogFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    unsigned textAlign = 0;
    int rop2 = 13; // R2_COPYPEN
    bool smoothStretch = false;
    bool clockwiseArcs = false;
    double miterLimit = 10;
    QPointF current;
    Clip clip;
};

enum class ArcKind { Arc, ArcTo, Chord, Pie };

struct PlayFrame {
    QRectF frame;      // the picture, in reference device units
    QSizeF unitsPerMm; // reference device units per millimetre, for the metric map modes
    bool wmf = false;  // WMF: window and viewport start on the frame
    int objectSlots = 0;
};

class Gdi {
public:
    static constexpr int kMaxObjects = 65536;
    static constexpr int kMaxSaveDepth = 4096;
    static constexpr int kMaxTextLength = 32768;

    Gdi(QPainter& painter, const QRectF& target, const PlayFrame& frame, double paintBudget);
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    // Whether the paint budget is used up: the play should stop. Bitmaps take time to unpack
    // whatever the target's size, so theirs counts only against the budget's ceiling.
    bool exhausted() const { return spent_ > budget_ || spent_ + decoded_ > kMaxBudget; }

    const DcState& dc() const { return dc_; }

    // Mapping.
    void setMapMode(int mode);
    void setWindowOrg(QPointF p);
    void setWindowExt(QSizeF e);
    void setViewportOrg(QPointF p);
    void setViewportExt(QSizeF e);
    void offsetWindowOrg(QPointF d);
    void offsetViewportOrg(QPointF d);
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, int mode);

    // Attributes.
    void setTextColor(QColor c) { dc_.textColor = c; }
    void setBkColor(QColor c);
    void setBkMode(int mode);
    void setPolyFillMode(int mode);
    void setTextAlign(unsigned align) { dc_.textAlign = align; }
    void setRop2(int rop);
    void setStretchMode(int mode) { dc_.smoothStretch = mode == 4; } // HALFTONE
    void setArcDirection(int direction) { dc_.clockwiseArcs = direction == 2; }
    void setMiterLimit(double limit);

    // Objects: WMF puts them in the lowest free slot, EMF at the index it names.
    void addObject(GdiObject object);
    void setObject(std::uint32_t index, GdiObject object);
    void selectObject(std::uint32_t index); // EMF stock objects have the top bit set
    void deleteObject(std::uint32_t index);

    void save();
    void restore(int which); // negative: relative to the current one; positive: absolute

    // Clipping, in logical coordinates.
    void intersectClipRect(const QRectF& r);
    void excludeClipRect(const QRectF& r);
    void offsetClip(QPointF logical);
    void resetClip();
    // EMF regions are in reference device units; `mode` is RGN_AND .. RGN_COPY.
    void combineClipDevice(const QPainterPath& device, int mode);

    // Drawing.
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polylineTo(const QPolygonF& points);
    void polyBezierTo(const QPolygonF& points); // three points a curve
    void polyBezier(const QPolygonF& points);   // the start point, then three a curve
    void polyline(const QPolygonF& points);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyPolyline(const std::vector<QPolygonF>& polylines);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF p, QColor color);
    // `dx`: advances in logical units, one a character, or empty. `rect` for ETO_OPAQUE and
    // ETO_CLIPPED.
    void text(QPointF reference, const QString& text, const std::vector<double>& dx,
              unsigned options, const std::optional<QRectF>& rect);
    // `source` in the bitmap's own pixels as the record gives them (rows from below for a
    // bottom-up bitmap); `rop` is the ternary raster operation.
    void bitmap(const QRectF& destination, const Dib& dib, QRectF source, std::uint32_t rop);
    void patBlt(const QRectF& destination, std::uint32_t rop);

    // Paths.
    void beginPath();
    void endPath() { inPath_ = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath(int mode);

private:
    QTransform pageToDevice() const;
    void mappingChanged();
    void syncTransform();
    QPointF toTarget(QPointF p) const { return toTarget_.map(p); }
    double targetScale() const; // target units per logical unit, on average

    void penChanged() { penDirty_ = true; }
    void brushChanged() { brushDirty_ = true; }
    const QPen& currentPen();
    const QBrush& currentBrush();
    bool penVisible() const;
    bool brushVisible() const;
    bool dashedPen() const;

    void applyClip();
    void setClip(Clip clip);
    void combineClip(const QPainterPath& target, std::optional<QRectF> targetRect, int mode);

    // Checks the shape against the clip and the budget; false when nothing is to be drawn.
    // `edges` is about how many edges its outline has.
    // `weight`: what a pixel of the fill costs, against a pixel of a plain colour.
    bool admit(const QRectF& logicalBounds, bool stroke, qsizetype edges = 4, double weight = 1);
    double brushWeight() const;
    // Charges the stroke of `outlines` (target coordinates) with the current pen; false when
    // that uses up the budget.
    bool admitStroke(const QList<QPolygonF>& outlines);
    void spend(const QRectF& targetBox);
    void chargeDecoded(const QImage& image);
    template <class Draw, class Outline>
    void paint(const QRectF& logicalBounds, bool fill, bool stroke, Draw draw, Outline outline,
               qsizetype edges = 4);
    void strokeOutlines(const QList<QPolygonF>& outlines);
    QList<QPolygonF> targetOutline(const QPolygonF& logical, bool closed) const;
    void paintLogicalPath(const QPainterPath& path, bool fill, bool stroke);
    void paintTargetPath(const QPainterPath& path, bool fill, bool stroke);
    void addToPath(const QPainterPath& logical);
    void startFigureAtCurrent();
    QPainterPath arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind,
                         QPointF* arcStart, QPointF* arcEnd) const;
    QFont makeFont(double pixelHeight) const;
    // The font at `height` target pixels, fitted to a cell height and an average width.
    QFont fittedFont(double height, double xScale) const;

    QPainter& painter_;
    QTransform base_;           // the painter's transform at the start
    QTransform deviceToTarget_; // reference device to target
    QTransform toTarget_;       // logical to target
    QRectF target_;
    PlayFrame frame_;
    QPainterPath outerClip_;
    bool outerClipIsRect_ = true;
    QRectF clipBounds_;

    DcState dc_;
    std::vector<DcState> saved_;
    std::vector<GdiObject> objects_;
    std::size_t firstFree_ = 0;

    bool inPath_ = false;
    QPainterPath path_; // target coordinates

    bool transformDirty_ = true;
    bool penDirty_ = true;
    bool brushDirty_ = true;
    QPen pen_;
    double penPixels_ = 1; // the pen's width on the target
    QBrush brush_;

    double budget_ = 0;
    double spent_ = 0;
    double decoded_ = 0;
    // The font of the last text and its height on the target: another costs more to make.
    using FontAtSize = std::pair<LogFont, double>;
    std::optional<FontAtSize> lastFont_;
};

} // namespace picture::detail
