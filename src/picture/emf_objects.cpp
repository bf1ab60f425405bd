// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/record_players.h"
#include "picture/uemf_values.h"

#include <uemf.h>

#include <cmath>
#include <cstddef>

namespace picture::detail {

namespace {

// The record's type-and-size head. A record's first parameter follows it.
constexpr std::uint64_t kRecordHead = sizeof(U_EMR);

// Only the x of the width is used. Its absolute value is taken, so a negative width counts the
// same.
LogPen ReadLogPen(const U_LOGPEN& pen) {
    LogPen def;
    def.style = pen.lopnStyle;
    def.width = std::abs(double(pen.lopnWidth.x));
    def.color = Color(pen.lopnColor);
    return def;
}

// Styles other than null and hatched keep LogBrush's default kind.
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
    // The face name ends at its first zero or at U_LF_FACESIZE UTF-16 units, whichever comes
    // first.
    while (length < U_LF_FACESIZE && f.lfFaceName[length])
        ++length;
    def.face = QString::fromUtf16(reinterpret_cast<const char16_t*>(f.lfFaceName), length);
    return def;
}

} // namespace

// Handles records that create, select or delete GDI objects and returns true for them. Any other
// type gives nothing, so the caller can try other record players.
std::optional<bool> PlayEmfObject(Bytes r, std::uint32_t type, Gdi& gdi) {
    // For select and delete, this u32 is the object index. Other records read their own struct
    // instead.
    const std::uint32_t value = r.u32(kRecordHead);
    switch (type) {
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
        // User dashes are read only when there are at most 64 and all of them lie inside the
        // record. Otherwise the pen has no dash list.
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
        // Both record types are read with the same struct layout. A bitmap that fails to decode
        // leaves the pattern as a null image.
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
    default:
        return std::nullopt;
    }
}

} // namespace picture::detail
