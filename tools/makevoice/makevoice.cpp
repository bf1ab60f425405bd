// SPDX-License-Identifier: GPL-3.0-or-later
// makevoice: renders the sound units of the built-in voice from Festival's Italian diphone voices.
//
//   makevoice [--voice lp|pc] OUTPUT_DIR
//
// Every unit is cut out of a short carrier that Festival synthesizes from a phone string with
// fixed durations and a fixed pitch; the segment times Festival saves with it give the cut
// points. Festival runs as an external program (festival --batch SCRIPT) only while the tool
// runs. The output is deterministic: the same Festival voice gives byte-identical files.

#include "voice_units.h"

#include "audio/wav_decode.h"
#include "platform/wav.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace makevoice {
namespace {

constexpr int kRate = 11025;
constexpr double kPeakLimit = 0.891; // -1 dBFS
constexpr int kFadeInMs = 2;         // short, so that bursts stay crisp
constexpr int kMinMs = 40;

// Loudness (RMS of the loudest 30 ms) of each class of sound. Vowels lead; nasals and liquids sit
// a little lower and noisy sounds 8 dB lower, as in natural speech, so the voice does not hiss.
// Plosives are measured with their few milliseconds of vowel onset, hence between the two.
double TargetDb(Kind k) {
    switch (k) {
    case Kind::Vowel:
    case Kind::Word:
        return -15;
    case Kind::Sonorant:
        return -18;
    case Kind::Plosive:
        return -19;
    case Kind::Noise:
        return -23;
    case Kind::Breath:
        return -52; // Italian h is silent; a faint breath only keeps the unit from being empty
    }
    return -15;
}

struct Segment {
    std::string name;
    double start, end; // seconds
};

struct Carrier {
    std::vector<double> pcm; // at the synthesizer's rate
    int rate = 0;
    std::vector<Segment> segments;
};

// Festival writes plain RIFF files: 16-bit mono PCM.
Carrier ReadCarrier(const fs::path& wav, const fs::path& segs) {
    const auto format = platform::ProbeWavFormat(wav);
    if (!format)
        throw std::runtime_error("not a WAV file: " + wav.string());
    if (format->channels != 1)
        throw std::runtime_error("unexpected sample format in " + wav.string());
    const auto samples = audio::LoadWavAs(wav, *format);
    if (!samples)
        throw std::runtime_error("cannot read " + wav.string());
    Carrier c;
    c.rate = format->rate;
    for (const std::int16_t s : *samples)
        c.pcm.push_back(s / 32768.0);
    // "#", then one line per phone: end time, a number, name.
    std::ifstream file(segs);
    if (!file)
        throw std::runtime_error("cannot read " + segs.string());
    std::istringstream in(std::string(std::istreambuf_iterator<char>(file), {}));
    std::string line;
    std::getline(in, line);
    double start = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double end = 0;
        int ignored = 0;
        std::string name;
        if (fields >> end >> ignored >> name) {
            c.segments.push_back({name, start, end});
            start = end;
        }
    }
    if (c.rate <= 0 || c.pcm.empty() || c.segments.empty())
        throw std::runtime_error("empty carrier " + wav.string());
    return c;
}

// Festival's Segments utterance: each phone with its duration and a pitch target at its start.
std::string CarrierScheme(const Unit& u) {
    std::ostringstream s;
    s << "(set! utt (Utterance Segments (";
    bool first = true;
    for (const Phone& p : u.phones) {
        const int f0 = first && u.pitch ? u.pitch : kPitch;
        s << "(" << p.name << " " << p.ms / 1000.0 << " (0 " << f0 << "))";
        first = first && std::strcmp(p.name, "#") == 0;
    }
    s << ")))\n";
    return s.str();
}

void RunFestival(const fs::path& script) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        execlp("festival", "festival", "--batch", script.c_str(), static_cast<char*>(nullptr));
        std::perror("festival");
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("festival failed (is it installed, with festvox-italp16k?)");
}

// All carriers in one Festival run: loading the voice takes longer than synthesizing.
std::vector<Carrier> SynthesizeAll(const std::string& voice) {
    char pattern[] = "/tmp/makevoice.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    const fs::path dir = pattern;
    std::vector<Carrier> carriers;
    try {
        std::ofstream script(dir / "carriers.scm");
        script << "(voice_" << voice << "_diphone)\n";
        for (std::size_t i = 0; i < kUnits.size(); ++i) {
            const std::string base = (dir / std::to_string(i)).string();
            script << CarrierScheme(kUnits[i]) << "(utt.synth utt)\n"
                   << "(utt.save.wave utt \"" << base << ".wav\" 'riff)\n"
                   << "(utt.save.segs utt \"" << base << ".segs\")\n";
        }
        script.close();
        RunFestival(dir / "carriers.scm");
        for (std::size_t i = 0; i < kUnits.size(); ++i) {
            const std::string base = (dir / std::to_string(i)).string();
            carriers.push_back(ReadCarrier(base + ".wav", base + ".segs"));
        }
    } catch (...) {
        fs::remove_all(dir);
        throw;
    }
    fs::remove_all(dir);
    return carriers;
}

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

