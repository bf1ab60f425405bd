// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/bytes.h"
#include "picture/gdi.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace picture::detail {

// What a metafile's header says about where and how big the picture is.
struct MetafileHeader {
    std::uint64_t firstRecord = 0; // offset of the first record
    QRectF frame;                  // the picture, in reference device units
    QSizeF unitsPerInch;           // reference device units per inch
    int objectSlots = 0;
};

// A WMF, placeable or plain. A plain one without a window extent before its first drawing
// record gets the default frame of 1024 x 768 units at 96 per inch.
std::optional<MetafileHeader> ReadWmfHeader(Bytes file);

// An EMF: its frame, or its bounds when the frame is empty.
std::optional<MetafileHeader> ReadEmfHeader(Bytes file);

// Play the records from `offset` on, until the end record, a broken record, `maxRecords`
// records or the paint budget of `gdi`.
void PlayWmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords);
void PlayEmf(Bytes file, std::uint64_t offset, Gdi& gdi, int maxRecords);

} // namespace picture::detail
