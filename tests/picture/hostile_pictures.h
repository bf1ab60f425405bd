// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "metafile_builder.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QSize>

#include <string>
#include <vector>

namespace picture::test {

// Small files that cost the player, or Qt's SVG renderer, seconds to minutes each when drawn
// at kMaxSide without a budget: glyphs, wide pens, overdraw and `<use>` fan-out.
struct HostilePicture {
    std::string name;      // also the file's stem
    std::string extension; // with its dot
    QByteArray bytes;
    double dotsPerInch; // where the picture is kMaxSide wide
};

std::vector<HostilePicture> HostilePictures();

// A placeable WMF of `side` x `side` units, at 96 an inch.
WmfBuilder SquareWmf(int side);

// `points` points from one side of a square of `side` to the other and back, down it.
std::vector<QPoint> Zigzag(int side, int points);

// A PNG file of one colour.
QByteArray Png(QSize size, QColor color);

// A packed DIB of one colour, stored as PNG (BI_PNG): a few kilobytes for many pixels.
QByteArray PngDib(QSize size, QColor color);

// The value of an SVG `points` attribute.
QByteArray SvgPoints(const std::vector<QPoint>& points);

// An SVG of kMaxSide x kMaxSide with `body` inside its root element.
QByteArray Svg(const QByteArray& body);

} // namespace picture::test
