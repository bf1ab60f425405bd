// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

namespace platform {

// The random draws of the games, behind a port so that tests choose the numbers.
class Random {
public:
    virtual ~Random() = default;
    // Seeds anew from the time, as the games do before some draws.
    virtual void reseed() = 0;
    // A number in [0, 1).
    virtual double uniform() = 0;
};

class SystemRandom final : public Random {
public:
    SystemRandom() { reseed(); }
    void reseed() override;
    double uniform() override;

private:
    std::random_device device_; // opened once: it costs more than a draw
    std::mt19937_64 engine_;
};

} // namespace platform
