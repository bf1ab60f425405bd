// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/players.h"
#include "picture/uemf_values.h"
#include "platform/cp1252.h"

#include <uwmf.h>

#include <array>
#include <cstdlib>

namespace picture::detail {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t kRecordHead = U_SIZE_METARECORD; // size in words, then the function

QRectF Box(const U_POINT16& at, const U_POINT16& size) {
    return QRectF(at.x, at.y, size.x, size.y);
}

// Points stored as pairs of 16-bit values.
QPolygonF Points(Bytes record, std::uint64_t offset, std::uint64_t count) {
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::uint64_t i = 0; i < count; ++i)
        points << QPointF(record.s16(offset + 4 * i), record.s16(offset + 4 * i + 2));
    return points;
}

bool DrawsSomething(std::uint8_t type) {
    switch (type) {
    case U_WMR_LINETO:
    case U_WMR_ARC:
    case U_WMR_ELLIPSE:
    case U_WMR_FLOODFILL:
    case U_WMR_PIE:
    case U_WMR_RECTANGLE:
    case U_WMR_ROUNDRECT:
    case U_WMR_PATBLT:
    case U_WMR_SETPIXEL:
    case U_WMR_TEXTOUT:
    case U_WMR_BITBLT:
    case U_WMR_STRETCHBLT:
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE:
    case U_WMR_FILLREGION:
    case U_WMR_FRAMEREGION:
    case U_WMR_INVERTREGION:
    case U_WMR_PAINTREGION:
    case U_WMR_CHORD:
    case U_WMR_EXTTEXTOUT:
    case U_WMR_SETDIBTODEV:
    case U_WMR_POLYPOLYGON:
    case U_WMR_DIBBITBLT:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_STRETCHDIB:
    case U_WMR_EXTFLOODFILL:
        return true;
    default:
        return false;
    }
}

// Calls `visit(record, type)` for each whole record from `offset` until the end record, the
// first broken one or `visit` answering false.
template <class Visit>
void ForEachRecord(Bytes file, std::uint64_t offset, int maxRecords, Visit visit) {
    for (int n = 0; n < maxRecords; ++n) {
        if (!file.has(offset, kRecordHead))
            return;
        // The size is in 16-bit words; one too small to hold its own head would never move on.
        const std::uint64_t size = 2 * std::uint64_t(file.u32(offset));
        if (size < kRecordHead || !file.has(offset, size))
            return;
        const Bytes record = file.sub(offset, size);
        const std::uint8_t type = record.u8(4);
        if (type == U_WMR_EOF)
            return;
        if (!visit(record, type))
            return;
        offset += size;
    }
}

LogPen ReadPen(const U_PEN& pen) {
    LogPen def;
    def.style = pen.Style;
    def.width = std::abs(int(std::int16_t(pen.Widthw[0])));
    def.color = Color(pen.Color);
    return def;
}

LogBrush ReadBrush(Bytes logBrush) {
    LogBrush def;
    const std::uint16_t style = logBrush.u16(0);
    U_COLORREF color = logBrush.get<U_COLORREF>(2);
    def.color = Color(color);
    def.hatch = logBrush.u16(6);
    switch (style) {
    case U_BS_SOLID:
        break;
    case U_BS_NULL:
        def.kind = LogBrush::Kind::Null;
        break;
    case U_BS_HATCHED:
        def.kind = LogBrush::Kind::Hatched;
        break;
    default: // patterns come with records of their own
        def.kind = LogBrush::Kind::Pattern;
        break;
    }
    return def;
}

LogFont ReadFont(Bytes font) {
    const auto f = font.get<U_FONT>(0);
    LogFont def;
    def.height = f.Height;
    def.width = std::abs(int(f.Width));
    def.escapement = f.Escapement;
    def.weight = f.Weight;
    def.italic = f.Italic;
    def.underline = f.Underline;
    def.strikeOut = f.StrikeOut;
    constexpr std::uint64_t kFaceAt = offsetof(U_FONT, FaceName);
    std::string face;
    for (std::uint64_t i = 0; i < U_LF_FACESIZE && font.has(kFaceAt + i, 1); ++i) {
        const char c = char(font.u8(kFaceAt + i));
        if (c == 0)
            break;
        face += c;
    }
    def.face = platform::FromCp1252(face);
    return def;
}

