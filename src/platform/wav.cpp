// SPDX-License-Identifier: GPL-3.0-or-later
#include "wav.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

struct LoadedWav {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~LoadedWav() { SDL_FreeWAV(data); }
};

uint32_t GetLe(const std::string& bytes, std::size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

void SetLe32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Rates and channel counts that a recording may have; anything else is a broken header.
constexpr uint32_t kMinRate = 1000, kMaxRate = 192000;
constexpr uint32_t kMaxChannels = 8;

// Reads a WAV whole (a regular file up to kMaxWavBytes) and checks its chunks against the file:
// sizes that claim more than the file holds are cut to what is there, so the decoder never
// reserves memory for bytes that do not exist. The format chunk must be sane.
std::optional<std::string> ReadCheckedWav(const std::filesystem::path& wav,
                                          AudioFormat* format = nullptr) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wav, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(wav, ec);
    if (ec || size > kMaxWavBytes || size < 12)
        return std::nullopt;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size)))
        return std::nullopt;
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    SetLe32(bytes, 4, uint32_t(bytes.size() - 8));
    bool sane = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t room = bytes.size() - (at + 8);
        std::size_t length = GetLe(bytes, at + 4, 4);
        if (length > room) {
            length = room;
            SetLe32(bytes, at + 4, uint32_t(length));
        }
        if (id == "fmt ") {
            if (length < 16)
                return std::nullopt;
            const uint32_t channels = GetLe(bytes, at + 10, 2);
            const uint32_t rate = GetLe(bytes, at + 12, 4);
            if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate)
                return std::nullopt;
            if (format)
                *format = AudioFormat{int(rate), int(channels)};
            sane = true;
        }
        if (id == "data")
            break;
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    if (!sane)
        return std::nullopt;
    return bytes;
}

bool Load(const std::filesystem::path& wav, LoadedWav& out) {
    const auto bytes = ReadCheckedWav(wav);
    if (!bytes)
        return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    return rw && SDL_LoadWAV_RW(rw, 1, &out.spec, &out.data, &out.length) != nullptr;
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
    if (in.length == 0 || !in.data)
        return std::vector<int16_t>{};
    // A slow recording turned into a fast stereo output grows hundreds of times over.
    if (double(in.length) * cvt.len_mult > double(kMaxDecodedBytes))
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
    if (!samples.empty())
        std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return samples;
}

std::optional<AudioFormat> ProbeWavFormat(const std::filesystem::path& wav) {
    AudioFormat format;
    if (!ReadCheckedWav(wav, &format))
        return std::nullopt;
    return format;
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
