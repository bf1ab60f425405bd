// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8.h"

#include <algorithm>
#include <array>

namespace platform {

std::pair<char32_t, int> DecodeUtf8(std::string_view text) {
    if (text.empty())
        return {0, 0};
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80)
        return {b0, 1};
    // The lead byte sets the length: from 0xC0 two bytes, from 0xE0 three, from 0xF0 four;
    // 0x80–0xBF cannot lead, nor can anything above 0xF4.
    const int length = b0 >= 0xf0 ? 4 : b0 >= 0xe0 ? 3 : b0 >= 0xc0 ? 2 : 0;
    if (length == 0 || b0 > 0xf4 || text.size() < std::size_t(length))
        return {0, 0};
    // The lead's payload bits: 0x7f >> 2 keeps five, >> 3 four, >> 4 three.
    char32_t c = b0 & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[std::size_t(i)]);
        if ((b & 0xc0) != 0x80)
            return {0, 0};
        c = (c << 6) | (b & 0x3f);
    }
    static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms fall below their length's least value: 0xC0 0x80 decodes to 0, under 0x80.
    if (c < kLeast[std::size_t(length)] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return {0, 0};
    return {c, length};
}

int CodePointCount(std::string_view utf8) {
    // One per byte that is not a continuation byte (10xxxxxx).
    return int(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

} // namespace platform
