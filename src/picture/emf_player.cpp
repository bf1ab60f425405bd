// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/players.h"
#include "picture/uemf_values.h"
#include "platform/cp1252.h"

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include <cmath>
#include <cstddef>

namespace picture::detail {

namespace {

constexpr std::uint64_t kRecordHead = sizeof(U_EMR);
constexpr std::uint32_t kMaxPoints = 1u << 22;

QTransform Transform(const U_XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// `count` points from `offset`, 32-bit pairs or 16-bit pairs; empty when they do not fit.
std::optional<QPolygonF> Points(Bytes r, std::uint64_t offset, std::uint64_t count, bool small) {
    const std::uint64_t item = small ? 4 : 8;
    if (count > kMaxPoints || !r.has(offset, count, item))
        return std::nullopt;
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::uint64_t i = 0; i < count; ++i) {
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
    constexpr std::uint64_t kCountsAt = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    const std::uint32_t polys = r.u32(offsetof(U_EMRPOLYPOLYLINE, nPolys));
    const std::uint32_t total = r.u32(offsetof(U_EMRPOLYPOLYLINE, cptl));
    if (polys > kMaxPoints || !r.has(kCountsAt, polys, 4))
        return std::nullopt;
    std::uint64_t at = kCountsAt + 4 * std::uint64_t(polys);
    std::uint64_t used = 0;
    std::vector<QPolygonF> result;
    result.reserve(polys);
    for (std::uint32_t i = 0; i < polys; ++i) {
        const std::uint32_t n = r.u32(kCountsAt + 4 * std::uint64_t(i));
        used += n;
        if (used > total)
            return std::nullopt;
        auto points = Points(r, at, n, small);
        if (!points)
            return std::nullopt;
        result.push_back(std::move(*points));
        at += n * std::uint64_t(small ? 4 : 8);
    }
    return result;
}

LogPen ReadLogPen(const U_LOGPEN& pen) {
    LogPen def;
    def.style = pen.lopnStyle;
    def.width = std::abs(double(pen.lopnWidth.x));
    def.color = Color(pen.lopnColor);
    return def;
}

LogBrush ReadLogBrush(const U_LOGBRUSH& brush) {
    LogBrush def;
    def.color = Color(brush.lbColor);
    def.hatch = int(brush.lbHatch);
    switch (brush.lbStyle) {
    case U_BS_NULL:
        def.kind = LogBrush::Kind::Null;
        break;
    case U_BS_HATCHED:
        def.kind = LogBrush::Kind::Hatched;
        break;
    default:
        break;
    }
    return def;
}

LogFont ReadLogFont(const U_LOGFONT& f) {
    LogFont def;
    def.height = f.lfHeight;
    def.width = std::abs(double(f.lfWidth));
    def.escapement = f.lfEscapement;
    def.weight = f.lfWeight;
    def.italic = f.lfItalic;
    def.underline = f.lfUnderline;
    def.strikeOut = f.lfStrikeOut;
    qsizetype length = 0;
    while (length < U_LF_FACESIZE && f.lfFaceName[length])
        ++length;
    def.face = QString::fromUtf16(reinterpret_cast<const char16_t*>(f.lfFaceName), length);
    return def;
}

// A DIB held by offset and size in a record; a null image when it does not fit.
Dib RecordDib(Bytes r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
              std::uint32_t cbBits, std::uint32_t usage) {
    if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    return DecodeDib(r.sub(offBmi, cbBmi), r.sub(offBits, cbBits), usage);
}

// The smallest size of the records played, so that no field is read past a record's end.
std::uint64_t MinimumSize(std::uint32_t type) {
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
        return U_SIZE_EMRPOLYLINE;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
        return U_SIZE_EMRPOLYPOLYLINE;
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        return U_SIZE_EMRPOLYLINE16;
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        return U_SIZE_EMRPOLYPOLYLINE16;
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
    case U_EMR_OFFSETCLIPRGN:
        return U_SIZE_EMRSETWINDOWEXTEX;
    case U_EMR_SETPIXELV:
        return U_SIZE_EMRSETPIXELV;
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_RESTOREDC:
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SETMITERLIMIT:
    case U_EMR_SELECTCLIPPATH:
        return U_SIZE_EMRSETMAPMODE;
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
        return U_SIZE_EMRELLIPSE;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX:
        return U_SIZE_EMRSCALEWINDOWEXTEX;
    case U_EMR_SETWORLDTRANSFORM:
        return U_SIZE_EMRSETWORLDTRANSFORM;
    case U_EMR_MODIFYWORLDTRANSFORM:
        return U_SIZE_EMRMODIFYWORLDTRANSFORM;
    case U_EMR_CREATEPEN:
        return U_SIZE_EMRCREATEPEN;
    case U_EMR_CREATEBRUSHINDIRECT:
        return U_SIZE_EMRCREATEBRUSHINDIRECT;
    case U_EMR_ANGLEARC:
        return U_SIZE_EMRANGLEARC;
    case U_EMR_ROUNDRECT:
        return U_SIZE_EMRROUNDRECT;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO:
        return U_SIZE_EMRARC;
    case U_EMR_SAVEDC:
    case U_EMR_BEGINPATH:
    case U_EMR_ENDPATH:
    case U_EMR_CLOSEFIGURE:
    case U_EMR_ABORTPATH:
        return kRecordHead;
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
        return U_SIZE_EMRFILLPATH;
    case U_EMR_EXTSELECTCLIPRGN:
        return U_SIZE_EMREXTSELECTCLIPRGN;
    case U_EMR_BITBLT:
        return U_SIZE_EMRBITBLT;
    case U_EMR_STRETCHBLT:
        return U_SIZE_EMRSTRETCHBLT;
    case U_EMR_SETDIBITSTODEVICE:
        return U_SIZE_EMRSETDIBITSTODEVICE;
    case U_EMR_STRETCHDIBITS:
        return U_SIZE_EMRSTRETCHDIBITS;
    case U_EMR_ALPHABLEND:
        return U_SIZE_EMRALPHABLEND;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        return U_SIZE_EMREXTCREATEFONTINDIRECTW_LOGFONT;
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        // libUEMF's check reads the offset of the advances, past its own minimum (and past
        // the rectangle, when there is one).
        return U_SIZE_EMREXTTEXTOUTW + sizeof(std::uint32_t);
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        return U_SIZE_EMRCREATEDIBPATTERNBRUSHPT;
    case U_EMR_EXTCREATEPEN:
        return U_SIZE_EMREXTCREATEPEN;
    default:
        return 0; // not played
    }
}

void PlayText(Bytes r, bool wide, Gdi& gdi) {
    constexpr std::uint64_t kTextAt = offsetof(U_EMREXTTEXTOUTW, emrtext);
    const auto t = r.get<U_EMRTEXT>(kTextAt);
    if (t.nChars == 0 || t.nChars > std::uint32_t(Gdi::kMaxTextLength))
        return;
    const std::uint64_t unit = wide ? 2 : 1;
    if (!r.has(t.offString, t.nChars, unit))
        return;
    QString text;
    if (wide)
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(r.data() + t.offString),
                                  qsizetype(t.nChars));
    else
        text = platform::FromCp1252(std::string_view(r.data() + t.offString, t.nChars));

