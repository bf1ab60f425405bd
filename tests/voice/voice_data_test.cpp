// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the committed recordings of the built-in voice (data/wav, made by tools/makevoice).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 11025;
constexpr int kOnePercent = 327; // 1 % of full scale
constexpr int kMinusOneDb = 29205;

const std::vector<std::string> kVowels = {"a", "e", "i", "o", "u"};
const std::vector<std::string> kLongVowels = {"aa", "ee", "ii", "oo", "uu"};
const std::vector<std::string> kPlosives = {"b", "c", "d", "g", "p", "q", "t"};
const std::vector<std::string> kSonorants = {"l", "m", "n", "r", "gl", "gn"};
const std::vector<std::string> kNoisy = {"f", "s", "v", "x", "z", "ci", "gi", "sc"};

// Units whose pause comes from their file size; h is among them but is nearly silent on purpose.
const std::vector<std::string> kSized = {
    "a", "e", "i", "o", "u", "aa", "ee", "ii", "oo", "uu", "ei", "b",  "c",  "d",  "f",  "g",
    "l", "m", "n", "p", "q", "r",  "s",  "t",  "v",  "x",  "z",  "ci", "gi", "gl", "gn", "sc",
};

// Pass-through characters with a recording of their own; their pause is a fixed 0.2 s.
const std::vector<std::string> kFixedPause = {
    "0", "1", "2", "3",        "4",        "5",        "6",
    "7", "8", "9", "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba",
};

std::vector<std::string> sounding() {
    std::vector<std::string> all = kSized;
    all.insert(all.end(), kFixedPause.begin(), kFixedPause.end());
    return all;
}

std::vector<std::string> allUnits() {
    std::vector<std::string> all = sounding();
    all.push_back("h");
    all.push_back("spazio");
    return all;
}

struct Recording {
    std::vector<unsigned char> bytes;
    std::vector<std::int16_t> samples; // whatever follows the 44-byte header

