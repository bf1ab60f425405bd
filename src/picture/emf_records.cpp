// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/record_players.h"
#include "picture/uemf_values.h"
#include "platform/cp1252.h"

#include <uemf.h>

#include <cmath>
#include <cstddef>
#include <optional>

namespace picture::detail {

namespace {

// Also the offset of the first field after the head, where the single-value records keep their
// value.
constexpr std::uint64_t kRecordHead = sizeof(U_EMR);
// Caps counts of points and of polygons at 2^22, so a count read from the file cannot reserve an
// outsized buffer, and count times item size stays far from overflow.
constexpr std::uint32_t kMaxPoints = 1u << 22;

// XFORM fields go in order to QTransform's m11, m12, m21, m22, dx, dy, so that x' = eM11*x +
// eM21*y + eDx and y' = eM12*x + eM22*y + eDy.
QTransform Transform(const U_XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// `count` points from `offset`, 32-bit pairs or 16-bit pairs; empty when they do not fit.
std::optional<QPolygonF> Points(Bytes r, std::uint64_t offset, std::uint64_t count, bool small) {
    // A 16-bit point is two int16 (4 bytes) and a 32-bit point two int32 (8 bytes); e.g. 3 small
    // points need 12 bytes at `offset`. The count is checked against the record before anything is
    // reserved.
    const std::uint64_t item = small ? 4 : 8;
    if (count > kMaxPoints || !r.has(offset, count, item))
        return std::nullopt;
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        // s16 and s32 read signed values, so negative coordinates stay negative.
        const std::uint64_t at = offset + i * item;
        if (small)
            points << QPointF(r.s16(at), r.s16(at + 2));
        else
            points << QPointF(r.s32(at), r.s32(at + 4));
    }
    return points;
}

// POLYPOLYGON and its kin: counts, then all the points.
std::optional<std::vector<QPolygonF>> PolyPoints(Bytes r, bool small) {
    // The record holds nPolys counts of 4 bytes each at aPolyCounts, then all points packed
    // straight after them.
    constexpr std::uint64_t kCountsAt = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    const std::uint32_t polys = r.u32(offsetof(U_EMRPOLYPOLYLINE, nPolys));
    const std::uint32_t total = r.u32(offsetof(U_EMRPOLYPOLYLINE, cptl));
    if (polys > kMaxPoints || !r.has(kCountsAt, polys, 4))
        return std::nullopt;
    // The first polygon's points start right after the counts; e.g. 2 polygons take 8 bytes of
    // counts, so points start at kCountsAt + 8.
    std::uint64_t at = kCountsAt + 4 * std::uint64_t(polys);
    std::uint64_t used = 0;
    std::vector<QPolygonF> result;
    result.reserve(polys);
    for (std::uint32_t i = 0; i < polys; ++i) {
        const std::uint32_t n = r.u32(kCountsAt + 4 * std::uint64_t(i));
        // The counts may not add up to more than cptl; e.g. counts 3 and 4 with cptl 6 fail on the
        // second polygon. The sum is 64-bit and cannot overflow with at most 2^22 counts.
        used += n;
        if (used > total)
            return std::nullopt;
        // Each polygon is bounds-checked on its own; any failure drops the whole record and ends
        // the play.
        auto points = Points(r, at, n, small);
        if (!points)
            return std::nullopt;
        result.push_back(std::move(*points));
        // The next polygon starts n points further on.
        at += n * std::uint64_t(small ? 4 : 8);
    }
    return result;
}

// Reads the EMRTEXT block and decodes the string at offString, as UTF-16 for the W record and
// CP1252 for the A one. It then reads the optional rectangle and the advances and hands all of
// them to Gdi::text. It has no result, so a text it cannot read is skipped while the play goes on.
void PlayExtTextOut(Bytes r, bool wide, Gdi& gdi) {
    constexpr std::uint64_t kTextAt = offsetof(U_EMREXTTEXTOUTW, emrtext);
    const auto t = r.get<U_EMRTEXT>(kTextAt);
    // An empty text, or one longer than Gdi::kMaxTextLength, draws nothing.
    if (t.nChars == 0 || t.nChars > std::uint32_t(Gdi::kMaxTextLength))
        return;
    const std::uint64_t unit = wide ? 2 : 1;
    // offString counts from the record's start; the whole string, nChars units of 1 or 2 bytes,
    // must lie inside the record.
    if (!r.has(t.offString, t.nChars, unit))
        return;
    QString text;
    if (wide)
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(r.data() + t.offString),
                                  qsizetype(t.nChars));
    else
        text = platform::FromCp1252(std::string_view(r.data() + t.offString, t.nChars));

