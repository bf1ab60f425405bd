// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/bytes.h"

#include <QImage>

namespace picture::detail {

// The largest bitmap decoded, in pixels on either side.
inline constexpr int kMaxDibSide = 4096;

// A decoded device-independent bitmap, always top row first.
struct Dib {
    QImage image;          // null when the bitmap could not be decoded
    bool bottomUp = false; // as stored: source rectangles of such bitmaps count rows from below
};

// Decodes a device-independent bitmap whose BITMAPINFO (header, masks, colour table) is `info`
// and whose pixels are `bits`. Reads BITMAPCOREHEADER and BITMAPINFOHEADER up to V5; BI_RGB at
// 1, 4, 8, 16, 24 and 32 bits, BI_BITFIELDS at 16 and 32, and embedded JPEG or PNG. 32-bit
// pixels keep their alpha unless it is 0 everywhere. Gives a null image for run-length
// compression, for colour tables of palette indices (`usage` other than DIB_RGB_COLORS), for a
// bitmap larger than kMaxDibSide or than `bits` holds, and for any broken header.
Dib DecodeDib(Bytes info, Bytes bits, unsigned usage);

// The same for a packed bitmap, header and colour table followed by the pixels, as WMF records
// and EMF pattern brushes without an offset hold it.
Dib DecodePackedDib(Bytes dib, unsigned usage);

} // namespace picture::detail