    double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

Recording load(const std::string& name) {
    std::ifstream f(std::string(VOICE_DIR) + "/" + name + ".wav", std::ios::binary);
    Recording r;
    r.bytes.assign(std::istreambuf_iterator<char>(f), {});
    for (std::size_t i = 44; i + 1 < r.bytes.size(); i += 2)
        r.samples.push_back(static_cast<std::int16_t>(r.bytes[i] | r.bytes[i + 1] << 8));
    return r;
}

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

std::string tag(const std::vector<unsigned char>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

double dB(double meanSquare) {
    return meanSquare > 0 ? 10 * std::log10(meanSquare) : -200;
}

// Loudness as heard: the RMS of the loudest 30 ms, in dB of full scale.
double loudness(const Recording& r) {
    const std::size_t w = std::min<std::size_t>(kRate * 30 / 1000, r.samples.size());
    double sum = 0, best = 0;
    for (std::size_t i = 0; i < r.samples.size(); ++i) {
        const double v = r.samples[i] / 32768.0;
        sum += v * v;
        if (i >= w) {
            const double old = r.samples[i - w] / 32768.0;
            sum -= old * old;
        }
        best = std::max(best, sum);
    }
    return w ? dB(best / w) : -200;
}

double vowelLoudness() {
    double sum = 0;
    for (const auto& v : kVowels)
        sum += loudness(load(v));
    return sum / kVowels.size();
}

// 5 ms frames: level in dB below the loudest frame, and the high-band share (energy of the
// first difference over energy: near 0.1 for voicing, above 1 for hiss and bursts).
struct Frame {
    double level;
    double highShare;
};
constexpr double kFrameMs = 5;

std::vector<Frame> frames(const Recording& r) {
    const std::size_t n = kRate / 200;
    std::vector<Frame> out;
    for (std::size_t i = 0; i + n <= r.samples.size(); i += n) {
        double e = 0, d = 0;
        for (std::size_t k = i; k < i + n; ++k) {
            e += double(r.samples[k]) * r.samples[k];
            if (k > 0)
                d += double(r.samples[k] - r.samples[k - 1]) * (r.samples[k] - r.samples[k - 1]);
        }
        out.push_back({dB(e / n), e > 0 ? d / e : 0});
    }
    double top = -200;
    for (const Frame& f : out)
        top = std::max(top, f.level);
    for (Frame& f : out)
        f.level -= top;
    return out;
}

// Milliseconds from the start of the audible part (the first frame within 30 dB of the loudest)
// to the first frame that matches, or -1.
template <class Pred> double msToFirst(const std::vector<Frame>& f, Pred pred) {
    const auto audible = std::find_if(f.begin(), f.end(), [](Frame x) { return x.level > -30; });
    const auto hit = std::find_if(audible, f.end(), pred);
    return hit == f.end() ? -1 : (hit - audible) * kFrameMs;
}

std::string unitName(const testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (unsigned char c : info.param)
        name += std::isalnum(c) ? std::string(1, char(c)) : "x" + std::to_string(c);
    return name;
}

class VoiceFile : public testing::TestWithParam<std::string> {};

// The player computes its pause from the file size, so any extra chunk or other sample format
// would throw the timing off, not just the sound.
TEST_P(VoiceFile, IsCanonicalMonoPcmAt11025Hz) {
    const Recording r = load(GetParam());
    ASSERT_GE(r.bytes.size(), 44u) << "missing or truncated";
    const auto& b = r.bytes;
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u) << "format: PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "channels";
    EXPECT_EQ(le(b, 24, 4), 11025u) << "sample rate";
    EXPECT_EQ(le(b, 28, 4), 22050u) << "byte rate";
    EXPECT_EQ(le(b, 32, 2), 2u) << "block align";
    EXPECT_EQ(le(b, 34, 2), 16u) << "bits per sample";
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le(b, 40, 4), b.size() - 44) << "the data chunk must be all that follows";
    EXPECT_EQ(b.size() % 2, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllUnits, VoiceFile, testing::ValuesIn(allUnits()), unitName);

class VoiceSound : public testing::TestWithParam<std::string> {};

TEST_P(VoiceSound, HasAtLeast20MsAboveOnePercent) {
    const Recording r = load(GetParam());
    const auto loud = std::count_if(r.samples.begin(), r.samples.end(),
                                    [](int s) { return std::abs(s) > kOnePercent; });
    EXPECT_GE(loud * 1000.0 / kRate, 20.0);
}

// At the default speed 150 the pause after a sized unit is size / 18000 s, after a digit or an
// accented letter 0.2 s; it must stay close to the time the unit itself sounds.
TEST_P(VoiceSound, PauseAtDefaultSpeedIsCloseToItsLength) {
    const Recording r = load(GetParam());
    ASSERT_FALSE(r.samples.empty());
    const bool fixed =
        std::find(kFixedPause.begin(), kFixedPause.end(), GetParam()) != kFixedPause.end();
    const double pause = fixed ? 0.2 : r.bytes.size() / 60.0 / ((150 - 120) * 10);
    const double ratio = pause / r.seconds();
    EXPECT_GE(ratio, 0.9);
    EXPECT_LE(ratio, 1.3);
}

// Units are strung together and may cut one another short: sound right from the start to the
// end (a plosive may keep a little of its closure, a vowel fades out over up to 40 ms), no click
// at either edge, 1 dB of headroom.
TEST_P(VoiceSound, IsTrimmedFadedAndNeverClips) {
    const Recording r = load(GetParam());
    const std::size_t lead = kRate * 15 / 1000, tail = kRate * 20 / 1000;
    ASSERT_GT(r.samples.size(), lead + tail);
    const auto peak = [](auto first, auto last) {
        int p = 0;
        for (auto it = first; it != last; ++it)
            p = std::max(p, std::abs(static_cast<int>(*it)));
        return p;
    };
    EXPECT_GT(peak(r.samples.begin(), r.samples.begin() + lead), kOnePercent) << "leading silence";
    EXPECT_GT(peak(r.samples.end() - tail, r.samples.end()), kOnePercent) << "trailing silence";
    EXPECT_LE(std::abs(r.samples.front()), kOnePercent) << "no fade-in";
    EXPECT_LE(std::abs(r.samples.back()), kOnePercent) << "no fade-out";
    EXPECT_LE(peak(r.samples.begin(), r.samples.end()), kMinusOneDb);
}

INSTANTIATE_TEST_SUITE_P(SoundingUnits, VoiceSound, testing::ValuesIn(sounding()), unitName);

// At high speeds the next unit cuts in after a fifth of a recording, so what tells a consonant
// apart must come first: the hiss of fricatives and affricates, the burst of c, q and t.
TEST(VoiceConsonants, NoiseComesFirst) {
    for (const char* unit : {"c", "q", "t", "f", "s", "x", "z", "ci", "gi", "sc"}) {
        SCOPED_TRACE(unit);
        const double onset = msToFirst(frames(load(unit)),
                                       [](Frame f) { return f.level > -20 && f.highShare > 0.5; });
        EXPECT_GE(onset, 0) << "no noise at all";
        EXPECT_LE(onset, 20);
    }
}

// A Butterworth biquad (Q = 1/sqrt 2), high- or low-pass, run forward then backward so that
// what it finds stays where it is.
std::vector<double> biquad(std::vector<double> x, double hz, bool high) {
    const double w = 2 * M_PI * hz / kRate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    const double b0 = (high ? (1 + c) : (1 - c)) / 2 / a0, b1 = (high ? -2 : 2) * b0, b2 = b0;
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = std::exchange(x1, v);
            y2 = std::exchange(y1, y);
            v = y;
        }
        std::reverse(x.begin(), x.end());
    }
    return x;
}