    std::optional<QRectF> rect;
    // dxField holds offDx; it sits right after EMRTEXT, or after the rectangle when ETO_NO_RECT is
    // clear, matching the larger minimum that PlayEmf demands for such records.
    std::uint64_t dxField = kTextAt + sizeof(U_EMRTEXT);
    if (!(t.fOptions & U_ETO_NO_RECT)) {
        rect = Rect(r.get<U_RECTL>(dxField));
        dxField += sizeof(U_RECTL);
    }
    const std::uint32_t offDx = r.u32(dxField);
    // With ETO_PDY each character has an advance and a rise; only advances are used.
    const std::uint64_t step = (t.fOptions & U_ETO_PDY) ? 8 : 4;
    std::vector<double> dx;
    // When offDx is zero or the advances do not fit, dx stays empty and Gdi::text gets none.
    if (offDx && r.has(offDx, t.nChars, step)) {
        dx.reserve(t.nChars);
        for (std::uint32_t i = 0; i < t.nChars; ++i)
            dx.push_back(r.s32(offDx + step * i));
    }
    if (t.fOptions & U_ETO_GLYPH_INDEX)
        return; // glyph numbers of a font we do not have
    // The options go through whole, so Gdi::text can apply ETO_OPAQUE and ETO_CLIPPED with `rect`.
    gdi.text(Point(t.ptlReference), text, dx, t.fOptions, rect);
}

// Each family of records has a player of its own: it answers std::nullopt for a record of
// another family, else whether the record was whole.
using Played = std::optional<bool>;

// Reads one polyline or a list of them from the record and calls the matching Gdi drawing method;
// false means the points did not fit, which ends the play.
Played PlayPoly(Bytes r, std::uint32_t type, Gdi& gdi) {
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        // In libUEMF the five 16-bit types are numbered after the five 32-bit ones and in the same
        // order, so this test picks the point size, and subtracting U_EMR_POLYBEZIER16 and adding
        // U_EMR_POLYBEZIER below maps, e.g., POLYLINE16 to POLYLINE.
        const bool small = type >= U_EMR_POLYBEZIER16;
        const auto points =
            Points(r, offsetof(U_EMRPOLYLINE, aptl), r.u32(offsetof(U_EMRPOLYLINE, cptl)), small);
        if (!points)
            return false;
        switch (small ? type - U_EMR_POLYBEZIER16 + U_EMR_POLYBEZIER : type) {
        case U_EMR_POLYBEZIER:
            gdi.polyBezier(*points);
            break;
        case U_EMR_POLYGON:
            gdi.polygon(*points);
            break;
        case U_EMR_POLYLINE:
            gdi.polyline(*points);
            break;
        case U_EMR_POLYBEZIERTO:
            gdi.polyBezierTo(*points);
            break;
        // Only POLYLINETO, or POLYLINETO16 once mapped, is left here.
        default:
            gdi.polylineTo(*points);
            break;
        }
        return true;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        // POLYPOLYLINE16 and POLYPOLYGON16 are numbered above the 32-bit pair, so this comparison
        // tells the point size.
        const auto polys = PolyPoints(r, type >= U_EMR_POLYPOLYLINE16);
        if (!polys)
            return false;
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            gdi.polyPolygon(*polys);
        else
            gdi.polyPolyline(*polys);
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Window, viewport and world-transform records go straight to Gdi, which refuses zero extents and
// non-finite transforms itself.
Played PlayMapping(Bytes r, std::uint32_t type, Gdi& gdi) {
    // The first 32-bit field after the head; in this family only SETMAPMODE uses it.
    const std::uint32_t value = r.u32(kRecordHead);
    switch (type) {
    case U_EMR_SETWINDOWEXTEX: {
        const auto e = r.get<U_EMRSETWINDOWEXTEX>();
        gdi.setWindowExt(QSizeF(e.szlExtent.cx, e.szlExtent.cy));
        return true;
    }
    case U_EMR_SETVIEWPORTEXTEX: {
        const auto e = r.get<U_EMRSETVIEWPORTEXTEX>();
        gdi.setViewportExt(QSizeF(e.szlExtent.cx, e.szlExtent.cy));
        return true;
    }
    case U_EMR_SETWINDOWORGEX:
        gdi.setWindowOrg(Point(r.get<U_EMRSETWINDOWORGEX>().ptlOrigin));
        return true;
    case U_EMR_SETVIEWPORTORGEX:
        gdi.setViewportOrg(Point(r.get<U_EMRSETVIEWPORTORGEX>().ptlOrigin));
        return true;
    // Both scale records share one layout, so one struct reads either.
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        const auto s = r.get<U_EMRSCALEWINDOWEXTEX>();
        if (type == U_EMR_SCALEWINDOWEXTEX)
            gdi.scaleWindowExt(s.xNum, s.xDenom, s.yNum, s.yDenom);
        else
            gdi.scaleViewportExt(s.xNum, s.xDenom, s.yNum, s.yDenom);
        return true;
    }
    case U_EMR_SETWORLDTRANSFORM:
        gdi.setWorldTransform(Transform(r.get<U_EMRSETWORLDTRANSFORM>().xform));
        return true;
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const auto m = r.get<U_EMRMODIFYWORLDTRANSFORM>();
        // iMode is passed as it stands; Gdi::modifyWorldTransform ignores modes it does not know.
        gdi.modifyWorldTransform(Transform(m.xform), int(m.iMode));
        return true;
    }
    case U_EMR_SETMAPMODE:
        gdi.setMapMode(int(value));
        return true;
    default:
        return std::nullopt;
    }
}

