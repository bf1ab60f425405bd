// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/gdi.h"
#include "picture/gdi_helpers.h"

#include <uemf.h>

namespace picture::detail {

void Gdi::patBlt(const QRectF& destination, std::uint32_t rop) {
    if (inPath_)
        return;
    // A rectangle with negative extents is normalized so that it fills the same area as its
    // positive form.
    const QRectF r = destination.normalized();
    switch (rop) {
    case U_BLACKNESS:
    case U_WHITENESS:
        // Black and white fill without reading the brush, so only the area is charged against the
        // budget; admit returns false once the box lies outside the clip bounds or the budget is
        // spent.
        if (admit(r, false)) {
            syncTransform();
            painter_.fillRect(r, rop == U_BLACKNESS ? Qt::black : Qt::white);
        }
        break;
    case U_DSTINVERT:
    case U_NOOP:
        break;
    default:
        // Any other operation is drawn as a plain fill with the current brush. The rectangle
        // counts as four edges, and a hatched or patterned brush costs more per pixel through
        // brushWeight.
        if (brushVisible() && admit(r, false, 4, brushWeight())) {
            syncTransform();
            painter_.fillRect(r, currentBrush());
        }
        break;
    }
}

void Gdi::bitmap(const QRectF& destination, const Dib& dib, QRectF source, std::uint32_t rop) {
    // Unpacked already, drawn or not: a file of many only goes as far as the budget.
    chargeDecoded(dib.image);
    if (inPath_ || exhausted())
        return;
    // Raster operations that do not read the bitmap.
    if (rop == U_BLACKNESS || rop == U_WHITENESS || rop == U_PATCOPY || rop == U_DSTINVERT ||
        rop == U_NOOP || rop == U_PATINVERT) {
        patBlt(destination, rop);
        return;
    }
    if (dib.image.isNull() || source.width() == 0 || source.height() == 0 ||
        destination.width() == 0 || destination.height() == 0)
        return;
    QImage image = dib.image;
    QRectF dst = destination;
    // A negative extent on one side only mirrors the bitmap.
    const bool flipX = (dst.width() < 0) != (source.width() < 0);
    const bool flipY = (dst.height() < 0) != (source.height() < 0);
    dst = dst.normalized();
    source = source.normalized();
    if (dib.bottomUp)
        source.moveTop(image.height() - source.bottom());
    const QRectF whole(image.rect());
    const QRectF inside = source.intersected(whole);
    if (inside.isEmpty())
        return;
    // Keep only the part of the destination that shows pixels of the bitmap.
    const double sx = dst.width() / source.width();
    const double sy = dst.height() / source.height();
    QRectF part(dst.x() + (inside.x() - source.x()) * sx, dst.y() + (inside.y() - source.y()) * sy,
                inside.width() * sx, inside.height() * sy);
    QRectF from = inside;
    if (flipX || flipY) {
        // After mirroring, `from` is reflected within the whole image and `part` within dst, so
        // the same pixels still land in the same place.
        image = image.mirrored(flipX, flipY);
        if (flipX) {
            from.moveLeft(whole.width() - inside.right());
            part.moveLeft(dst.right() - (part.right() - dst.left()));
        }
        if (flipY) {
            from.moveTop(whole.height() - inside.bottom());
            part.moveTop(dst.bottom() - (part.bottom() - dst.top()));
        }
    }
    if (!admit(part, false))
        return;
    syncTransform();
    painter_.save();
    // The painter is saved around this switch, so the composition mode applies to this one draw
    // only.
    switch (rop) {
    case U_SRCAND:
        painter_.setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case U_SRCPAINT:
        painter_.setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case U_SRCINVERT:
        painter_.setCompositionMode(QPainter::CompositionMode_Difference);
        break;
    case U_NOTSRCCOPY:
        image.invertPixels();
        break;
    default:
        break;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, dc_.smoothStretch);
    painter_.drawImage(part, image, from);
    painter_.restore();
    // The painter's transform, pen and brush no longer match the caches after this draw, so all
    // three are marked stale for the next shape.
    transformDirty_ = penDirty_ = brushDirty_ = true;
}

} // namespace picture::detail