// Records holding a DIB: where the fixed part ends.
void PlayDib(Gdi& gdi, Bytes record, std::uint64_t dibAt, std::uint16_t usage, QRectF destination,
             QRectF source, std::uint32_t rop) {
    const Dib dib = DecodePackedDib(record.sub(dibAt, record.size() - dibAt), usage);
    gdi.bitmap(destination, dib, source, rop);
}

// Plays one record; false when it is broken.
bool PlayRecord(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    const std::uint64_t size = r.size();
    auto fits = [&](std::uint64_t minimum) { return size >= minimum; };
    U_POINT16 a{};
    U_POINT16 b{};
    U_POINT16 c{};
    U_POINT16 d{};
    U_RECT16 rect{};
    U_COLORREF color{};
    std::uint16_t mode = 0;
    std::uint32_t rop = 0;
    const char* data = nullptr;

    switch (type) {
    case U_WMR_SETBKCOLOR:
        if (!fits(U_SIZE_WMRSETBKCOLOR) || !U_WMRSETBKCOLOR_get(p, &color))
            return false;
        gdi.setBkColor(Color(color));
        return true;
    case U_WMR_SETTEXTCOLOR:
        if (!fits(U_SIZE_WMRSETTEXTCOLOR) || !U_WMRSETTEXTCOLOR_get(p, &color))
            return false;
        gdi.setTextColor(Color(color));
        return true;
    case U_WMR_SETBKMODE:
        if (!fits(U_SIZE_WMRSETBKMODE) || !U_WMRSETBKMODE_get(p, &mode))
            return false;
        gdi.setBkMode(mode);
        return true;
    case U_WMR_SETMAPMODE:
        if (!fits(U_SIZE_WMRSETMAPMODE) || !U_WMRSETMAPMODE_get(p, &mode))
            return false;
        gdi.setMapMode(mode);
        return true;
    case U_WMR_SETROP2:
        if (!fits(U_SIZE_WMRSETROP2) || !U_WMRSETROP2_get(p, &mode))
            return false;
        gdi.setRop2(mode);
        return true;
    case U_WMR_SETPOLYFILLMODE:
        if (!fits(U_SIZE_WMRSETPOLYFILLMODE) || !U_WMRSETPOLYFILLMODE_get(p, &mode))
            return false;
        gdi.setPolyFillMode(mode);
        return true;
    case U_WMR_SETSTRETCHBLTMODE:
        if (!fits(U_SIZE_WMRSETSTRETCHBLTMODE) || !U_WMRSETSTRETCHBLTMODE_get(p, &mode))
            return false;
        gdi.setStretchMode(mode);
        return true;
    case U_WMR_SETTEXTALIGN:
        if (!fits(U_SIZE_WMRSETTEXTALIGN) || !U_WMRSETTEXTALIGN_get(p, &mode))
            return false;
        gdi.setTextAlign(mode);
        return true;
    case U_WMR_SETWINDOWORG:
        if (!fits(U_SIZE_WMRSETWINDOWORG) || !U_WMRSETWINDOWORG_get(p, &a))
            return false;
        gdi.setWindowOrg(Point(a));
        return true;
    case U_WMR_SETWINDOWEXT:
        if (!fits(U_SIZE_WMRSETWINDOWEXT) || !U_WMRSETWINDOWEXT_get(p, &a))
            return false;
        gdi.setWindowExt(QSizeF(a.x, a.y));
        return true;
    case U_WMR_SETVIEWPORTORG:
        if (!fits(U_SIZE_WMRSETVIEWPORTORG) || !U_WMRSETVIEWPORTORG_get(p, &a))
            return false;
        gdi.setViewportOrg(Point(a));
        return true;
    case U_WMR_SETVIEWPORTEXT:
        if (!fits(U_SIZE_WMRSETVIEWPORTEXT) || !U_WMRSETVIEWPORTEXT_get(p, &a))
            return false;
        gdi.setViewportExt(QSizeF(a.x, a.y));
        return true;
    case U_WMR_OFFSETWINDOWORG:
        if (!fits(U_SIZE_WMROFFSETWINDOWORG) || !U_WMROFFSETWINDOWORG_get(p, &a))
            return false;
        gdi.offsetWindowOrg(Point(a));
        return true;
    case U_WMR_OFFSETVIEWPORTORG:
        if (!fits(U_SIZE_WMROFFSETVIEWPORTORG) || !U_WMROFFSETVIEWPORTORG_get(p, &a))
            return false;
        gdi.offsetViewportOrg(Point(a));
        return true;
    case U_WMR_SCALEWINDOWEXT:
        if (!fits(U_SIZE_WMRSCALEWINDOWEXT) || !U_WMRSCALEWINDOWEXT_get(p, &a, &b))
            return false;
        gdi.scaleWindowExt(b.x, a.x, b.y, a.y); // a: denominators, b: numerators
        return true;
    case U_WMR_SCALEVIEWPORTEXT:
        if (!fits(U_SIZE_WMRSCALEVIEWPORTEXT) || !U_WMRSCALEVIEWPORTEXT_get(p, &a, &b))
            return false;
        gdi.scaleViewportExt(b.x, a.x, b.y, a.y);
        return true;
    case U_WMR_MOVETO:
        if (!fits(U_SIZE_WMRMOVETO) || !U_WMRMOVETO_get(p, &a))
            return false;
        gdi.moveTo(Point(a));
        return true;
    case U_WMR_LINETO:
        if (!fits(U_SIZE_WMRLINETO) || !U_WMRLINETO_get(p, &a))
            return false;
        gdi.lineTo(Point(a));
        return true;
    case U_WMR_EXCLUDECLIPRECT:
        if (!fits(U_SIZE_WMREXCLUDECLIPRECT) || !U_WMREXCLUDECLIPRECT_get(p, &rect))
            return false;
        gdi.excludeClipRect(Rect(rect));
        return true;
    case U_WMR_INTERSECTCLIPRECT:
        if (!fits(U_SIZE_WMRINTERSECTCLIPRECT) || !U_WMRINTERSECTCLIPRECT_get(p, &rect))
            return false;
        gdi.intersectClipRect(Rect(rect));
        return true;
    case U_WMR_OFFSETCLIPRGN:
        if (!fits(U_SIZE_WMROFFSETCLIPRGN) || !U_WMROFFSETCLIPRGN_get(p, &a))
            return false;
        gdi.offsetClip(Point(a));
        return true;
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD: {
        if (!fits(U_SIZE_WMRARC))
            return false;
        int got = type == U_WMR_ARC   ? U_WMRARC_get(p, &a, &b, &rect)
                  : type == U_WMR_PIE ? U_WMRPIE_get(p, &a, &b, &rect)
                                      : U_WMRCHORD_get(p, &a, &b, &rect);
        if (!got)
            return false;
        gdi.arc(Rect(rect), Point(a), Point(b),
                type == U_WMR_ARC   ? ArcKind::Arc
                : type == U_WMR_PIE ? ArcKind::Pie
                                    : ArcKind::Chord);
        return true;
    }
    case U_WMR_ELLIPSE:
        if (!fits(U_SIZE_WMRELLIPSE) || !U_WMRELLIPSE_get(p, &rect))
            return false;
        gdi.ellipse(Rect(rect));
        return true;
    case U_WMR_RECTANGLE:
        if (!fits(U_SIZE_WMRRECTANGLE) || !U_WMRRECTANGLE_get(p, &rect))
            return false;
        gdi.rectangle(Rect(rect));
        return true;
    case U_WMR_ROUNDRECT: {
        std::int16_t h = 0;
        std::int16_t w = 0;
        if (!fits(U_SIZE_WMRROUNDRECT) || !U_WMRROUNDRECT_get(p, &h, &w, &rect))
            return false;
        gdi.roundRect(Rect(rect), QSizeF(w, h));
        return true;
    }
    case U_WMR_PATBLT:
        if (!fits(U_SIZE_WMRPATBLT) || !U_WMRPATBLT_get(p, &a, &b, &rop))
            return false;
        gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_SETPIXEL:
        if (!fits(U_SIZE_WMRSETPIXEL) || !U_WMRSETPIXEL_get(p, &color, &a))
            return false;
        gdi.setPixel(Point(a), Color(color));
        return true;
    case U_WMR_SAVEDC:
        gdi.save();
        return true;
    case U_WMR_RESTOREDC: {
        std::int16_t which = 0;
        if (!fits(U_SIZE_WMRRESTOREDC) || !U_WMRRESTOREDC_get(p, &which))
            return false;
        gdi.restore(which);
        return true;
    }
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        std::uint16_t count = 0;
        if (!fits(U_SIZE_WMRPOLYGON))
            return false;
        const int got = type == U_WMR_POLYGON ? U_WMRPOLYGON_get(p, &count, &data)
                                              : U_WMRPOLYLINE_get(p, &count, &data);
        const std::uint64_t at = std::uint64_t(data - p);
        if (!got || !r.has(at, count, 4))
            return false;
        const QPolygonF points = Points(r, at, count);
        if (type == U_WMR_POLYGON)
            gdi.polygon(points);
        else
            gdi.polyline(points);
        return true;
    }
    case U_WMR_POLYPOLYGON: {
        std::uint16_t polys = 0;
        const std::uint16_t* counts = nullptr;
        if (!fits(U_SIZE_WMRPOLYPOLYGON))
            return false;
        // The reader points past the counts without looking at them: check them first.
        const std::uint64_t countsAt = kRecordHead + 2;
        if (!r.has(countsAt, r.u16(kRecordHead), 2))
            return false;
        if (!U_WMRPOLYPOLYGON_get(p, &polys, &counts, &data))
            return false;
        std::uint64_t at = std::uint64_t(data - p);
        std::vector<QPolygonF> polygons;
        polygons.reserve(polys);
        for (std::uint16_t i = 0; i < polys; ++i) {
            const std::uint16_t n = r.u16(countsAt + 2 * std::uint64_t(i));
            if (!r.has(at, n, 4))
                return false;
            polygons.push_back(Points(r, at, n));
            at += 4 * std::uint64_t(n);
        }
        gdi.polyPolygon(polygons);
        return true;
    }
    case U_WMR_TEXTOUT: {
        // The reader takes the length on trust and reads the position after the string.
        if (!fits(U_SIZE_WMRTEXTOUT))
            return false;
        const std::int16_t length = r.s16(kRecordHead);
        const std::uint64_t padded = (std::uint64_t(std::max<int>(length, 0)) + 1) / 2 * 2;
        if (length < 0 || !r.has(kRecordHead + 2 + padded, 4))
            return false;
        std::int16_t n = 0;
        if (!U_WMRTEXTOUT_get(p, &a, &n, &data))
            return false;
        gdi.text(Point(a), platform::FromCp1252(std::string_view(data, std::size_t(length))), {}, 0,
                 std::nullopt);
        return true;
    }
    case U_WMR_EXTTEXTOUT: {
        if (!fits(U_SIZE_WMREXTTEXTOUT))
            return false;
        const std::int16_t length = r.s16(kRecordHead + 4);
        const std::uint16_t options = r.u16(kRecordHead + 6);
        const bool hasRect = options & (U_ETO_OPAQUE | U_ETO_CLIPPED);
        const std::uint64_t textAt = U_SIZE_WMREXTTEXTOUT + (hasRect ? 8 : 0);
        if (length < 0 || !r.has(textAt, std::uint64_t(length)))
            return false;
        std::int16_t n = 0;
        std::uint16_t opts = 0;
        const std::int16_t* dx = nullptr;
        if (!U_WMREXTTEXTOUT_get(p, &a, &n, &opts, &data, &dx, &rect))
            return false;
        // Advances follow the string, padded to a whole word, when the record has room.
        std::vector<double> advances;
        const std::uint64_t dxAt = textAt + (std::uint64_t(length) + 1) / 2 * 2;
        if (length > 0 && r.has(dxAt, std::uint64_t(length), 2)) {
            advances.reserve(std::size_t(length));
            for (int i = 0; i < length; ++i)
                advances.push_back(r.s16(dxAt + 2 * std::uint64_t(i)));
        }
        const QString text = platform::FromCp1252(std::string_view(data, std::size_t(length)));
        gdi.text(Point(a), text, advances, options,
                 hasRect ? std::optional<QRectF>(Rect(rect)) : std::nullopt);
        return true;
    }
    case U_WMR_SELECTOBJECT:
        if (!fits(U_SIZE_WMRSELECTOBJECT) || !U_WMRSELECTOBJECT_get(p, &mode))
            return false;
        gdi.selectObject(mode);
        return true;
    case U_WMR_DELETEOBJECT:
        if (!fits(U_SIZE_WMRDELETEOBJECT) || !U_WMRDELETEOBJECT_get(p, &mode))
            return false;
        gdi.deleteObject(mode);
        return true;
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen{};
        if (!fits(U_SIZE_WMRCREATEPENINDIRECT) || !U_WMRCREATEPENINDIRECT_get(p, &pen))
            return false;
        gdi.addObject(ReadPen(pen));
        return true;
    }
    case U_WMR_CREATEBRUSHINDIRECT:
        if (!fits(U_SIZE_WMRCREATEBRUSHINDIRECT) || !U_WMRCREATEBRUSHINDIRECT_get(p, &data))
            return false;
        gdi.addObject(ReadBrush(r.sub(std::uint64_t(data - p), 8)));
        return true;
    case U_WMR_CREATEFONTINDIRECT:
        if (!fits(U_SIZE_WMRCREATEFONTINDIRECT) || !U_WMRCREATEFONTINDIRECT_get(p, &data))
            return false;
        gdi.addObject(ReadFont(r.sub(std::uint64_t(data - p), size - std::uint64_t(data - p))));
        return true;
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        const char* bitmap16 = nullptr;
        std::uint16_t usage = 0;
        if (!fits(U_SIZE_WMRDIBCREATEPATTERNBRUSH) ||
            !U_WMRDIBCREATEPATTERNBRUSH_get(p, &mode, &usage, &bitmap16, &data))
            return false;
        LogBrush brush;
        brush.kind = LogBrush::Kind::Pattern;
        brush.color = Qt::black;
        if (data) {
            const std::uint64_t at = std::uint64_t(data - p);
            brush.pattern = DecodePackedDib(r.sub(at, size - at), usage).image;
        }
        gdi.addObject(brush);
        return true;
    }
    case U_WMR_CREATEPATTERNBRUSH: {
        LogBrush brush; // old device-dependent bitmaps are not read: a black brush stands in
        brush.color = Qt::black;
        gdi.addObject(brush);
        return true;
    }
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEREGION:
        gdi.addObject(OtherObject{});
        return true;
    case U_WMR_STRETCHDIB: {
        std::uint16_t usage = 0;
        if (!fits(U_SIZE_WMRSTRETCHDIB) ||
            !U_WMRSTRETCHDIB_get(p, &a, &b, &c, &d, &usage, &rop, &data))
            return false;
        PlayDib(gdi, r, std::uint64_t(data - p), usage, Box(a, b), Box(c, d), rop);
        return true;
    }
    case U_WMR_DIBSTRETCHBLT:
        if (!fits(U_SIZE_WMRDIBSTRETCHBLT_PX) ||
            !U_WMRDIBSTRETCHBLT_get(p, &a, &b, &c, &d, &rop, &data))
            return false;
        if (data)
            PlayDib(gdi, r, std::uint64_t(data - p), U_DIB_RGB_COLORS, Box(a, b), Box(c, d), rop);
        else
            gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_DIBBITBLT:
        if (!fits(U_SIZE_WMRDIBBITBLT_PX) || !U_WMRDIBBITBLT_get(p, &a, &b, &c, &rop, &data))
            return false;
        if (data)
            PlayDib(gdi, r, std::uint64_t(data - p), U_DIB_RGB_COLORS, Box(a, b), Box(c, b), rop);
        else
            gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_SETDIBTODEV: {
        std::uint16_t usage = 0;
        std::uint16_t scans = 0;
        std::uint16_t first = 0;
        if (!fits(U_SIZE_WMRSETDIBTODEV) ||
            !U_WMRSETDIBTODEV_get(p, &a, &b, &c, &usage, &scans, &first, &data))
            return false;
        PlayDib(gdi, r, std::uint64_t(data - p), usage, Box(a, b), Box(c, b), U_SRCCOPY);
        return true;
    }
    default: // escapes, palettes, regions and old bitmaps are not drawn
        return true;
    }
}

} // namespace