// Attribute, clip-rectangle and save/restore records; each value is handed to Gdi, which checks
// its own range.
Played PlayState(Bytes r, std::uint32_t type, Gdi& gdi) {
    const std::uint32_t value = r.u32(kRecordHead);
    switch (type) {
    case U_EMR_SETBKMODE:
        gdi.setBkMode(int(value));
        return true;
    case U_EMR_SETPOLYFILLMODE:
        gdi.setPolyFillMode(int(value));
        return true;
    case U_EMR_SETROP2:
        gdi.setRop2(int(value));
        return true;
    case U_EMR_SETSTRETCHBLTMODE:
        gdi.setStretchMode(int(value));
        return true;
    case U_EMR_SETTEXTALIGN:
        gdi.setTextAlign(value);
        return true;
    case U_EMR_SETARCDIRECTION:
        gdi.setArcDirection(int(value));
        return true;
    case U_EMR_SETMITERLIMIT:
        gdi.setMiterLimit(value);
        return true;
    case U_EMR_SETTEXTCOLOR:
        // The COLORREF comes right after the head.
        gdi.setTextColor(Color(r.get<U_COLORREF>(kRecordHead)));
        return true;
    case U_EMR_SETBKCOLOR:
        gdi.setBkColor(Color(r.get<U_COLORREF>(kRecordHead)));
        return true;
    case U_EMR_OFFSETCLIPRGN:
        gdi.offsetClip(Point(r.get<U_EMROFFSETCLIPRGN>().ptlOffset));
        return true;
    case U_EMR_EXCLUDECLIPRECT:
        gdi.excludeClipRect(Rect(r.get<U_EMREXCLUDECLIPRECT>().rclClip));
        return true;
    case U_EMR_INTERSECTCLIPRECT:
        gdi.intersectClipRect(Rect(r.get<U_EMRINTERSECTCLIPRECT>().rclClip));
        return true;
    case U_EMR_SAVEDC:
        gdi.save();
        return true;
    case U_EMR_RESTOREDC:
        // The level is read signed: negative counts back from the current state, positive names an
        // absolute one, as Gdi::restore takes it.
        gdi.restore(r.s32(kRecordHead));
        return true;
    default:
        return std::nullopt;
    }
}

