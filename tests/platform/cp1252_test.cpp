// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using platform::FromCp1252;
using platform::ToCp1252;

// Builds every byte value from 0 to 255 in order, so one string covers the whole table, control
// range included.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = FromCp1252(all);
    // One character comes back for each byte, so none is dropped or merged on the way in.
    ASSERT_EQ(text.size(), 256);
    // Starts false, so only the call can make the check pass.
    bool lossless = false;
    EXPECT_EQ(ToCp1252(text, '?', &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1252, MapsTheCharactersItalianTextUses) {
    EXPECT_EQ(FromCp1252("citt\xE0 perch\xE9 \x80 \x93x\x94"),
              QString::fromUtf8("città perché € “x”"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("È così… ‘sì’")), "\xC8 cos\xEC\x85 \x91s\xEC\x92");
}

TEST(Cp1252, CharactersOutsideItBecomeTheReplacement) {
    // Starts true, so only the call can make the check fail.
    bool lossless = true;
    EXPECT_EQ(ToCp1252(QString::fromUtf8("a😀b日"), '?', &lossless), "a?b?");
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(platform::InCp1252(U'😀'));
    EXPECT_TRUE(platform::InCp1252(U'€'));
    EXPECT_TRUE(platform::InCp1252(U'ù'));
}
