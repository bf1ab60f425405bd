// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/players.h"
#include "picture/record_players.h"

#include <uwmf.h>

namespace picture::detail {

namespace {

// A file whose first 32-bit value equals this key has a placeable header before the standard
// header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t kRecordHead = U_SIZE_METARECORD; // size in words, then the function

// These are the record types that put something on the page. ReadWmfHeader stops looking for a
// window origin and extent at the first of them.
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
    // `maxRecords` bounds the walk even when no end record ever comes.
    for (int n = 0; n < maxRecords; ++n) {
        if (!file.has(offset, kRecordHead))
            return;
        // The size is in 16-bit words; one too small to hold its own head would never move on.
        const std::uint64_t size = 2 * std::uint64_t(file.u32(offset));
        // Example: a size field of 10 words gives 20 bytes, and the next record is read 20 bytes
        // on. A record that claims more bytes than the file holds ends the walk.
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

} // namespace

// Returns nothing when the placeable or standard header is cut short, or when the standard
// header's kind, word count or version is not one of the accepted values. It also returns nothing
// when no record head follows the header, or when the frame comes out empty.
std::optional<MetafileHeader> ReadWmfHeader(Bytes file) {
    // Read by hand: libUEMF's wmfheader_get wants 16 bytes more than a placeable header and an
    // end record take, so it refuses the smallest whole files.
    MetafileHeader header;
    std::uint64_t at = 0;
    const bool placeable = file.u32(0) == kPlaceableKey;
    if (placeable) {
        if (!file.has(0, U_SIZE_WMRPLACEABLE))
            return std::nullopt;
        // The corners are signed 16-bit values, and normalized() turns a frame given with swapped
        // corners, such as left 100 and right 0, into a positive width of 100.
        const QRectF box =
            QRectF(QPointF(file.s16(6), file.s16(8)), QPointF(file.s16(10), file.s16(12)))
                .normalized();
        // A stored zero for units per inch is read as 1440.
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

    // Without a placeable header, the frame comes from the last origin and the last usable extent
    // set before the first drawing record, within 4096 records. In both, the record's second value
    // becomes x and its first value becomes y.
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
        // With no usable extent the frame falls back to a fixed 1024 by 768 at 96 units per inch.
        // A missing origin alone counts as 0,0.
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

// Playback stops at a record that PlayWmfRecord finds broken, or once gdi reports itself
// exhausted, which is checked before each record.
void PlayWmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords) {
    ForEachRecord(file, offset, maxRecords, [&](Bytes record, std::uint8_t type) {
        return !gdi.exhausted() && PlayWmfRecord(record, type, gdi);
    });
}

} // namespace picture::detail