// Single shapes, points and text.
Played PlayShape(Bytes r, std::uint32_t type, Gdi& gdi) {
    switch (type) {
    case U_EMR_SETPIXELV: {
        const auto s = r.get<U_EMRSETPIXELV>();
        gdi.setPixel(Point(s.ptlPixel), Color(s.crColor));
        return true;
    }
    case U_EMR_MOVETOEX:
        gdi.moveTo(Point(r.get<U_EMRMOVETOEX>().ptl));
        return true;
    case U_EMR_LINETO:
        gdi.lineTo(Point(r.get<U_EMRLINETO>().ptl));
        return true;
    case U_EMR_ANGLEARC: {
        const auto a = r.get<U_EMRANGLEARC>();
        gdi.angleArc(Point(a.ptlCenter), a.nRadius, a.eStartAngle, a.eSweepAngle);
        return true;
    }
    case U_EMR_ELLIPSE:
        gdi.ellipse(Rect(r.get<U_EMRELLIPSE>().rclBox));
        return true;
    case U_EMR_RECTANGLE:
        gdi.rectangle(Rect(r.get<U_EMRRECTANGLE>().rclBox));
        return true;
    case U_EMR_ROUNDRECT: {
        const auto rr = r.get<U_EMRROUNDRECT>();
        gdi.roundRect(Rect(rr.rclBox), QSizeF(rr.szlCorner.cx, rr.szlCorner.cy));
        return true;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        const auto a = r.get<U_EMRARC>();
        // The four arc records share one layout; only the kind passed to Gdi::arc differs.
        const ArcKind kind = type == U_EMR_ARC     ? ArcKind::Arc
                             : type == U_EMR_CHORD ? ArcKind::Chord
                             : type == U_EMR_PIE   ? ArcKind::Pie
                                                   : ArcKind::ArcTo;
        gdi.arc(Rect(a.rclBox), Point(a.ptlStart), Point(a.ptlEnd), kind);
        return true;
    }
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        // Text always counts as played, so an unreadable text record is skipped without ending the
        // play.
        PlayExtTextOut(r, type == U_EMR_EXTTEXTOUTW, gdi);
        return true;

    default:
        return std::nullopt;
    }
}

