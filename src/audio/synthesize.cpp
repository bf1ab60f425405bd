// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesize.h"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <clocale>
#include <mutex>
#include <string>
#include <string_view>

namespace audio {

namespace {

// Chosen for a child of 2 to 6 by comparing the Italian variants on one sentence: Annie at
// pitch 60 speaks at a median 235 Hz (162-306 Hz, 11 semitones of intonation), has no echo or
// breath noise, and keeps its consonants about 3 dB under the vowels where the other female
// variants drop them 7-14 dB (f1-f5 also add echo or breath noise, which blurs consonants).
constexpr const char* kVoice = "it+Annie";
constexpr int kPitch = 60;
constexpr int kPitchRange = 50;

// espeak-ng's state is process-wide; this is what it was last set up with.
struct Engine {
    bool started = false; // espeak-ng initialised with `path`
    std::optional<std::string> path;
    bool voiceSet = false;
};

std::mutex engineMutex;
Engine engine;

struct Output {
    const SampleSink* sink;
    bool stopped = false;
};

int Deliver(short* wav, int count, espeak_EVENT* events) {
    auto* out = static_cast<Output*>(events->user_data);
    for (int at = 0; wav != nullptr && at < count && !out->stopped;) {
        const int size = std::min(count - at, int(kMaxPieceSamples));
        out->stopped = !(*out->sink)(std::span<const int16_t>(wav + at, std::size_t(size)));
        at += size;
    }
    // Non-zero stops the synthesis.
    return out->stopped ? 1 : 0;
}

bool Start(const char* dataPath) {
    const std::optional<std::string> path =
        dataPath ? std::optional<std::string>(dataPath) : std::nullopt;
    if (engine.started && engine.path == path)
        return true;
    // espeak-ng's first start leaves a helper thread that a second espeak_ng_Terminate waits
    // on for ever, so it is never terminated: starting again just loads the data again.
    engine = {};
    // espeak-ng sets LC_CTYPE to a UTF-8 locale for itself; Qt and the rest of the program
    // keep theirs. Its text handling does not depend on it.
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    espeak_ng_InitializePath(dataPath);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    std::setlocale(LC_CTYPE, ctype.c_str());
    if (status != ENS_OK)
        return false;
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK ||
        espeak_ng_GetSampleRate() != kSampleRate)
        return false;
    espeak_SetSynthCallback(Deliver);
    engine.started = true;
    engine.path = path;
    return true;
}

bool SetVoice() {
    if (engine.voiceSet)
        return true;
    if (espeak_ng_SetVoiceByName(kVoice) != ENS_OK)
        return false;
    // A data folder without the Italian language still finds the voice in the list espeak-ng
    // made before, and then speaks with no language at all.
    const espeak_VOICE* voice = espeak_GetCurrentVoice();
    // `languages` starts with a priority byte.
    if (voice == nullptr || voice->languages == nullptr ||
        std::string_view(voice->languages).find("it") == std::string_view::npos)
        return false;
    engine.voiceSet = espeak_ng_SetParameter(espeakPITCH, kPitch, 0) == ENS_OK &&
                      espeak_ng_SetParameter(espeakRANGE, kPitchRange, 0) == ENS_OK;
    return engine.voiceSet;
}

} // namespace

bool StreamItalian(const QString& text, int wordsPerMinute, const SampleSink& sink,
                   const char* dataPath) {
    std::lock_guard lock(engineMutex);
    if (!Start(dataPath) || !SetVoice())
        return false;
    if (espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0) != ENS_OK)
        return false;
    if (text.isEmpty())
        return true;
    Output out{&sink};
    const QByteArray utf8 = text.toUtf8();
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                             espeakCHARS_UTF8, nullptr, &out);
    if (out.stopped)
        return true;
    if (status != ENS_OK) {
        // Choose the voice again next time, in case the failure left it half set.
        engine.voiceSet = false;
        return false;
    }
    return true;
}

std::optional<std::vector<int16_t>> SynthesizeItalian(const QString& text, int wordsPerMinute,
                                                      const char* dataPath,
                                                      const std::atomic<bool>* cancel) {
    std::vector<int16_t> samples;
    const auto keep = [&](std::span<const int16_t> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
        return cancel == nullptr || !cancel->load();
    };
    if (!StreamItalian(text, wordsPerMinute, keep, dataPath))
        return std::nullopt;
    return samples;
}

} // namespace audio
