// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

TEST(SystemRandom, DrawsFromZeroToBelowOneAndReseedsApart) {
    platform::SystemRandom random;
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i) {
        const double r = random.uniform();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 9990u);
    // Two reseeds in a row, within one tick of the clock, still start different sequences.
    random.reseed();
    const double first = random.uniform();
    random.reseed();
    EXPECT_NE(random.uniform(), first);
}