// Path records and clip selection; the region record is the only one here that can answer false.
Played PlayPath(Bytes r, std::uint32_t type, Gdi& gdi) {
    const std::uint32_t value = r.u32(kRecordHead);
    switch (type) {
    case U_EMR_BEGINPATH:
        gdi.beginPath();
        return true;
    case U_EMR_ENDPATH:
        gdi.endPath();
        return true;
    case U_EMR_CLOSEFIGURE:
        gdi.closeFigure();
        return true;
    case U_EMR_ABORTPATH:
        gdi.abortPath();
        return true;
    case U_EMR_FILLPATH:
        gdi.fillPath();
        return true;
    case U_EMR_STROKEPATH:
        gdi.strokePath();
        return true;
    case U_EMR_STROKEANDFILLPATH:
        gdi.strokeAndFillPath();
        return true;
    case U_EMR_SELECTCLIPPATH:
        // SELECTCLIPPATH's value is the mode for combining the path with the clip.
        gdi.selectClipPath(int(value));
        return true;
    case U_EMR_EXTSELECTCLIPRGN: {
        const auto s = r.get<U_EMREXTSELECTCLIPRGN>();
        constexpr std::uint64_t kRgnAt = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
        QPainterPath region;
        // With no region data an empty path is passed along with the mode, and combineClipDevice
        // decides what that means.
        if (s.cbRgnData > 0) {
            const Bytes rgn = r.sub(kRgnAt, s.cbRgnData);
            const auto head = rgn.get<U_RGNDATAHEADER>();
            // The rectangles start dwSize bytes into the region data, 16 bytes each; e.g. dwSize
            // 32 and two rectangles need bytes 32 to 63.
            if (rgn.size() < sizeof(U_RGNDATAHEADER) || head.dwSize < sizeof(U_RGNDATAHEADER) ||
                !rgn.has(head.dwSize, head.nCount, sizeof(U_RECTL)))
                return false;
            for (std::uint32_t i = 0; i < head.nCount; ++i)
                region.addRect(Rect(rgn.get<U_RECTL>(head.dwSize + 16 * std::uint64_t(i))));
        }
        // Region rectangles are in reference device units, so they go through the device variant
        // rather than the logical clip calls.
        gdi.combineClipDevice(region, int(s.iMode));
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Each bitmap record's source bitmap is decoded with RecordDib and drawn through Gdi::bitmap; a
// bitmap that fails its bounds checks gives an empty Dib, which is still passed on, and the record
// still counts as played.
Played PlayBitmap(Bytes r, std::uint32_t type, Gdi& gdi) {
    switch (type) {
    case U_EMR_BITBLT: {
        const auto b = r.get<U_EMRBITBLT>();
        const QRectF dst(Point(b.Dest), QSizeF(b.cDest.x, b.cDest.y));
        // With no source bitmap, only the raster operation is applied to the destination, through
        // patBlt.
        if (b.cbBmiSrc == 0) {
            gdi.patBlt(dst, b.dwRop);
            return true;
        }
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
        // BITBLT has no source size of its own, so the source rectangle takes the destination's
        // size.
        gdi.bitmap(dst, dib, QRectF(Point(b.Src), dst.size()), b.dwRop);
        return true;
    }
    case U_EMR_STRETCHBLT: {
        const auto b = r.get<U_EMRSTRETCHBLT>();
        const QRectF dst(Point(b.Dest), QSizeF(b.cDest.x, b.cDest.y));
        if (b.cbBmiSrc == 0) {
            gdi.patBlt(dst, b.dwRop);
            return true;
        }
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
        gdi.bitmap(dst, dib, QRectF(Point(b.Src), QSizeF(b.cSrc.x, b.cSrc.y)), b.dwRop);
        return true;
    }
    case U_EMR_ALPHABLEND: {
        const auto b = r.get<U_EMRALPHABLEND>();
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
        gdi.bitmap(QRectF(Point(b.Dest), QSizeF(b.cDest.x, b.cDest.y)), dib,
                   QRectF(Point(b.Src), QSizeF(b.cSrc.x, b.cSrc.y)), U_SRCCOPY);
        return true;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        const auto b = r.get<U_EMRSETDIBITSTODEVICE>();
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
        // SETDIBITSTODEVICE does not stretch: one size serves both the source and the destination.
        const QSizeF size(b.cSrc.x, b.cSrc.y);
        gdi.bitmap(QRectF(Point(b.Dest), size), dib, QRectF(Point(b.Src), size), U_SRCCOPY);
        return true;
    }
    case U_EMR_STRETCHDIBITS: {
        const auto b = r.get<U_EMRSTRETCHDIBITS>();
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
        gdi.bitmap(QRectF(Point(b.Dest), QSizeF(b.cDest.x, b.cDest.y)), dib,
                   QRectF(Point(b.Src), QSizeF(b.cSrc.x, b.cSrc.y)), b.dwRop);
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Both ranges count from the record's start. A zero-size header, or either range running past the
// record, gives an empty Dib without decoding anything.
Dib RecordDib(Bytes r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
              std::uint32_t cbBits, std::uint32_t usage) {
    if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    return DecodeDib(r.sub(offBmi, cbBmi), r.sub(offBits, cbBits), usage);
}

// Asks each family in turn, and the first one that knows the type gives the answer. A type that no
// family knows counts as played, so the walk goes on.
bool PlayEmfRecord(Bytes r, std::uint32_t type, Gdi& gdi) {
    for (auto family :
         {PlayPoly, PlayMapping, PlayState, PlayEmfObject, PlayShape, PlayPath, PlayBitmap}) {
        if (auto played = family(r, type, gdi))
            return *played;
    }
    return true;
}

} // namespace picture::detail
