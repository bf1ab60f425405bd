// makevoice: renders the sound units of the built-in voice from espeak-ng's Italian voice.
//
//   makevoice OUTPUT_DIR
//
// Every unit is cut out of a short carrier utterance given as espeak-ng phoneme mnemonics, using
// the phoneme events to find its boundaries. The output is deterministic: the same espeak-ng
// build gives byte-identical files.

#include <espeak-ng/speak_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSynthRate = 22050;
constexpr int kRate = kSynthRate / 2;

constexpr double kSilence = 0.002;   // below this (-54 dBFS) a sample counts as silence
constexpr double kTargetLoud = 0.16; // RMS of the loudest 30 ms (-16 dBFS)
constexpr double kPeakLimit = 0.891; // -1 dBFS
constexpr int kFadeInMs = 2;         // short, so that plosive bursts stay crisp
constexpr int kFadeOutMs = 5;

struct Unit {
    const char* name;
    const char* phonemes; // carrier utterance, espeak-ng mnemonics
    int first = -1;       // first kept phoneme; -1 keeps the whole utterance
    int count = 0;        // number of kept phonemes
    int tailMs = 0;       // end of the cut, relative to the start of the next phoneme
    double levelDb = 0;   // loudness relative to the common target
    int rate = 175;       // words per minute
};

// Consonants sit before a schwa so that their transition leads to no particular vowel; plosives
// keep about 30 ms of it, which is what makes them heard at all. Voiced plosives and the voiced
// affricate follow a schwa too: the voice bar in the closure is what tells b from p once the
// unit stands alone. Sonorant events come late (espeak-ng counts the vowel onset as part of the
// consonant), hence their negative tails; r keeps both taps of espeak-ng's trill.
const Unit kUnits[] = {
    {"a", "[[a]]"},
    {"e", "[[e]]"},
    {"i", "[[i]]"},
    {"o", "[[o]]"},
    {"u", "[[u]]"},
    {"aa", "[['a:]]"},
    {"ee", "[['E:]]"},
    {"ii", "[['i:]]"},
    {"oo", "[['O:]]"},
    {"uu", "[['u:]]"},
    {"ei", "[['ei]]", -1, 0, 0, 0, 210}, // it stands in for a plain e, so keep it brisk
    {"b", "[[@'b@]]", 1, 1, -15},
    {"c", "[['k@]]", 0, 1, 35},
    {"d", "[[@'d@]]", 1, 1, 5},
    {"f", "[['f@]]", 0, 1, 5},
    {"g", "[[@'g@]]", 1, 1, 5},
    {"h", "[['h@]]", 0, 1, 5, -6}, // a soft breath, not a full consonant
    {"l", "[['l@]]", 0, 1, -35},
    {"m", "[['m@]]", 0, 1, -35},
    {"n", "[['n@]]", 0, 1, -30},
    {"p", "[['p@]]", 0, 1, 35},
    {"q", "[['k@]]", 0, 1, 35},
    {"r", "[['R@]]", 0, 1, -55},
    {"s", "[['s@]]", 0, 1, 5},
    {"t", "[['t@]]", 0, 1, 35},
    {"v", "[['v@]]", 0, 1, 5},
    {"x", "[['ks@]]", 0, 2, 5},
    {"z", "[['ts@]]", 0, 1, 5},
    {"ci", "[['tS@]]", 0, 1, 15},
    {"gi", "[[@'dZ@]]", 1, 1, 20},
    {"gl", "[['l^@]]", 0, 1, -45},
    {"gn", "[['n^@]]", 0, 1, -35},
    {"sc", "[['S@]]", 0, 1, 5},
};

struct Phone {
    std::string name;
    long pos; // sample index at kSynthRate
};

struct Utterance {
    std::vector<std::int16_t> pcm; // at kSynthRate
    std::vector<Phone> phones;
};

// espeak-ng's synthesis callback carries no context of its own.
Utterance* g_target = nullptr;

int onSynth(short* wav, int count, espeak_EVENT* events) {
    if (wav)
        g_target->pcm.insert(g_target->pcm.end(), wav, wav + count);
    for (; events->type != espeakEVENT_LIST_TERMINATED; ++events) {
        if (events->type != espeakEVENT_PHONEME)
            continue;
        std::string name(events->id.string, strnlen(events->id.string, sizeof events->id.string));
        if (!name.empty() && name[0] != '_') // pauses are no phonemes
            g_target->phones.push_back({name, events->sample});
    }
    return 0;
}

