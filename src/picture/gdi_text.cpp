// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <QFontMetricsF>
#include <QLineF>

#include <uemf.h>

#include <algorithm>
#include <cmath>

namespace picture::detail {

namespace {

// Advances on the target: from the record, else from the font; none when the record has none.
// `width` becomes the width of the whole text.
std::vector<double> Advances(const QString& text, const std::vector<double>& dx, double xScale,
                             const QFontMetricsF& metrics, double& width) {
    std::vector<double> advance;
    width = 0;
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
    return advance;
}

// Where the text starts and its baseline, from the reference point, by the text alignment.
QPointF AlignedStart(unsigned align, double width, const QFontMetricsF& metrics) {
    double x = 0;
    switch (align & U_TA_CENTER) {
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
    if ((align & U_TA_BASELINE) == U_TA_BASELINE)
        baseline = 0;
    else if (align & U_TA_BOTTOM)
        baseline = -metrics.descent();
    return QPointF(x, baseline);
}

// Draws the text from `at`, character by character when it has advances of its own.
void DrawRun(QPainter& painter, QPointF at, const QString& text,
             const std::vector<double>& advance) {
    if (advance.empty()) {
        painter.drawText(at, text);
    } else {
        double pen = at.x();
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype n = 1;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                n = 2;
            painter.drawText(QPointF(pen, at.y()), text.mid(i, n));
            for (qsizetype k = 0; k < n; ++k)
                pen += advance[std::size_t(i + k)];
            i += n - 1;
        }
    }
}

} // namespace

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

QFont Gdi::fittedFont(double height, double xScale) const {
    const LogFont& def = dc_.font;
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
    const QFont font = fittedFont(height, xScale);
    const QFontMetricsF metrics(font);

    // Advances: from the record, else from the font.
    double width = 0;
    const std::vector<double> advance = Advances(text, dx, xScale, metrics, width);
    const QPointF offset = AlignedStart(dc_.textAlign, width, metrics);
    const double x = offset.x();
    const double baseline = offset.y();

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
        DrawRun(painter_, QPointF(x, baseline), text, advance);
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

} // namespace picture::detail
