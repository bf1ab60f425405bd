// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings: the voice's WAV files, measured at start-up and loaded to be played.

#include "audio/wav_decode.h"
#include "fuzz_support.h"
#include "platform/wav.h"
#include "speech/durations.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first recording of a voice folder, as the programs look it up.
    const auto program = fuzz::WorkFolder();
    static const bool made = [&] {
        std::filesystem::create_directories(program / "wav");
        return true;
    }();
    (void)made;
    const auto wav = program / "wav" / "a.wav";
    fuzz::WriteFile(wav, data, size);

    const auto format = platform::ProbeWavFormat(wav);
    if (format && (format->rate < 1 || format->channels < 1))
        std::abort();
    for (const platform::AudioFormat out :
         {platform::AudioFormat{11025, 1}, platform::AudioFormat{44100, 2}}) {
        if (const auto samples = audio::LoadWavAs(wav, out)) {
            if (samples->size() % std::size_t(out.channels) != 0 ||
                samples->size() * 2 > audio::kMaxDecodedBytes)
                std::abort();
        }
    }
    speech::VoiceFormat(program);
    speech::MeasureUnitDurations(program);
    return 0;
}
