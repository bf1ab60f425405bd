// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/players.h"
#include "picture/record_players.h"
#include "picture/uemf_values.h"

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include <cmath>
#include <cstddef>

namespace picture::detail {

namespace {

// The size of the type-and-size head that every record starts with; it is the least any record can
// be, and the walk refuses anything smaller.
constexpr std::uint64_t kRecordHead = sizeof(U_EMR);

// The smallest size of the records played, so that no field is read past a record's end.
std::uint64_t MinimumSize(std::uint32_t type) {
    // A type that maps to 0 here is stepped over unchecked and never reaches PlayEmfRecord, so a
    // type newly played there needs a case here as well.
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
        // Records without parameters need nothing past the head.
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

} // namespace

// Accepts the file only when it opens with a header record carrying the EMF signature, whose size
// is at least the minimum, a multiple of four and inside the file; the first record then starts
// right after the header, at offset nSize.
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
        // Example: a device 1920 pixels wide and 508 mm wide gives about 3.78 units per mm, which
        // times 25.4 is 96 units per inch.
        mmX = double(h.szlDevice.cx) / h.szlMillimeters.cx;
        mmY = double(h.szlDevice.cy) / h.szlMillimeters.cy;
    }
    header.unitsPerInch = QSizeF(mmX * 25.4, mmY * 25.4);

    // rclFrame is in hundredths of a millimetre, so dividing by 100 gives millimetres, and mmX
    // turns those into reference device units; e.g. a width of 21000 at 96/25.4 units per mm is
    // 210 mm, about 793.7 units. Normalising lets a frame with swapped corners still count.
    const QRectF frame = Rect(h.rclFrame).normalized();
    if (!frame.isEmpty()) {
        header.frame = QRectF(frame.x() / 100 * mmX, frame.y() / 100 * mmY,
                              frame.width() / 100 * mmX, frame.height() / 100 * mmY);
    } else if (h.rclBounds.right >= h.rclBounds.left && h.rclBounds.bottom >= h.rclBounds.top) {
        // Bounds are in device pixels, both edges included.
        header.frame = QRectF(QPointF(h.rclBounds.left, h.rclBounds.top),
                              QPointF(h.rclBounds.right + 1.0, h.rclBounds.bottom + 1.0));
    }
    // A header whose frame is still empty, or that leaves no room for one record head after it, is
    // refused.
    if (header.frame.isEmpty() || !file.has(header.firstRecord, kRecordHead))
        return std::nullopt;
    return header;
}

// Walks the records from `offset`, each one at the previous offset plus its size. It stops at EOF,
// at the end of the data, after maxRecords records, when the budget is used up, or at the first
// record that fails a check or whose player answers false; in every case it just returns, so
// whatever was drawn stays drawn.
void PlayEmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords) {
    // One past the file's last byte, passed to libUEMF as the end it may not read beyond.
    const char* limit = file.data() + file.size();
    for (int n = 0; n < maxRecords && !gdi.exhausted(); ++n) {
        if (!file.has(offset, kRecordHead))
            return;
        // A record too small to hold its own head would never move on.
        const std::uint32_t size = file.u32(offset + 4);
        const std::uint32_t type = file.u32(offset);
        if (size < kRecordHead || size % 4 || !file.has(offset, size))
            return;
        // EOF ends the play even when bytes follow it.
        if (type == U_EMR_EOF)
            return;
        const Bytes record = file.sub(offset, size);
        std::uint64_t minimum = MinimumSize(type);
        // A text record holds a rectangle before its advances' offset unless ETO_NO_RECT is set,
        // so its minimum grows by that rectangle's size.
        if ((type == U_EMR_EXTTEXTOUTA || type == U_EMR_EXTTEXTOUTW) &&
            !(record.get<U_EMRTEXT>(offsetof(U_EMREXTTEXTOUTW, emrtext)).fOptions & U_ETO_NO_RECT))
            minimum += sizeof(U_RECTL);
        // A minimum of zero marks a type that is not played: it is stepped over with no further
        // check.
        if (minimum) {
            // Two libUEMF checks run first: the record's size against the end of the file, then
            // its own check of the record's fields. Only a record that passes both reaches
            // PlayEmfRecord, and that call's false also ends the play.
            std::uint32_t checkedSize = 0;
            std::uint32_t checkedType = 0;
            // The last argument says the record is in this machine's byte order (with 0 it
            // would swap the size and type before checking them).
            if (size < minimum ||
                !U_emf_record_sizeok(record.data(), limit, &checkedSize, &checkedType, 1) ||
                !U_emf_record_safe(record.data()) || !PlayEmfRecord(record, type, gdi))
                return;
        }
        // The header size and every record size are multiples of four, so each record starts at a
        // multiple of four from the file's start.
        offset += size;
    }
}

} // namespace picture::detail
