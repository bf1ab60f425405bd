// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "wav.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {

// Plays one recording at a time. start() returns at once; starting a recording cuts the one
// still sounding. A recording that cannot be played is silence; nothing is reported.
class SoundOut {
public:
    virtual ~SoundOut() = default;
    virtual void start(const std::filesystem::path& wav) = 0;
    // Silences whatever is sounding.
    virtual void stop() = 0;
};

// How long a recording that is cut takes to fade out.
inline constexpr double kCutFadeSeconds = 0.015;

// What an output plays from the moment `next` starts (empty `next`: a stop): `next` itself,
// with the first few milliseconds of `rest`, what was still to come of the recording it cuts,
// fading out over it. A recording stopped mid-wave would click. Samples are interleaved.
std::vector<int16_t> Splice(std::span<const int16_t> rest, std::vector<int16_t> next,
                            AudioFormat format);

} // namespace platform