bool startEspeak(int rate) {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                          espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT) !=
        kSynthRate)
        return false;
    if (espeak_SetVoiceByName("it") != EE_OK)
        return false;
    espeak_SetSynthCallback(onSynth);
    // Fixed settings; a flat pitch keeps the units alike when they are strung together.
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakVOLUME, 100, 0);
    espeak_SetParameter(espeakPITCH, 50, 0);
    espeak_SetParameter(espeakRANGE, 0, 0);
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Child side: synthesize and send samples (int16) and phones (position, name) down the pipe.
bool synthesizeTo(int fd, const char* phonemes, int rate) {
    if (!startEspeak(rate))
        return false;
    Utterance u;
    g_target = &u;
    espeak_Synth(phonemes, std::strlen(phonemes) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    espeak_Synchronize();
    std::uint64_t n = u.pcm.size();
    bool ok = writeAll(fd, &n, sizeof n) && writeAll(fd, u.pcm.data(), u.pcm.size() * 2);
    n = u.phones.size();
    ok = ok && writeAll(fd, &n, sizeof n);
    for (const Phone& ph : u.phones) {
        const std::int64_t pos = ph.pos;
        const std::uint64_t len = ph.name.size();
        ok = ok && writeAll(fd, &pos, sizeof pos) && writeAll(fd, &len, sizeof len) &&
             writeAll(fd, ph.name.data(), len);
    }
    return ok;
}

// espeak-ng carries the phase of its voice source over from one utterance to the next, so the
// same carrier comes out differently depending on what was spoken before. A fresh process per
// carrier makes every unit depend on its own carrier only.
Utterance synthesize(const char* phonemes, int rate) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        const bool ok = synthesizeTo(fds[1], phonemes, rate);
        close(fds[1]);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    std::vector<char> data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.insert(data.end(), chunk, chunk + n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("espeak-ng failed on ") + phonemes);

    std::size_t at = 0;
    const auto take = [&](void* out, std::size_t size) {
        if (at + size > data.size())
            throw std::runtime_error("short read from the synthesis process");
        std::memcpy(out, data.data() + at, size);
        at += size;
    };
    Utterance u;
    std::uint64_t n = 0;
    take(&n, sizeof n);
    u.pcm.resize(n);
    take(u.pcm.data(), n * 2);
    take(&n, sizeof n);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::int64_t pos = 0;
        std::uint64_t len = 0;
        take(&pos, sizeof pos);
        take(&len, sizeof len);
        std::string name(len, ' ');
        take(name.data(), len);
        u.phones.push_back({name, static_cast<long>(pos)});
    }
    return u;
}

// Windowed-sinc low-pass (Blackman, 127 taps, cut-off 5 kHz: flat to 4.5 kHz, -78 dB from the
// new Nyquist frequency up), then every second sample. Centred, so output sample m lines up with
// input sample 2m.
std::vector<double> halveRate(const std::vector<std::int16_t>& in) {
    constexpr int kHalf = 63;
    constexpr double kCutoff = 5000.0 / kSynthRate;
    constexpr double pi = std::numbers::pi;
    std::vector<double> h(2 * kHalf + 1);
    double sum = 0;
    for (int k = -kHalf; k <= kHalf; ++k) {
        const double sinc = k == 0 ? 2 * kCutoff : std::sin(2 * pi * kCutoff * k) / (pi * k);
        const double w =
            0.42 + 0.5 * std::cos(pi * k / kHalf) + 0.08 * std::cos(2 * pi * k / kHalf);
        h[k + kHalf] = sinc * w;
        sum += h[k + kHalf];
    }
    for (double& c : h)
        c /= sum; // unity gain at DC

    const long n = static_cast<long>(in.size());
    std::vector<double> out((in.size() + 1) / 2);
    for (long m = 0; m < static_cast<long>(out.size()); ++m) {
        double acc = 0;
        for (int k = -kHalf; k <= kHalf; ++k) {
            const long i = 2 * m + k;
            if (i >= 0 && i < n)
                acc += h[k + kHalf] * (in[i] / 32768.0);
        }
        out[m] = acc;
    }
    return out;
}