std::vector<double> MakeUnit(const Unit& unit, const Carrier& c) {
    const std::vector<double> x = HighPass(Resample(c.pcm, c.rate));
    const auto at = [&](int phone, int ms) {
        if (phone < 0)
            return static_cast<long>(x.size());
        if (phone >= static_cast<int>(c.segments.size()))
            throw std::runtime_error(std::string("carrier too short for unit ") + unit.name);
        return std::clamp(MsToSamples(c.segments[phone].start * 1000 + ms), 0L,
                          static_cast<long>(x.size()));
    };
    const long begin = at(unit.from, unit.fromMs), end = at(unit.to, unit.toMs);
    if (begin >= end)
        throw std::runtime_error(std::string("empty cut for unit ") + unit.name);
    // Whole words end on a vowel: trimmed like the vowels, before their own fade.
    const double trimDb = unit.kind == Kind::Word ? -20 : unit.trimDb;
    auto [first, last] = TrimEdges({x.begin() + begin, x.begin() + end}, trimDb);
    first += begin;
    last += begin;
    // The pause after a unit counts the 44-byte header too, so a very short unit would outlast
    // its own sound; short ones take a little more of what precedes them (closure, voice bar).
    first = std::max(0L, std::min(first, last - MsToSamples(kMinMs)));
    std::vector<double> y(x.begin() + first, x.begin() + last);
    if (unit.kind == Kind::Word)
        y = Compress(y, MsToSamples(kWordMs));
    else if (unit.lengthMs > 0)
        y = Compress(y, MsToSamples(unit.lengthMs));
    LowerVoiceBar(y, unit.barMs);
    Fade(y, kFadeInMs, unit.kind == Kind::Word ? 30 : unit.fadeOutMs);

    const double loud = LoudnessOf(y);
    if (loud == 0)
        throw std::runtime_error(std::string("unit is silent: ") + unit.name);
    const double gain =
        std::min(std::pow(10.0, TargetDb(unit.kind) / 20) / loud, kPeakLimit / PeakOf(y));
    for (double& v : y)
        v *= gain;
    return y;
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& x) {
    std::vector<std::int16_t> pcm(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        pcm[i] =
            static_cast<std::int16_t>(std::clamp(std::lround(x[i] * 32768.0), -32768L, 32767L));
    return pcm;
}

// The player derives its pause from the file size: EncodeWav's header is the canonical 44 bytes.
void WriteWav(const fs::path& path, const std::vector<std::int16_t>& pcm) {
    const std::string bytes = platform::EncodeWav(pcm, {kRate, 1});
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

double DB(double v) {
    return v > 0 ? 20 * std::log10(v) : -99;
}

void Report(const std::string& name, const std::vector<std::int16_t>& pcm) {
    double peak = 0;
    std::vector<double> x;
    for (std::int16_t s : pcm) {
        x.push_back(s / 32768.0);
        peak = std::max(peak, std::abs(s / 32768.0));
    }
    std::printf("%-7s %6.1f %8.1f %8.1f\n", name.c_str(), 1000.0 * pcm.size() / kRate, DB(peak),
                DB(LoudnessOf(x)));
}

} // namespace
} // namespace makevoice

int main(int argc, char** argv) {
    using namespace makevoice;
    std::string voice = "lp";
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--voice" && (args[1] == "lp" || args[1] == "pc")) {
        voice = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: %s [--voice lp|pc] OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = args[0];
    try {
        fs::create_directories(dir);
        const std::vector<Carrier> carriers = SynthesizeAll(voice);
        std::printf("%-7s %6s %8s %8s\n", "unit", "ms", "peak dB", "loud dB");
        std::vector<std::vector<std::int16_t>> made;
        for (std::size_t i = 0; i < kUnits.size(); ++i) {
            made.push_back(ToPcm(MakeUnit(kUnits[i], carriers[i])));
            WriteWav(dir / (std::string(kUnits[i].name) + ".wav"), made.back());
            Report(kUnits[i].name, made.back());
        }
        for (const auto& a : kAccented) {
            const auto same = std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) {
                return std::strcmp(u.name, a.sameAs) == 0;
            });
            WriteWav(dir / (std::string(a.name) + ".wav"), made[same - kUnits.begin()]);
        }
        // A blank between words: plain digital silence.
        WriteWav(dir / "spazio.wav", std::vector<std::int16_t>(kRate / 10, 0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makevoice: %s\n", e.what());
        return 1;
    }
    return 0;
}
