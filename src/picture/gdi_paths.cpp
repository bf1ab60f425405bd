// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

namespace picture::detail {

// Paths --------------------------------------------------------------------------------------

void Gdi::beginPath() {
    // From here on, drawing calls add their shapes to path_ in target coordinates instead of
    // painting. Any path begun before is discarded.
    inPath_ = true;
    path_ = QPainterPath();
}

void Gdi::abortPath() {
    inPath_ = false;
    path_ = QPainterPath();
}

void Gdi::closeFigure() {
    if (inPath_)
        path_.closeSubpath();
}

void Gdi::fillPath() {
    inPath_ = false;
    // path_ is in target coordinates, and paintTargetPath maps it back to logical coordinates for
    // painting.
    paintTargetPath(path_, true, false);
    path_ = QPainterPath();
}

void Gdi::strokePath() {
    inPath_ = false;
    paintTargetPath(path_, false, true);
    path_ = QPainterPath();
}

void Gdi::strokeAndFillPath() {
    inPath_ = false;
    paintTargetPath(path_, true, true);
    path_ = QPainterPath();
}

void Gdi::selectClipPath(int mode) {
    inPath_ = false;
    QPainterPath p = path_;
    // The current fill rule is fixed onto the path when it becomes a clip, and the path is
    // consumed.
    p.setFillRule(dc_.fillRule);
    path_ = QPainterPath();
    combineClip(p, std::nullopt, mode);
}

} // namespace picture::detail
