// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace picture::detail {

// Qt's SVG renderer cannot be stopped part way, so what it would draw is weighed before it
// starts, from the text of the file.
inline constexpr int kMaxSvgElements = 50'000; // in the file
inline constexpr int kMaxSvgDepth = 128;       // elements within elements, `<use>` included
inline constexpr int kMaxSvgDrawn = 50'000;    // elements drawn, each `<use>` followed

// What drawing an SVG would cost, in the units of the paint budget, apart from its size.
struct SvgCost {
    QRectF canvas;    // the user space that the picture's size shows
    QSizeF size;      // the picture's own size, in pixels at 96 an inch
    double area = 0;  // in user units: each shape's bounds on the canvas, pens and glyphs
    double rows = 0;  // in user units: each shape's edges times the height it spans
    double fixed = 0; // for the file's length, each element drawn, its edges and texts
    int drawn = 0;

    // What it costs drawn onto an image of `target` pixels (not its own size).
    double at(QSizeF target) const;
};

// Nothing when the text is not well-formed XML with an `svg` root, has more than
// kMaxSvgElements elements or nests them deeper than kMaxSvgDepth, draws more than
// kMaxSvgDrawn elements once its `<use>` references are followed, or has a reference that
// leads back to itself.
std::optional<SvgCost> WeighSvg(const QByteArray& bytes);

} // namespace picture::detail
