// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

using platform::DecodeUtf8;

TEST(Utf8, DecodesTheFirstCodePointAndRefusesWhatIsNotShortestWholeUtf8) {
    struct Case {
        std::string text;
        char32_t code;
        int length;
    };
    // Each case gives the first code point and its length in bytes. Empty input and any malformed
    // start give 0 with length 0.
    const Case cases[] = {
        {"A;", U'A', 1},
        {"\xC3\xB2x", U'\u00F2', 2},    // ò
        {"\xE2\x82\xAC", U'\u20AC', 3}, // €
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"", 0, 0},
        {"\x80", 0, 0},             // a continuation byte first
        {"\xC3", 0, 0},             // cut short
        {"\xC3(", 0, 0},            // not a continuation
        {"\xC0\xAF", 0, 0},         // overlong '/'
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
    };
    for (const Case& c : cases) {
        const auto [code, length] = DecodeUtf8(c.text);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
    // Encoding the decoded code points again, in order, must rebuild the valid inputs without the
    // ';' and 'x' that followed them.
    std::string round;
    for (const Case& c : cases)
        if (c.length)
            platform::AppendUtf8(round, c.code);
    EXPECT_EQ(round, "A\xC3\xB2\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Counts code points, not bytes: É takes two bytes but counts once.
    EXPECT_EQ(platform::CodePointCount("CASSETTA"), 8);
    EXPECT_EQ(platform::CodePointCount("PERCHÉ"), 6);
}
