// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace makevoice {

namespace {

// Mean square of each 5 ms frame.
std::vector<double> FrameEnergy(const std::vector<double>& x, long frame) {
    std::vector<double> e;
    for (std::size_t i = 0; i + frame <= x.size(); i += frame) {
        double sum = 0;
        for (long k = 0; k < frame; ++k)
            sum += x[i + k] * x[i + k];
        e.push_back(sum / frame);
    }
    return e;
}

} // namespace

// Windowed-sinc resampling (Blackman, 32 input samples either side, cut-off at 90 % of the new
// Nyquist frequency, well below the old one).
std::vector<double> Resample(const std::vector<double>& in, int from) {
    constexpr int kHalf = 32;
    constexpr double pi = std::numbers::pi;
    const double step = static_cast<double>(from) / kRate;
    const double cutoff = 0.45 * kRate / from; // cycles per input sample
    const long n = static_cast<long>(in.size());
    std::vector<double> out(static_cast<std::size_t>(n / step));
    for (std::size_t m = 0; m < out.size(); ++m) {
        const double t = m * step;
        const long centre = static_cast<long>(std::floor(t));
        double acc = 0, gain = 0;
        for (long i = centre - kHalf + 1; i <= centre + kHalf; ++i) {
            const double d = i - t;
            const double sinc = d == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * d) / (pi * d);
            const double w =
                0.42 + 0.5 * std::cos(pi * d / kHalf) + 0.08 * std::cos(2 * pi * d / kHalf);
            gain += sinc * w;
            if (i >= 0 && i < n)
                acc += sinc * w * in[i];
        }
        out[m] = acc / gain;
    }
    return out;
}

// A 50 Hz Butterworth high-pass: no offset may ride under a unit, or its fades would click.
std::vector<double> HighPass(std::vector<double> x) {
    const double w = 2 * std::numbers::pi * 50.0 / kRate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0;
    const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
    return x;
}

long MsToSamples(double ms) {
    return std::lround(ms * kRate / 1000);
}

// Drops the quiet edges: a closure before a burst, the residue of a cut-off vowel.
// Returns the kept range [begin, end) of x.
std::pair<long, long> TrimEdges(const std::vector<double>& x, double trimDb) {
    const long frame = MsToSamples(5);
    const std::vector<double> e = FrameEnergy(x, frame);
    if (e.empty())
        return {0, static_cast<long>(x.size())};
    const double limit = *std::max_element(e.begin(), e.end()) * std::pow(10.0, trimDb / 10);
    const auto loud = [limit](double v) { return v > limit; };
    const long first = std::find_if(e.begin(), e.end(), loud) - e.begin();
    const long last = e.rend() - std::find_if(e.rbegin(), e.rend(), loud);
    // Within the edge frames, start and end on the first and last sample that matters.
    const double sampleLimit = std::sqrt(limit);
    long begin = first * frame, end = std::min<long>(last * frame, x.size());
    while (begin < end && std::abs(x[begin]) < sampleLimit && begin < (first + 1) * frame)
        ++begin;
    while (end > begin && std::abs(x[end - 1]) < sampleLimit && end > (last - 1) * frame)
        --end;
    return {begin, end};
}

void Fade(std::vector<double>& x, int inMs, int outMs) {
    const long n = static_cast<long>(x.size());
    const long in = std::min(MsToSamples(inMs), n);
    const long out = std::min(MsToSamples(outMs), n);
    for (long i = 0; i < in; ++i)
        x[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / in);
    for (long i = 0; i < out; ++i)
        x[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / out);
}

// Time compression that keeps the pitch (waveform-similarity overlap-add): 20 ms Hann grains
// laid every 10 ms, each taken where it best continues the previous one.
std::vector<double> Compress(const std::vector<double>& x, long target) {
    const long n = static_cast<long>(x.size());
    if (target >= n)
        return x;
    const long grain = MsToSamples(20), hop = grain / 2, search = MsToSamples(5);
    const double speed = static_cast<double>(n - grain) / std::max(1L, target - grain);
    std::vector<double> out(target + grain, 0.0), weight(target + grain, 0.0);
    long prev = 0; // where the previous grain was taken
    for (long o = 0; o + grain <= target + grain; o += hop) {
        const long nominal = std::lround(o * speed);
        long best = std::clamp(nominal, 0L, n - grain);
        if (o > 0) {
            // Match the continuation of the previous grain, prev + hop.
            double bestScore = -1e300;
            for (long c = std::max(0L, nominal - search);
                 c <= std::min(n - grain, nominal + search); ++c) {
                double score = 0;
                for (long k = 0; k < hop; ++k)
                    score += x[c + k] * (prev + hop + k < n ? x[prev + hop + k] : 0.0);
                if (score > bestScore) {
                    bestScore = score;
                    best = c;
                }
            }
        }
        if (best + grain > n)
            break;
        for (long k = 0; k < grain; ++k) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / grain);
            out[o + k] += w * x[best + k];
            weight[o + k] += w;
        }
        prev = best;
    }
    for (long i = 0; i < target; ++i)
        out[i] = weight[i] > 1e-3 ? out[i] / weight[i] : 0.0;
    out.resize(target);
    return out;
}

// The diphones' voice bars are nearly as loud as the vowel, which blurs the release that follows;
// in natural speech the closed vocal tract mutes them.
void LowerVoiceBar(std::vector<double>& x, int barMs) {
    const long bar = std::min(MsToSamples(barMs), static_cast<long>(x.size()));
    const long ramp = MsToSamples(3);
    const double low = std::pow(10.0, -10.0 / 20);
    for (long i = 0; i < std::min(bar + ramp, static_cast<long>(x.size())); ++i) {
        const double t = i < bar ? 0.0 : static_cast<double>(i - bar) / ramp;
        x[i] *= low + (1 - low) * (0.5 - 0.5 * std::cos(std::numbers::pi * t));
    }
}

double PeakOf(const std::vector<double>& x) {
    double p = 0;
    for (double v : x)
        p = std::max(p, std::abs(v));
    return p;
}

// Loudness as heard: the RMS of the loudest 30 ms, so that a short burst and a long vowel compare.
double LoudnessOf(const std::vector<double>& x) {
    const long n = static_cast<long>(x.size());
    const long w = std::min(MsToSamples(30), n);
    double sum = 0, best = 0;
    for (long i = 0; i < n; ++i) {
        sum += x[i] * x[i];
        if (i >= w)
            sum -= x[i - w] * x[i - w];
        best = std::max(best, sum);
    }
    return w > 0 ? std::sqrt(best / w) : 0;
}

} // namespace makevoice
