// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"

#include <QList>

#include <array>

namespace platform {

namespace {

// Bytes 0x80..0x9F; the rest of the range is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII and 0xA0 to 0xFF map to the byte of the same value. Anything else is looked up in kHigh,
// giving 0x80 plus its index, or -1 when it has no byte.
int ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

QString FromCp1252(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (unsigned char b : bytes)
        text += QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    return text;
}

std::string ToCp1252(QStringView text, char replacement, bool* lossless) {
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    bool all = true;
    // toUcs4 joins surrogate pairs, so a character outside the BMP yields one replacement byte,
    // not two.
    for (char32_t c : text.toUcs4()) {
        const int b = ByteOf(c);
        all = all && b >= 0;
        bytes += b >= 0 ? char(b) : replacement;
    }
    if (lossless)
        *lossless = all;
    return bytes;
}

bool InCp1252(char32_t c) {
    return ByteOf(c) >= 0;
}

} // namespace platform
