// SPDX-License-Identifier: GPL-3.0-or-later
#include "wav_decode.h"

#include <SDL.h>

#include <cstring>

namespace audio {

namespace {

// Owns the buffer that SDL_LoadWAV_RW allocates and frees it with SDL_FreeWAV on every return from
// LoadWavAs. `data` stays nullptr until a load succeeds.
struct LoadedWav {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~LoadedWav() { SDL_FreeWAV(data); }
};

bool Load(const std::filesystem::path& wav, LoadedWav& out) {
    const auto bytes = platform::ReadCheckedWav(wav);
    if (!bytes)
        return false;
    // The 1 passed to SDL_LoadWAV_RW makes SDL close `rw` itself, on success or failure. The
    // checked bytes in `bytes` must stay alive until that call returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    return rw && SDL_LoadWAV_RW(rw, 1, &out.spec, &out.data, &out.length) != nullptr;
}

} // namespace

std::optional<std::vector<int16_t>> LoadWavAs(const std::filesystem::path& wav,
                                              platform::AudioFormat format) {
    LoadedWav in;
    if (!Load(wav, in))
        return std::nullopt;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, in.spec.format, in.spec.channels, in.spec.freq, AUDIO_S16SYS,
                          Uint8(format.channels), format.rate) < 0)
        return std::nullopt;
    // This is tested after the converter is built, so a format that cannot be converted fails even
    // when the recording is empty.
    if (in.length == 0 || !in.data)
        return std::vector<int16_t>{};
    // A slow recording turned into a fast stereo output grows hundreds of times over.
    if (double(in.length) * cvt.len_mult > double(kMaxDecodedBytes))
        return std::nullopt;
    // SDL_ConvertAudio converts in place in cvt.buf, so the buffer must hold the input length
    // times len_mult, not just the input.
    std::vector<Uint8> buffer(std::size_t(in.length) * std::size_t(cvt.len_mult) + 16);
    std::memcpy(buffer.data(), in.data, in.length);
    cvt.buf = buffer.data();
    cvt.len = int(in.length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        return std::nullopt;
    // When no conversion is needed, the input bytes are already in the output format and len_cvt
    // is not filled.
    const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(in.length);
    const std::size_t frame = 2 * std::size_t(format.channels);
    // Only whole frames are kept. For example, 10 bytes of 16-bit stereo (a 4-byte frame) give 2
    // frames, that is 4 samples, and the last 2 bytes are dropped.
    std::vector<int16_t> samples((bytes / frame) * std::size_t(format.channels));
    if (!samples.empty())
        std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return samples;
}

} // namespace audio
