// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The signal processing makevoice puts each unit through, at the voice's rate.

#include <utility>
#include <vector>

namespace makevoice {

inline constexpr int kRate = 11025;

long MsToSamples(double ms);
// Windowed-sinc resampling from `from` Hz to kRate.
std::vector<double> Resample(const std::vector<double>& in, int from);
// A 50 Hz Butterworth high-pass.
std::vector<double> HighPass(std::vector<double> x);
// Festival's diphone joins leave short flicks of hiss above 3 kHz inside vowels and nasals,
// heard as ticks: in each 1 ms that the band above 3 kHz is more than overDb louder than over
// the 20 ms before and after, it is brought down to that, with a gain that moves smoothly.
std::vector<double> SmoothHighBand(const std::vector<double>& x, double overDb);
// Makes the brightest 5 ms of x (above 1 kHz: a release's burst and formant transitions) come
// within `withinMs` of its audible start, by brightening that stretch by at most maxDb.
void LiftEarlyCue(std::vector<double>& x, int withinMs, double maxDb);
// The kept range [begin, end) of x once its edges quieter than trimDb under its loudest 5 ms
// are dropped.
std::pair<long, long> TrimEdges(const std::vector<double>& x, double trimDb);
// Raised-cosine fades at either end.
void Fade(std::vector<double>& x, int inMs, int outMs);
// Time compression to `target` samples, pitch kept.
std::vector<double> Compress(const std::vector<double>& x, long target);
// Lowers the first barMs by 10 dB: a voiced plosive's closure.
void LowerVoiceBar(std::vector<double>& x, int barMs);
double PeakOf(const std::vector<double>& x);
// The RMS of the loudest 30 ms.
double LoudnessOf(const std::vector<double>& x);

} // namespace makevoice
