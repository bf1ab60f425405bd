// SPDX-License-Identifier: GPL-3.0-or-later
// makevoice: renders the sound units of the built-in voice from Festival's Italian diphone voices.
//
//   makevoice [--voice lp|pc] OUTPUT_DIR
//
// Every unit is cut out of a short carrier that Festival synthesizes from a phone string with
// fixed durations and a fixed pitch; the segment times Festival saves with it give the cut
// points. Festival runs as an external program (festival --batch SCRIPT) only while the tool
// runs. The output is deterministic: the same Festival voice gives byte-identical files.

#include "dsp.h"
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

constexpr double kPeakLimit = 0.891; // -1 dBFS
constexpr int kMinMs = 35;
// A flick above 3 kHz is brought down to the level of the 20 ms around it.
constexpr double kHighBandOverDb = 0;
// A release's brightest 5 ms lie within this of its start, lifted by at most kMaxCueLiftDb.
constexpr int kCueWithinMs = 15;
constexpr double kMaxCueLiftDb = 12;

// Bursts and hiss start at once, or they lose their edge; voiced sounds rise over a few
// milliseconds, or their first glottal pulse is heard as a tick.
int FadeInMs(Kind k) {
    return k == Kind::Plosive || k == Kind::Noise ? 2 : 6;
}

// Loudness (RMS of the loudest 30 ms) of each class of sound. Vowels lead; nasals and liquids sit
// a little lower and noisy sounds 12 dB lower, so that in a sentence hiss stays 5-7 dB under the
// voiced sounds, as in natural speech. Plosives are measured with their few milliseconds of
// vowel onset, hence between the two.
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
        return -27;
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

std::vector<double> MakeUnit(const Unit& unit, const Carrier& c) {
    std::vector<double> x = HighPass(Resample(c.pcm, c.rate));
    // Bursts and hiss rise sharply by nature; only voiced sounds are smoothed.
    if (unit.kind == Kind::Vowel || unit.kind == Kind::Sonorant)
        x = SmoothHighBand(x, kHighBandOverDb);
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
    // its own sound. A short plosive takes a little more of its vowel's onset, so that its burst
    // stays near its start; other short units take more of what precedes them.
    const long shortBy = MsToSamples(kMinMs) - (last - first);
    if (shortBy > 0 && unit.kind == Kind::Plosive)
        last = std::min(static_cast<long>(x.size()), last + shortBy);
    else if (shortBy > 0)
        first = std::max(0L, first - shortBy);
    std::vector<double> y(x.begin() + first, x.begin() + last);
    if (unit.kind == Kind::Word)
        y = Compress(y, MsToSamples(kWordMs));
    else if (unit.lengthMs > 0)
        y = Compress(y, MsToSamples(unit.lengthMs));
    // A release is told apart by its burst and the formant transitions right after it; the
    // diphones make neither brighter than the vowel that follows, which would then cover them.
    if (unit.kind == Kind::Plosive || unit.barMs > 0)
        LiftEarlyCue(y, kCueWithinMs, kMaxCueLiftDb);
    LowerVoiceBar(y, unit.barMs);
    Fade(y, FadeInMs(unit.kind), unit.kind == Kind::Word ? 30 : unit.fadeOutMs);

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
