// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// libUEMF's colours, points and rectangles as Qt values; WMF and EMF records share them but for
// the width of their coordinates.

#include <uemf.h>

#include <QColor>
#include <QPointF>
#include <QRectF>

namespace picture::detail {

inline QColor Color(const U_COLORREF& c) {
    return QColor(c.Red, c.Green, c.Blue);
}

// U_POINT16 or U_POINTL.
template <class P> QPointF Point(const P& p) {
    return QPointF(p.x, p.y);
}

// U_RECT16 or U_RECTL.
template <class R> QRectF Rect(const R& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

} // namespace picture::detail
