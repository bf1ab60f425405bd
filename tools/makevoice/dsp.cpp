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

// Mean square of each `width` samples from each sample on, while they last.
std::vector<double> WindowPower(const std::vector<double>& x, long width) {
    std::vector<double> power;
    double sum = 0;
    for (long i = 0; i < static_cast<long>(x.size()); ++i) {
        sum += x[i] * x[i];
        if (i >= width)
            sum -= x[i - width] * x[i - width];
        if (i >= width - 1)
            power.push_back(std::max(sum, 0.0) / width);
    }
    return power;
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

namespace {

// A Butterworth high-pass biquad (the cookbook's, Q = 1/sqrt 2), run forward over x.
void HighPassBiquad(std::vector<double>& x, double hz, double q = std::numbers::sqrt2 / 2) {
    const double w = 2 * std::numbers::pi * hz / kRate;
    const double alpha = std::sin(w) / (2 * q);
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
}

} // namespace

// No offset may ride under a unit, or its fades would click.
std::vector<double> HighPass(std::vector<double> x) {
    HighPassBiquad(x, 50);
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
    if (x.empty())
        return 0;
    const std::vector<double> power = WindowPower(x, std::min<long>(MsToSamples(30), x.size()));
    return std::sqrt(*std::max_element(power.begin(), power.end()));
}

namespace {

// What lies above `hz`, without delay: a Butterworth high-pass of an even `order`, run forward
// and backward (6 dB down at `hz`).
std::vector<double> HighBand(std::vector<double> x, double hz, int order) {
    for (int k = 1; k <= order / 2; ++k) {
        // The Butterworth polynomial's sections.
        const double q = 1 / (2 * std::cos((2 * k - 1) * std::numbers::pi / (2 * order)));
        HighPassBiquad(x, hz, q);
        std::reverse(x.begin(), x.end());
        HighPassBiquad(x, hz, q);
        std::reverse(x.begin(), x.end());
    }
    return x;
}

// Mean of x[i]^2 over [from, to), clamped to x; 0 when empty.
double MeanPower(const std::vector<double>& squares, long from, long to) {
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(squares.size()));
    if (to <= from)
        return 0;
    double sum = 0;
    for (long i = from; i < to; ++i)
        sum += squares[i];
    return sum / (to - from);
}

// A flick is taken out of the band above this, so that it goes whole.
constexpr double kLowEdgeHz = 2000;
// A release's burst and its formant transitions, F2 upwards.
constexpr double kCueBandHz = 1000;
constexpr double kCueMarginDb = 2;

// Raises what lies above kCueBandHz before sample `until` by `db`, easing back over 3 ms.
void BrightenBefore(std::vector<double>& x, long until, double db) {
    const std::vector<double> high = HighBand(x, kCueBandHz, 4);
    const double extra = std::pow(10.0, db / 20) - 1;
    const long ramp = MsToSamples(3);
    const long n = std::min(until + ramp, static_cast<long>(x.size()));
    for (long i = 0; i < n; ++i) {
        const double t = std::clamp(static_cast<double>(until + ramp - i) / ramp, 0.0, 1.0);
        x[i] += extra * (0.5 - 0.5 * std::cos(std::numbers::pi * t)) * high[i];
    }
}

// The first sample from which 5 ms are within `withinDb` of x's loudest 5 ms.
long LoudFrom(const std::vector<double>& x, double withinDb) {
    const std::vector<double> power = WindowPower(x, MsToSamples(5));
    if (power.empty())
        return 0;
    const double limit =
        *std::max_element(power.begin(), power.end()) * std::pow(10.0, withinDb / 10);
    return std::find_if(power.begin(), power.end(), [limit](double p) { return p >= limit; }) -
           power.begin();
}

} // namespace

std::vector<double> SmoothHighBand(const std::vector<double>& x, double overDb) {
    // Found in a steep band above 3 kHz, where it is heard.
    const std::vector<double> band = HighBand(x, 3000, 6);
    const std::vector<double> high = HighBand(x, kLowEdgeHz, 2);
    const long n = static_cast<long>(x.size());
    std::vector<double> squares(band.size());
    std::transform(band.begin(), band.end(), squares.begin(), [](double v) { return v * v; });
    const long ms1 = MsToSamples(1), ms2 = MsToSamples(2), ms22 = MsToSamples(22);
    const double allowed = std::pow(10.0, overDb / 10);
    // The gain each 1 ms window of the band may keep.
    std::vector<double> gain(n, 1.0);
    for (long i = 0; i < n; ++i) {
        const double here = MeanPower(squares, i - ms1 / 2, i - ms1 / 2 + ms1);
        const double around =
            std::max(MeanPower(squares, i - ms22, i - ms2), MeanPower(squares, i + ms2, i + ms22));
        if (here > allowed * around && around > 0)
            gain[i] = std::sqrt(allowed * around / here);
    }
    // Spread each dip over a few milliseconds, so the band is never switched abruptly.
    std::vector<double> smooth(n, 1.0);
    const long reach = MsToSamples(2);
    for (long i = 0; i < n; ++i) {
        double g = 1;
        for (long k = std::max(0L, i - reach); k <= std::min(n - 1, i + reach); ++k) {
            const double t = static_cast<double>(std::abs(k - i)) / (reach + 1);
            g = std::min(g, 1 - (1 - gain[k]) * (0.5 + 0.5 * std::cos(std::numbers::pi * t)));
        }
        smooth[i] = g;
    }
    std::vector<double> out(x);
    for (long i = 0; i < n; ++i)
        out[i] -= (1 - smooth[i]) * high[i];
    return out;
}

void LiftEarlyCue(std::vector<double>& x, int withinMs, double maxDb) {
    const long start = LoudFrom(x, -30), within = MsToSamples(withinMs), w = MsToSamples(5);
    const std::vector<double> band = WindowPower(HighBand(x, kCueBandHz, 4), w);
    // The windows wholly inside the stretch that is brightened.
    const long earlyEnd = std::min<long>(start + within - w + 1, band.size());
    if (start >= earlyEnd)
        return;
    const auto early = band.begin() + start;
    const double strongestEarly = *std::max_element(early, band.begin() + earlyEnd);
    const double strongest = *std::max_element(band.begin(), band.end());
    if (strongestEarly <= 0 || strongestEarly >= strongest)
        return;
    // Clear of the rest, so that the fades and the band's edges do not undo it.
    const double lift = std::min(maxDb, 10 * std::log10(strongest / strongestEarly) + kCueMarginDb);
    BrightenBefore(x, start + within, lift);
}

} // namespace makevoice
