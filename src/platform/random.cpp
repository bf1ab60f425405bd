// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <chrono>

namespace platform {

void SystemRandom::reseed() {
    // The clock alone repeats within its tick; the device's entropy keeps two quick reseeds apart.
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t entropy = std::uint64_t(device_()) << 32 | device_();
    engine_.seed(now * 0x9E3779B97F4A7C15ull ^ entropy);
}

double SystemRandom::uniform() {
    // The top 53 bits as a fraction: exactly representable, never 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

} // namespace platform