std::optional<MetafileHeader> ReadWmfHeader(Bytes file) {
    // Read by hand: libUEMF's wmfheader_get wants 16 bytes more than a placeable header and an
    // end record take, so it refuses the smallest whole files.
    MetafileHeader header;
    std::uint64_t at = 0;
    const bool placeable = file.u32(0) == kPlaceableKey;
    if (placeable) {
        if (!file.has(0, U_SIZE_WMRPLACEABLE))
            return std::nullopt;
        const QRectF box =
            QRectF(QPointF(file.s16(6), file.s16(8)), QPointF(file.s16(10), file.s16(12)))
                .normalized();
        const double inch = file.u16(14) ? file.u16(14) : 1440;
        header.frame = box;
        header.unitsPerInch = QSizeF(inch, inch);
        at = U_SIZE_WMRPLACEABLE;
    }
    if (!file.has(at, U_SIZE_WMRHEADER))
        return std::nullopt;
    const std::uint16_t kind = file.u16(at);
    const std::uint16_t words = file.u16(at + 2);
    const std::uint16_t version = file.u16(at + 4);
    if ((kind != 1 && kind != 2) || words != U_SIZE_WMRHEADER / 2 ||
        (version != 0x0100 && version != 0x0300))
        return std::nullopt;
    header.objectSlots = file.u16(at + 10);
    header.firstRecord = at + U_SIZE_WMRHEADER;
    if (!file.has(header.firstRecord, kRecordHead))
        return std::nullopt;

    if (!placeable) {
        std::optional<QPointF> origin;
        std::optional<QSizeF> extent;
        ForEachRecord(file, header.firstRecord, 4096, [&](Bytes r, std::uint8_t type) {
            if (type == U_WMR_SETWINDOWORG && r.size() >= U_SIZE_WMRSETWINDOWORG)
                origin = QPointF(r.s16(8), r.s16(6));
            else if (type == U_WMR_SETWINDOWEXT && r.size() >= U_SIZE_WMRSETWINDOWEXT &&
                     r.s16(6) != 0 && r.s16(8) != 0)
                extent = QSizeF(r.s16(8), r.s16(6));
            return !DrawsSomething(type);
        });
        if (extent) {
            header.frame = QRectF(origin.value_or(QPointF()), *extent).normalized();
            header.unitsPerInch = QSizeF(1440, 1440);
        } else {
            header.frame = QRectF(0, 0, 1024, 768);
            header.unitsPerInch = QSizeF(96, 96);
        }
    }
    if (header.frame.isEmpty())
        return std::nullopt;
    return header;
}

void PlayWmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords) {
    ForEachRecord(file, offset, maxRecords, [&](Bytes record, std::uint8_t type) {
        return !gdi.exhausted() && PlayRecord(record, type, gdi);
    });
}

} // namespace picture::detail
