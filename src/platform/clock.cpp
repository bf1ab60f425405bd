// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include <thread>

namespace platform {

// Seconds since this clock was made, as a double.
double SteadyClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

// The deadline, in the same seconds since `origin_`, becomes a steady_clock time. A time already
// past returns at once.
void SteadyClock::sleepUntil(double deadline) {
    const auto when = origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(deadline));
    std::this_thread::sleep_until(when);
}

} // namespace platform
