// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers the parts of the device context share.

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <cmath>

namespace picture::detail {

inline bool Finite(const QTransform& t) {
    for (double v :
         {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

inline QPainterPath RectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
}

} // namespace picture::detail