    std::optional<QRectF> rect;
    std::uint64_t dxField = kTextAt + sizeof(U_EMRTEXT);
    if (!(t.fOptions & U_ETO_NO_RECT)) {
        rect = Rect(r.get<U_RECTL>(dxField));
        dxField += sizeof(U_RECTL);
    }
    const std::uint32_t offDx = r.u32(dxField);
    // With ETO_PDY each character has an advance and a rise; only advances are used.
    const std::uint64_t step = (t.fOptions & U_ETO_PDY) ? 8 : 4;
    std::vector<double> dx;
    if (offDx && r.has(offDx, t.nChars, step)) {
        dx.reserve(t.nChars);
        for (std::uint32_t i = 0; i < t.nChars; ++i)
            dx.push_back(r.s32(offDx + step * i));
    }
    if (t.fOptions & U_ETO_GLYPH_INDEX)
        return; // glyph numbers of a font we do not have
    gdi.text(Point(t.ptlReference), text, dx, t.fOptions, rect);
}

// Plays one record known to be at least MinimumSize long; false when it is broken.
bool PlayRecord(Bytes r, std::uint32_t type, Gdi& gdi) {
    const std::uint32_t value = r.u32(kRecordHead);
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
        const auto polys = PolyPoints(r, type >= U_EMR_POLYPOLYLINE16);
        if (!polys)
            return false;
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            gdi.polyPolygon(*polys);
        else
            gdi.polyPolyline(*polys);
        return true;
    }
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
        gdi.modifyWorldTransform(Transform(m.xform), int(m.iMode));
        return true;
    }
    case U_EMR_SETMAPMODE:
        gdi.setMapMode(int(value));
        return true;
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
        gdi.setTextColor(Color(r.get<U_COLORREF>(kRecordHead)));
        return true;
    case U_EMR_SETBKCOLOR:
        gdi.setBkColor(Color(r.get<U_COLORREF>(kRecordHead)));
        return true;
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
        gdi.restore(r.s32(kRecordHead));
        return true;
    case U_EMR_SELECTOBJECT:
        gdi.selectObject(value);
        return true;
    case U_EMR_DELETEOBJECT:
        gdi.deleteObject(value);
        return true;
    case U_EMR_CREATEPEN: {
        const auto c = r.get<U_EMRCREATEPEN>();
        gdi.setObject(c.ihPen, ReadLogPen(c.lopn));
        return true;
    }
    case U_EMR_EXTCREATEPEN: {
        const auto c = r.get<U_EMREXTCREATEPEN>();
        LogPen pen;
        pen.style = c.elp.elpPenStyle;
        pen.width = c.elp.elpWidth;
        pen.color = Color(c.elp.elpColor);
        if (c.elp.elpBrushStyle == U_BS_NULL)
            pen.style = (pen.style & ~std::uint32_t(U_PS_STYLE_MASK)) | U_PS_NULL;
        constexpr std::uint64_t kEntries = offsetof(U_EMREXTCREATEPEN, elp.elpStyleEntry);
        const std::uint32_t count = c.elp.elpNumEntries;
        if ((pen.style & U_PS_STYLE_MASK) == U_PS_USERSTYLE && count <= 64 &&
            r.has(kEntries, count, 4)) {
            for (std::uint32_t i = 0; i < count; ++i)
                pen.dashes.push_back(r.u32(kEntries + 4 * std::uint64_t(i)));
        }
        gdi.setObject(c.ihPen, pen);
        return true;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        const auto c = r.get<U_EMRCREATEBRUSHINDIRECT>();
        gdi.setObject(c.ihBrush, ReadLogBrush(c.lb));
        return true;
    }
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        const auto c = r.get<U_EMRCREATEDIBPATTERNBRUSHPT>();
        LogBrush brush;
        brush.kind = LogBrush::Kind::Pattern;
        brush.color = Qt::black;
        brush.pattern = RecordDib(r, c.offBmi, c.cbBmi, c.offBits, c.cbBits, c.iUsage).image;
        gdi.setObject(c.ihBrush, brush);
        return true;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const auto c = r.get<U_EMREXTCREATEFONTINDIRECTW>();
        gdi.setObject(c.ihFont, ReadLogFont(c.elfw.elfLogFont));
        return true;
    }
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
        const ArcKind kind = type == U_EMR_ARC     ? ArcKind::Arc
                             : type == U_EMR_CHORD ? ArcKind::Chord
                             : type == U_EMR_PIE   ? ArcKind::Pie
                                                   : ArcKind::ArcTo;
        gdi.arc(Rect(a.rclBox), Point(a.ptlStart), Point(a.ptlEnd), kind);
        return true;
    }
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
        gdi.selectClipPath(int(value));
        return true;
    case U_EMR_EXTSELECTCLIPRGN: {
        const auto s = r.get<U_EMREXTSELECTCLIPRGN>();
        constexpr std::uint64_t kRgnAt = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
        QPainterPath region;
        if (s.cbRgnData > 0) {
            const Bytes rgn = r.sub(kRgnAt, s.cbRgnData);
            const auto head = rgn.get<U_RGNDATAHEADER>();
            if (rgn.size() < sizeof(U_RGNDATAHEADER) || head.dwSize < sizeof(U_RGNDATAHEADER) ||
                !rgn.has(head.dwSize, head.nCount, sizeof(U_RECTL)))
                return false;
            for (std::uint32_t i = 0; i < head.nCount; ++i)
                region.addRect(Rect(rgn.get<U_RECTL>(head.dwSize + 16 * std::uint64_t(i))));
        }
        gdi.combineClipDevice(region, int(s.iMode));
        return true;
    }
    case U_EMR_BITBLT: {
        const auto b = r.get<U_EMRBITBLT>();
        const QRectF dst(Point(b.Dest), QSizeF(b.cDest.x, b.cDest.y));
        if (b.cbBmiSrc == 0) {
            gdi.patBlt(dst, b.dwRop);
            return true;
        }
        const Dib dib =
            RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc, b.iUsageSrc);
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
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        PlayText(r, type == U_EMR_EXTTEXTOUTW, gdi);
        return true;
    default:
        return true;
    }
}

} // namespace

