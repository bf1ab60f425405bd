// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_out.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

std::vector<int16_t> Splice(std::span<const int16_t> rest, std::vector<int16_t> next,
                            AudioFormat format) {
    const auto channels = std::size_t(std::max(format.channels, 1));
    const auto fadeFrames = std::size_t(std::lround(kCutFadeSeconds * std::max(format.rate, 0)));
    const std::size_t frames = std::min(fadeFrames, rest.size() / channels);
    if (next.size() < frames * channels)
        next.resize(frames * channels, 0);
    for (std::size_t f = 0; f < frames; ++f) {
        // Raised cosine, from just below full to just above nothing: a linear fade's corners
        // are heard as a tick on a loud vowel.
        const double gain =
            0.5 + 0.5 * std::cos(std::numbers::pi * double(f + 1) / double(fadeFrames + 1));
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t i = f * channels + c;
            const long mixed = next[i] + std::lround(rest[i] * gain);
            next[i] = int16_t(std::clamp(mixed, -32768L, 32767L));
        }
    }
    return next;
}

} // namespace platform
