// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace espeak_test {

// RMS of each 10 ms of `samples` at 22050 Hz, full scale 1.
inline std::vector<double> Envelope(std::span<const int16_t> samples) {
    constexpr std::size_t frame = 220;
    std::vector<double> out;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / frame) / 32768.0);
    }
    return out;
}

// Frames louder than -40 dBFS: how long something is heard, in 10 ms.
inline int SoundingFrames(const std::vector<double>& envelope) {
    return int(std::count_if(envelope.begin(), envelope.end(), [](double v) { return v > 0.01; }));
}

// `envelope` from its first sounding frame on.
inline std::vector<double> FromFirstSound(const std::vector<double>& envelope) {
    const auto first =
        std::find_if(envelope.begin(), envelope.end(), [](double v) { return v > 0.01; });
    return {first, envelope.end()};
}

// Pearson correlation over the frames both have.
inline double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

} // namespace espeak_test
