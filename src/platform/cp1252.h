// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Files on disk are 8-bit Windows-1252; in memory text is Unicode.

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined map to the
// control characters of the same value, so a round trip keeps every byte.
QString FromCp1252(std::string_view bytes);

// Characters that Windows-1252 cannot hold become `replacement`; `lossless` tells whether
// there were none.
std::string ToCp1252(QStringView text, char replacement = '?', bool* lossless = nullptr);

// Whether one Unicode code point has a Windows-1252 byte.
bool InCp1252(char32_t c);

} // namespace platform