std::optional<MetafileHeader> ReadEmfHeader(Bytes file) {
    if (!file.has(0, U_SIZE_EMRHEADER_MIN))
        return std::nullopt;
    const auto h = file.get<U_EMRHEADER>();
    if (h.emr.iType != U_EMR_HEADER || h.dSignature != U_ENHMETA_SIGNATURE ||
        h.emr.nSize < U_SIZE_EMRHEADER_MIN || h.emr.nSize % 4 || !file.has(0, h.emr.nSize))
        return std::nullopt;
    MetafileHeader header;
    header.firstRecord = h.emr.nSize;
    header.objectSlots = h.nHandles;

    // Reference device units per millimetre; a broken device size means a 96 dpi screen.
    double mmX = 96 / 25.4;
    double mmY = 96 / 25.4;
    if (h.szlDevice.cx > 0 && h.szlDevice.cy > 0 && h.szlMillimeters.cx > 0 &&
        h.szlMillimeters.cy > 0) {
        mmX = double(h.szlDevice.cx) / h.szlMillimeters.cx;
        mmY = double(h.szlDevice.cy) / h.szlMillimeters.cy;
    }
    header.unitsPerInch = QSizeF(mmX * 25.4, mmY * 25.4);

    const QRectF frame = Rect(h.rclFrame).normalized();
    if (!frame.isEmpty()) {
        header.frame = QRectF(frame.x() / 100 * mmX, frame.y() / 100 * mmY,
                              frame.width() / 100 * mmX, frame.height() / 100 * mmY);
    } else if (h.rclBounds.right >= h.rclBounds.left && h.rclBounds.bottom >= h.rclBounds.top) {
        // Bounds are in device pixels, both edges included.
        header.frame = QRectF(QPointF(h.rclBounds.left, h.rclBounds.top),
                              QPointF(h.rclBounds.right + 1.0, h.rclBounds.bottom + 1.0));
    }
    if (header.frame.isEmpty() || !file.has(header.firstRecord, kRecordHead))
        return std::nullopt;
    return header;
}

void PlayEmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords) {
    const char* limit = file.data() + file.size();
    for (int n = 0; n < maxRecords && !gdi.exhausted(); ++n) {
        if (!file.has(offset, kRecordHead))
            return;
        // A record too small to hold its own head would never move on.
        const std::uint32_t size = file.u32(offset + 4);
        const std::uint32_t type = file.u32(offset);
        if (size < kRecordHead || size % 4 || !file.has(offset, size))
            return;
        if (type == U_EMR_EOF)
            return;
        const Bytes record = file.sub(offset, size);
        std::uint64_t minimum = MinimumSize(type);
        if ((type == U_EMR_EXTTEXTOUTA || type == U_EMR_EXTTEXTOUTW) &&
            !(record.get<U_EMRTEXT>(offsetof(U_EMREXTTEXTOUTW, emrtext)).fOptions & U_ETO_NO_RECT))
            minimum += sizeof(U_RECTL);
        if (minimum) {
            std::uint32_t checkedSize = 0;
            std::uint32_t checkedType = 0;
            // The last argument says the record is in this machine's byte order (with 0 it
            // would swap the size and type before checking them).
            if (size < minimum ||
                !U_emf_record_sizeok(record.data(), limit, &checkedSize, &checkedType, 1) ||
                !U_emf_record_safe(record.data()) || !PlayRecord(record, type, gdi))
                return;
        }
        offset += size;
    }
}

} // namespace picture::detail