// Mean square of the `width` samples from each sample on (fewer near the end).
std::vector<double> windows(const std::vector<double>& x, std::size_t width) {
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t end = std::min(x.size(), i + width);
        double sum = 0;
        for (std::size_t k = i; k < end; ++k)
            sum += x[k] * x[k];
        out[i] = sum / width;
    }
    return out;
}

// The highest normalised autocorrelation at a pitch period of 2.5 to 12.5 ms.
double periodicity(const std::vector<double>& x, std::size_t from, std::size_t length) {
    std::vector<double> f(x.begin() + from, x.begin() + std::min(x.size(), from + length));
    const double mean =
        std::accumulate(f.begin(), f.end(), 0.0) / std::max<std::size_t>(f.size(), 1);
    for (double& v : f)
        v -= mean;
    double best = 0;
    for (std::size_t lag = kRate * 25 / 10000;
         lag < kRate * 125 / 10000 && lag + kRate / 400 < f.size(); ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i + lag < f.size(); ++i) {
            xy += f[i] * f[i + lag];
            xx += f[i] * f[i];
            yy += f[i + lag] * f[i + lag];
        }
        if (xx > 0 && yy > 0)
            best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

struct Release {
    double cueMs;     // from the audible start to the middle of the brightest 5 ms (2-5 kHz)
    double voicingMs; // audible, periodic milliseconds after those 5 ms
};

Release release(const Recording& r) {
    std::vector<double> x;
    for (std::int16_t s : r.samples)
        x.push_back(s / 32768.0);
    const std::size_t ms = kRate / 1000, five = kRate / 200;
    const std::vector<double> level = windows(x, ms), loud = windows(x, five);
    const double loudest = *std::max_element(loud.begin(), loud.end());
    const std::size_t audible =
        std::find_if(level.begin(), level.end(), [&](double p) { return p > loudest / 1000; }) -
        level.begin();
    const std::vector<double> band = windows(biquad(biquad(x, 2000, true), 5000, false), five);
    const std::size_t cue = std::max_element(band.begin(), band.end()) - band.begin();
    double voiced = 0;
    for (std::size_t i = cue + five; i + 2 * ms < x.size(); i += ms)
        voiced += level[i] > loudest / 1000 && periodicity(x, i, 10 * ms) > 0.6;
    return {(double(cue) + five / 2.0 - double(audible)) * 1000 / kRate, voiced};
}

// At high speeds the next unit cuts in after a fifth of a recording, and at any speed a vowel
// of a plosive's own is heard as a schwa: its burst and transitions come first and are its
// brightest moment, and it carries at most 15 ms of voicing after them.
TEST(VoiceConsonants, PlosivesAreBurstAndOnsetOnly) {
    std::vector<std::string> units = kPlosives;
    units.push_back("gi");
    for (const auto& unit : units) {
        SCOPED_TRACE(unit);
        const Release r = release(load(unit));
        EXPECT_LE(r.cueMs, 20) << "the release comes late";
        EXPECT_LE(r.voicingMs, 15) << "a vowel of its own";
    }
}

// Loudness by class, relative to the plain vowels: nasals and liquids a little lower, noisy
// sounds well lower, so that in a sentence hiss stays 5-7 dB under the voiced sounds, as in
// natural speech; still far above a breath.
TEST(VoiceLevels, FollowTheClassOfEachSound) {
    const double vowels = vowelLoudness();
    const struct {
        std::vector<std::string> units;
        double low, high;
    } classes[] = {
        {{"a", "e", "i", "o", "u", "aa", "ee", "ii", "oo", "uu", "ei"}, -1.5, 1.5},
        {kSonorants, -6, -1},
        {kPlosives, -8, -1.5},
        {kNoisy, -14, -9},
        {kFixedPause, -2, 2},
    };
    for (const auto& c : classes) {
        for (const auto& unit : c.units) {
            SCOPED_TRACE(unit);
            const double level = loudness(load(unit)) - vowels;
            EXPECT_GE(level, c.low);
            EXPECT_LE(level, c.high);
        }
    }
}

// Italian h is silent; the recording only gives it the length of a short breath.
TEST(VoiceLevels, HIsNearlySilentAndShort) {
    const Recording h = load("h");
    EXPECT_LE(loudness(h) - vowelLoudness(), -30);
    EXPECT_LE(h.seconds(), 0.060);
    // Not so short that its 44-byte header would stretch its pause at speed 150 by a third.
    EXPECT_LE(h.bytes.size() / 18000.0 / h.seconds(), 1.3);
}

// Plain vowels are brisk and die away; the accented (long) ones are clearly longer.
TEST(VoiceVowels, PlainAreBriskAndFadeLongAreLonger) {
    for (std::size_t i = 0; i < kVowels.size(); ++i) {
        SCOPED_TRACE(kLongVowels[i]);
        const Recording plain = load(kVowels[i]), accented = load(kLongVowels[i]);
        EXPECT_GE(plain.seconds(), 0.095);
        EXPECT_LE(plain.seconds(), 0.145);
        EXPECT_LE(accented.seconds(), 0.250);
        EXPECT_GE(accented.seconds(), 1.35 * plain.seconds());
        const std::vector<Frame> f = frames(plain);
        EXPECT_LE(f.back().level, -12) << "stops instead of fading";
    }
}

// Digits and accented letters get a fixed 0.2 s, so their recordings are about that long.
TEST(VoicePassThrough, DigitsAndAccentedLettersFitTheirFixedPause) {
    for (const auto& unit : kFixedPause) {
        SCOPED_TRACE(unit);
        const double s = load(unit).seconds();
        EXPECT_GE(s, 0.154);
        EXPECT_LE(s, 0.222);
    }
}

TEST(VoiceBlank, IsOneTenthOfASecondOfDigitalSilence) {
    const Recording r = load("spazio");
    EXPECT_NEAR(r.seconds(), 0.100, 1.0 / kRate);
    EXPECT_TRUE(std::all_of(r.samples.begin(), r.samples.end(), [](int s) { return s == 0; }));
}

} // namespace
