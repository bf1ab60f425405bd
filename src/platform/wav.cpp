#include "wav.h"

#include <SDL.h>

#include <cstring>
#include <system_error>

namespace platform {

namespace {

struct LoadedWav {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~LoadedWav() { SDL_FreeWAV(data); }
};

bool Load(const std::filesystem::path& wav, LoadedWav& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wav, ec);
    if (ec || size > kMaxWavBytes || !std::filesystem::is_regular_file(wav, ec))
        return false;
    return SDL_LoadWAV(wav.string().c_str(), &out.spec, &out.data, &out.length) != nullptr;
}

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

} // namespace

std::optional<std::vector<int16_t>> LoadWavAs(const std::filesystem::path& wav,
                                              AudioFormat format) {
    LoadedWav in;
    if (!Load(wav, in))
        return std::nullopt;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, in.spec.format, in.spec.channels, in.spec.freq, AUDIO_S16SYS,
                          Uint8(format.channels), format.rate) < 0)
        return std::nullopt;
    std::vector<Uint8> buffer(std::size_t(in.length) * std::size_t(cvt.len_mult) + 16);
    std::memcpy(buffer.data(), in.data, in.length);
    cvt.buf = buffer.data();
    cvt.len = int(in.length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        return std::nullopt;
    const std::size_t bytes = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(in.length);
    const std::size_t frame = 2 * std::size_t(format.channels);
    std::vector<int16_t> samples((bytes / frame) * std::size_t(format.channels));
    std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return samples;
}

std::optional<AudioFormat> ProbeWavFormat(const std::filesystem::path& wav) {
    LoadedWav in;
    if (!Load(wav, in))
        return std::nullopt;
    return AudioFormat{in.spec.freq, in.spec.channels};
}

std::string EncodeWav(const std::vector<int16_t>& samples, AudioFormat format) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const uint32_t blockAlign = uint32_t(2 * format.channels);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, uint32_t(format.channels), 2);
    PutLe(out, uint32_t(format.rate), 4);
    PutLe(out, uint32_t(format.rate) * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLe(out, uint16_t(s), 2);
    return out;
}

} // namespace platform
