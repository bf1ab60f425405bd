// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace platform {

// Seconds on a clock that never jumps (a pause across midnight still ends).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;
    // Returns once now() has reached `deadline`; at once when it already has.
    virtual void sleepUntil(double deadline) = 0;
};

// The machine's monotonic clock; a pause sleeps to its deadline instead of spinning.
class SteadyClock final : public Clock {
public:
    double now() override;
    void sleepUntil(double deadline) override;

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

} // namespace platform
