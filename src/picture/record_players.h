// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/bytes.h"
#include "picture/gdi.h"

#include <cstdint>
#include <optional>

namespace picture::detail {

// Play one record; false when it is broken. An EMF record is known to be as long as the fixed
// part of its type.
bool PlayWmfRecord(Bytes record, std::uint8_t type, Gdi& gdi);
bool PlayEmfRecord(Bytes record, std::uint32_t type, Gdi& gdi);

// The records that make, select and delete objects; std::nullopt for any other record.
std::optional<bool> PlayWmfObject(Bytes record, std::uint8_t type, Gdi& gdi);
std::optional<bool> PlayEmfObject(Bytes record, std::uint32_t type, Gdi& gdi);

// A DIB held by offset and size in an EMF record; a null image when it does not fit.
Dib RecordDib(Bytes r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
              std::uint32_t cbBits, std::uint32_t usage);

} // namespace picture::detail
