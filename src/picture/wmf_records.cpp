// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/record_players.h"
#include "picture/uemf_values.h"
#include "platform/cp1252.h"

#include <uwmf.h>

#include <cstdlib>
#include <optional>

namespace picture::detail {

namespace {

// Each record's own fields start this many bytes in, after the size and the function.
constexpr std::uint64_t kRecordHead = U_SIZE_METARECORD; // size in words, then the function

// `at` is the corner and `size` the width and height, both taken as given, so a negative size
// stays negative.
QRectF Box(const U_POINT16& at, const U_POINT16& size) {
    return QRectF(at.x, at.y, size.x, size.y);
}

// Points stored as pairs of 16-bit values.
QPolygonF Points(Bytes record, std::uint64_t offset, std::uint64_t count) {
    // Each point takes 4 bytes, x then y, as signed values. Nothing is checked here, so callers
    // first make sure that count times 4 bytes fit.
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::uint64_t i = 0; i < count; ++i)
        points << QPointF(record.s16(offset + 4 * i), record.s16(offset + 4 * i + 2));
    return points;
}

// Records holding a DIB: where the fixed part ends.
void PlayDib(Gdi& gdi, Bytes record, std::uint64_t dibAt, std::uint16_t usage, QRectF destination,
             QRectF source, std::uint32_t rop) {
    // The DIB view runs from `dibAt` to the end of the record, and `usage` is passed to the
    // decoder unchanged.
    const Dib dib = DecodePackedDib(record.sub(dibAt, record.size() - dibAt), usage);
    gdi.bitmap(destination, dib, source, rop);
}

// Each family of records has a player of its own: it answers std::nullopt for a record of
// another family, else whether the record was whole.
using Played = std::optional<bool>;

// Each case checks the record's fixed size before the libUEMF reader runs, so a record shorter
// than that is refused before its fields are read and nothing in gdi changes.
Played PlayState(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    auto fits = [&](std::uint64_t minimum) { return r.size() >= minimum; };
    U_COLORREF color{};
    U_RECT16 rect{};
    U_POINT16 a{};
    std::uint16_t mode = 0;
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
    // SaveDC carries no fields, so nothing needs checking beyond the head that the record walk has
    // already checked.
    case U_WMR_SAVEDC:
        gdi.save();
        return true;
    case U_WMR_RESTOREDC: {
        // `which` is signed and goes to restore unchanged.
        std::int16_t which = 0;
        if (!fits(U_SIZE_WMRRESTOREDC) || !U_WMRRESTOREDC_get(p, &which))
            return false;
        gdi.restore(which);
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Window and viewport origin, extent and scaling. As in PlayState, false means the record is
// shorter than its fixed size or the reader refused it.
Played PlayMapping(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    auto fits = [&](std::uint64_t minimum) { return r.size() >= minimum; };
    U_POINT16 a{};
    U_POINT16 b{};
    std::uint16_t mode = 0;
    switch (type) {
    case U_WMR_SETMAPMODE:
        if (!fits(U_SIZE_WMRSETMAPMODE) || !U_WMRSETMAPMODE_get(p, &mode))
            return false;
        gdi.setMapMode(mode);
        return true;
    case U_WMR_SETWINDOWORG:
        if (!fits(U_SIZE_WMRSETWINDOWORG) || !U_WMRSETWINDOWORG_get(p, &a))
            return false;
        gdi.setWindowOrg(Point(a));
        return true;
    case U_WMR_SETWINDOWEXT:
        if (!fits(U_SIZE_WMRSETWINDOWEXT) || !U_WMRSETWINDOWEXT_get(p, &a))
            return false;
        // The extent goes in the order the reader fills it, x as width and y as height, with no
        // check for zero.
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
        // The arguments go as x numerator, x denominator, y numerator, y denominator, the same as
        // for the window.
        gdi.scaleViewportExt(b.x, a.x, b.y, a.y);
        return true;
    default:
        return std::nullopt;
    }
}

// A u16 polygon count follows the head, then one u16 point count per polygon, then all the points
// in order. Example: counts 3 and 4 take 4 bytes, then come 12 bytes of points for the first
// polygon and 16 for the second. If any polygon runs past the record, nothing is drawn and the
// answer is false.
bool PlayPolyPolygon(Bytes r, Gdi& gdi) {
    const char* p = r.data();
    std::uint16_t polys = 0;
    const std::uint16_t* counts = nullptr;
    const char* data = nullptr;
    if (r.size() < U_SIZE_WMRPOLYPOLYGON)
        return false;
    // The reader points past the counts without looking at them: check them first.
    const std::uint64_t countsAt = kRecordHead + 2;
    if (!r.has(countsAt, r.u16(kRecordHead), 2))
        return false;
    if (!U_WMRPOLYPOLYGON_get(p, &polys, &counts, &data))
        return false;
    // `at` walks the point data, moving on 4 bytes for each point of each polygon in turn.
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

// The type chooses one of three readers, which all share the same minimum size check. The two
// points and the rectangle go to gdi.arc with the matching ArcKind.
bool PlayArc(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    U_POINT16 a{};
    U_POINT16 b{};
    U_RECT16 rect{};
    if (r.size() < U_SIZE_WMRARC)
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

Played PlayShape(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    auto fits = [&](std::uint64_t minimum) { return r.size() >= minimum; };
    U_POINT16 a{};
    U_RECT16 rect{};
    U_COLORREF color{};
    const char* data = nullptr;
    switch (type) {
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
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD:
        return PlayArc(r, type, gdi);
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
        // The reader fills the height before the width, and the corner size is passed as width
        // then height.
        gdi.roundRect(Rect(rect), QSizeF(w, h));
        return true;
    }
    case U_WMR_SETPIXEL:
        if (!fits(U_SIZE_WMRSETPIXEL) || !U_WMRSETPIXEL_get(p, &color, &a))
            return false;
        gdi.setPixel(Point(a), Color(color));
        return true;
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        std::uint16_t count = 0;
        // Polygon and polyline share one minimum size and one layout: a count, then that many
        // 4-byte points, which are checked against the record before Points reads them.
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
    case U_WMR_POLYPOLYGON:
        return PlayPolyPolygon(r, gdi);
    default:
        return std::nullopt;
    }
}

// Example: a length of 5 is padded to 6, so the record must hold the head, 2 bytes of length, 6 of
// text and 4 of position. A negative length is refused. Only `length` bytes are decoded, not the
// pad.
bool PlayTextOut(Bytes r, Gdi& gdi) {
    // The reader takes the length on trust and reads the position after the string.
    if (r.size() < U_SIZE_WMRTEXTOUT)
        return false;
    const std::int16_t length = r.s16(kRecordHead);
    const std::uint64_t padded = (std::uint64_t(std::max<int>(length, 0)) + 1) / 2 * 2;
    if (length < 0 || !r.has(kRecordHead + 2 + padded, 4))
        return false;
    U_POINT16 a{};
    std::int16_t n = 0;
    const char* data = nullptr;
    if (!U_WMRTEXTOUT_get(r.data(), &a, &n, &data))
        return false;
    // Plain TextOut has no advances, no options and no clip rectangle.
    gdi.text(Point(a), platform::FromCp1252(std::string_view(data, std::size_t(length))), {}, 0,
             std::nullopt);
    return true;
}

// The length sits 4 bytes past the head and the options 6 bytes past it. With opaque or clipped
// set, an 8-byte rectangle comes before the text.
bool PlayExtTextOut(Bytes r, Gdi& gdi) {
    if (r.size() < U_SIZE_WMREXTTEXTOUT)
        return false;
    const std::int16_t length = r.s16(kRecordHead + 4);
    const std::uint16_t options = r.u16(kRecordHead + 6);
    const bool hasRect = options & (U_ETO_OPAQUE | U_ETO_CLIPPED);
    const std::uint64_t textAt = U_SIZE_WMREXTTEXTOUT + (hasRect ? 8 : 0);
    if (length < 0 || !r.has(textAt, std::uint64_t(length)))
        return false;
    U_POINT16 a{};
    U_RECT16 rect{};
    std::int16_t n = 0;
    std::uint16_t opts = 0;
    const char* data = nullptr;
    const std::int16_t* dx = nullptr;
    if (!U_WMREXTTEXTOUT_get(r.data(), &a, &n, &opts, &data, &dx, &rect))
        return false;
    // Advances follow the string, padded to a whole word, when the record has room.
    std::vector<double> advances;
    // Example: a length of 3 is padded to 4, so the advances start 4 bytes after the text and need
    // 6 bytes. Without that room the text is drawn with no advances rather than refused.
    const std::uint64_t dxAt = textAt + (std::uint64_t(length) + 1) / 2 * 2;
    if (length > 0 && r.has(dxAt, std::uint64_t(length), 2)) {
        advances.reserve(std::size_t(length));
        for (int i = 0; i < length; ++i)
            advances.push_back(r.s16(dxAt + 2 * std::uint64_t(i)));
    }
    const QString text = platform::FromCp1252(std::string_view(data, std::size_t(length)));
    // The options read from the record go to gdi, and the rectangle goes only when one of the two
    // flags put it in the record.
    gdi.text(Point(a), text, advances, options,
             hasRect ? std::optional<QRectF>(Rect(rect)) : std::nullopt);
    return true;
}

// Both text records have players of their own that check the lengths before calling libUEMF.
Played PlayText(Bytes r, std::uint8_t type, Gdi& gdi) {
    switch (type) {
    case U_WMR_TEXTOUT:
        return PlayTextOut(r, gdi);
    case U_WMR_EXTTEXTOUT:
        return PlayExtTextOut(r, gdi);
    default:
        return std::nullopt;
    }
}

// In every case here, `a` is the destination corner and `b` is its size.
Played PlayBitmap(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    auto fits = [&](std::uint64_t minimum) { return r.size() >= minimum; };
    U_POINT16 a{};
    U_POINT16 b{};
    U_POINT16 c{};
    U_POINT16 d{};
    std::uint32_t rop = 0;
    std::uint16_t usage = 0;
    const char* data = nullptr;
    switch (type) {
    case U_WMR_PATBLT:
        if (!fits(U_SIZE_WMRPATBLT) || !U_WMRPATBLT_get(p, &a, &b, &rop))
            return false;
        gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_STRETCHDIB:
        if (!fits(U_SIZE_WMRSTRETCHDIB) ||
            !U_WMRSTRETCHDIB_get(p, &a, &b, &c, &d, &usage, &rop, &data))
            return false;
        PlayDib(gdi, r, std::uint64_t(data - p), usage, Box(a, b), Box(c, d), rop);
        return true;
    case U_WMR_DIBSTRETCHBLT:
        if (!fits(U_SIZE_WMRDIBSTRETCHBLT_PX) ||
            !U_WMRDIBSTRETCHBLT_get(p, &a, &b, &c, &d, &rop, &data))
            return false;
        // Without bitmap data, the record is played as a pattern blit over the destination.
        if (data)
            PlayDib(gdi, r, std::uint64_t(data - p), U_DIB_RGB_COLORS, Box(a, b), Box(c, d), rop);
        else
            gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_DIBBITBLT:
        if (!fits(U_SIZE_WMRDIBBITBLT_PX) || !U_WMRDIBBITBLT_get(p, &a, &b, &c, &rop, &data))
            return false;
        // The source takes the destination's size, so nothing is stretched. Without bitmap data
        // this record too becomes a pattern blit.
        if (data)
            PlayDib(gdi, r, std::uint64_t(data - p), U_DIB_RGB_COLORS, Box(a, b), Box(c, b), rop);
        else
            gdi.patBlt(Box(a, b), rop);
        return true;
    case U_WMR_SETDIBTODEV: {
        std::uint16_t scans = 0;
        std::uint16_t first = 0;
        if (!fits(U_SIZE_WMRSETDIBTODEV) ||
            !U_WMRSETDIBTODEV_get(p, &a, &b, &c, &usage, &scans, &first, &data))
            return false;
        // This record is always copied with SRCCOPY, and its source shares the destination's size.
        PlayDib(gdi, r, std::uint64_t(data - p), usage, Box(a, b), Box(c, b), U_SRCCOPY);
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Families are tried in order, and the first one that claims the type answers. A false answer,
// meaning a broken record, ends PlayWmf's walk, while types that no family claims count as whole
// so playback goes on.
bool PlayWmfRecord(Bytes r, std::uint8_t type, Gdi& gdi) {
    for (auto family : {PlayState, PlayMapping, PlayWmfObject, PlayShape, PlayText, PlayBitmap}) {
        if (auto played = family(r, type, gdi))
            return *played;
    }
    return true; // escapes, palettes, regions and old bitmaps are not drawn
}

} // namespace picture::detail