// Some espeak-ng noise sources (f most of all) ride on a slowly drifting offset; a 50 Hz
// Butterworth high-pass removes it and leaves the voice (about 100 Hz) alone.
std::vector<double> highPass(std::vector<double> x) {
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

long msToSamples(int ms) {
    return static_cast<long>(ms) * kRate / 1000;
}

// Drops silence at both ends, then fades in and out so that no unit starts or stops with a click.
std::vector<double> trimAndFade(std::vector<double> x) {
    const auto loud = [](double v) { return std::abs(v) > kSilence; };
    const auto begin = std::find_if(x.begin(), x.end(), loud);
    const auto end = std::find_if(x.rbegin(), x.rend(), loud).base();
    if (begin >= end)
        return {};
    x = std::vector<double>(begin, end);

    const long n = static_cast<long>(x.size());
    const long in = std::min(msToSamples(kFadeInMs), n);
    const long out = std::min(msToSamples(kFadeOutMs), n);
    for (long i = 0; i < in; ++i)
        x[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / in);
    for (long i = 0; i < out; ++i)
        x[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / out);
    return x;
}

double peakOf(const std::vector<double>& x) {
    double p = 0;
    for (double v : x)
        p = std::max(p, std::abs(v));
    return p;
}

// Loudness as heard: the RMS of the loudest 30 ms, so that a short burst and a long vowel compare.
double loudnessOf(const std::vector<double>& x) {
    const long n = static_cast<long>(x.size());
    const long w = std::min(msToSamples(30), n);
    double sum = 0, best = 0;
    for (long i = 0; i < n; ++i) {
        sum += x[i] * x[i];
        if (i >= w)
            sum -= x[i - w] * x[i - w];
        best = std::max(best, sum);
    }
    return w > 0 ? std::sqrt(best / w) : 0;
}

std::vector<double> cutUnit(const Unit& unit) {
    const Utterance u = synthesize(unit.phonemes, unit.rate);
    std::vector<double> x = highPass(halveRate(u.pcm));
    if (unit.first < 0)
        return trimAndFade(std::move(x));

    const std::size_t next = static_cast<std::size_t>(unit.first + unit.count);
    if (next >= u.phones.size())
        throw std::runtime_error(std::string("carrier too short for unit ") + unit.name);
    const long begin = u.phones[unit.first].pos / 2;
    const long end =
        std::min(u.phones[next].pos / 2 + msToSamples(unit.tailMs), static_cast<long>(x.size()));
    if (begin >= end)
        throw std::runtime_error(std::string("empty cut for unit ") + unit.name);
    return trimAndFade(std::vector<double>(x.begin() + begin, x.begin() + end));
}

std::vector<double> normalize(std::vector<double> x, double levelDb) {
    const double loud = loudnessOf(x);
    if (loud == 0)
        return x;
    double gain = kTargetLoud * std::pow(10.0, levelDb / 20) / loud;
    gain = std::min(gain, kPeakLimit / peakOf(x));
    for (double& v : x)
        v *= gain;
    return x;
}

std::vector<std::int16_t> toPcm(const std::vector<double>& x) {
    std::vector<std::int16_t> pcm(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        pcm[i] =
            static_cast<std::int16_t>(std::clamp(std::lround(x[i] * 32768.0), -32768L, 32767L));
    return pcm;
}

// The player derives its pause from the file size, so the header is always the canonical 44
// bytes: RIFF, a 16-byte fmt chunk and the data chunk, nothing else.
void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
    std::vector<unsigned char> b;
    const auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto u16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    const auto tag = [&b](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(t[i]));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    b.reserve(44 + dataBytes);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (std::int16_t s : pcm)
        u16(static_cast<std::uint16_t>(s));

    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

double dB(double v) {
    return v > 0 ? 20 * std::log10(v) : -99;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        std::filesystem::create_directories(dir);

        std::printf("%-7s %6s %8s %8s %8s\n", "unit", "ms", "peak dB", "loud dB", "aud ms");
        for (const Unit& unit : kUnits) {
            const std::vector<double> x = normalize(cutUnit(unit), unit.levelDb);
            if (x.empty())
                throw std::runtime_error(std::string("unit is silent: ") + unit.name);
            const std::vector<std::int16_t> pcm = toPcm(x);
            writeWav(dir / (std::string(unit.name) + ".wav"), pcm);
            const long audible = std::count_if(pcm.begin(), pcm.end(),
                                               [](std::int16_t s) { return std::abs(s) > 327; });
            std::printf("%-7s %6.1f %8.1f %8.1f %8.1f\n", unit.name, 1000.0 * x.size() / kRate,
                        dB(peakOf(x)), dB(loudnessOf(x)), 1000.0 * audible / kRate);
        }
        // A blank between words: plain digital silence.
        writeWav(dir / "spazio.wav", std::vector<std::int16_t>(kRate / 10, 0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makevoice: %s\n", e.what());
        return 1;
    }
    return 0;
}
