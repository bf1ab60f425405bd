// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/random.h"

#include <deque>

namespace fakes {

// Hands out the numbers queued in `values` (0 once they run out) and counts the reseeds.
class ScriptedRandom final : public platform::Random {
public:
    void reseed() override { ++reseeds; }
    double uniform() override {
        if (values.empty())
            return 0.0;
        const double v = values.front();
        values.pop_front();
        return v;
    }
    std::deque<double> values;
    int reseeds = 0;
};

} // namespace fakes
