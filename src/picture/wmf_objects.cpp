// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/record_players.h"
#include "picture/uemf_values.h"
#include "platform/cp1252.h"

#include <uwmf.h>

#include <cstdlib>
#include <string>

namespace picture::detail {

namespace {

// The width is the first value of Widthw read as signed and made positive: a stored 0xFFFD gives
// -3, then 3. Style and color are taken as they stand.
LogPen ReadPen(const U_PEN& pen) {
    LogPen def;
    def.style = pen.Style;
    def.width = std::abs(int(std::int16_t(pen.Widthw[0])));
    def.color = Color(pen.Color);
    return def;
}

// Reads an 8-byte layout from the start of `logBrush`: style as u16 at 0, color at 2, hatch as u16
// at 6. The hatch is kept whatever the style.
LogBrush ReadBrush(Bytes logBrush) {
    LogBrush def;
    const std::uint16_t style = logBrush.u16(0);
    U_COLORREF color = logBrush.get<U_COLORREF>(2);
    def.color = Color(color);
    def.hatch = logBrush.u16(6);
    // Solid leaves the kind LogBrush starts with, and every style other than solid, null and
    // hatched becomes Pattern.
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

// The fixed fields come from a U_FONT copied from offset 0. The face name is then read byte by
// byte, never past U_LF_FACESIZE or the end of `font`, and it stops at the first zero byte.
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

} // namespace

// Answers nullopt for a type outside the object family, so PlayWmfRecord tries the next family. It
// answers false when the record is shorter than its fixed size or the libUEMF reader refuses it,
// and true once the object is selected, deleted or added.
std::optional<bool> PlayWmfObject(Bytes r, std::uint8_t type, Gdi& gdi) {
    const char* p = r.data();
    const std::uint64_t size = r.size();
    auto fits = [&](std::uint64_t minimum) { return size >= minimum; };
    std::uint16_t mode = 0;
    const char* data = nullptr;
    switch (type) {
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
        // The font view runs from the reader's pointer to the end of the record, so ReadFont sees
        // the face name however long the record is.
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
        // Without bitmap data the brush is still added, as a black pattern brush with no image.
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
        // Palettes and regions are not drawn, yet like the other create records here they still go
        // through addObject.
        gdi.addObject(OtherObject{});
        return true;
    default:
        return std::nullopt;
    }
}

} // namespace picture::detail
