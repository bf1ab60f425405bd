// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Adds the UTF-8 bytes of one code point to `out`.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The first code point of UTF-8 text and its length in bytes; {0, 0} for text that does not
// start with a whole, shortest-form code point.
std::pair<char32_t, int> DecodeUtf8(std::string_view text);
// The code points of valid UTF-8 text.
int CodePointCount(std::string_view utf8);

} // namespace platform
