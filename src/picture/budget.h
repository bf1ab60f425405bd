// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace picture::detail {

// What drawing may cost, counted in pixels filled: about 0.3 ns each, antialiased, on our
// machines. The ceiling keeps any picture at kMaxSide within about 100 ms of drawing, a third of
// what a window may wait on a busy machine; the floor lets a small picture have many small shapes.
inline constexpr double kMinBudget = 64e6;
inline constexpr double kMaxBudget = 3e8;

// What a shape costs beyond its pixels: a microsecond or so of setting up the rasterizer.
inline constexpr double kShapeCost = 3000;
// A text in another font than the last one's: the font is made and hinted at its size anew.
inline constexpr double kNewFontCost = 80000;
// A glyph, per pixel of its em square: outlines of curves filled at large sizes.
inline constexpr double kGlyphCost = 12;

// A dash of a dashed pen: stroked, then filled as part of one path of them all, some 60 us; and
// as much again for each kDashWidth pixels of the pen's width.
inline constexpr double kDashCost = 200000;
inline constexpr double kDashWidth = 16;
// A bitmap's pixel, unpacked: PNG inflated and unfiltered, JPEG transformed (8 ns or so).
inline constexpr double kDecodeCost = 24;

// The budget for drawing onto `targetArea` pixels, about `covers` times over.
inline double PaintBudget(double targetArea, double covers) {
    return std::clamp(covers * targetArea, kMinBudget, kMaxBudget);
}

} // namespace picture::detail
