#include "random.h"

#include <chrono>

namespace platform {

void SystemRandom::reseed() {
    // The clock alone repeats within its tick; the device's entropy keeps two quick reseeds apart.
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seed{std::uint64_t(now), std::uint64_t(device()), std::uint64_t(device())};
    engine_.seed(seed);
}

double SystemRandom::uniform() {
    // The top 53 bits as a fraction: exactly representable, never 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

} // namespace platform
