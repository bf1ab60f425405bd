// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"

namespace fakes {

// Virtual time: sleeping moves time forward at once, so no test waits through a real pause.
class VirtualClock final : public platform::Clock {
public:
    explicit VirtualClock(double start = 0.0) : now_(start) {}
    double now() override { return now_; }
    void sleepUntil(double deadline) override {
        if (deadline > now_)
            now_ = deadline;
    }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

} // namespace fakes
