// SPDX-License-Identifier: GPL-3.0-or-later
#include "wav.h"

#include <fstream>
#include <system_error>

namespace platform {

namespace {

// Reads `width` bytes at `at` little-endian, last byte first: 44 AC 00 00 gives 0xAC44, 44100. The
// caller keeps them inside `bytes`.
uint32_t GetLe(const std::string& bytes, std::size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// Overwrites four bytes in place; `bytes` must already hold them.
void SetLe32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Rates and channel counts that a recording may have; anything else is a broken header.
constexpr uint32_t kMinRate = 1000, kMaxRate = 192000;
constexpr uint32_t kMaxChannels = 8;

} // namespace

std::optional<std::string> ReadCheckedWav(const std::filesystem::path& wav, AudioFormat* format) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wav, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(wav, ec);
    // Fewer than 12 bytes cannot hold the RIFF id, its size and WAVE, which are compared next.
    if (ec || size > kMaxWavBytes || size < 12)
        return std::nullopt;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size)))
        return std::nullopt;
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    // The RIFF size becomes what the file holds after its first eight bytes, whatever the header
    // claimed.
    SetLe32(bytes, 4, uint32_t(bytes.size() - 8));
    bool sane = false;
    std::size_t at = 12;
    // Walks the chunks from byte 12 while a whole 8-byte chunk header remains.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t room = bytes.size() - (at + 8);
        std::size_t length = GetLe(bytes, at + 4, 4);
        // A length past the end is cut and written back: with 100 bytes left after a header
        // claiming 4096, the chunk becomes 100 long.
        if (length > room) {
            length = room;
            SetLe32(bytes, at + 4, uint32_t(length));
        }
        if (id == "fmt ") {
            if (length < 16)
                return std::nullopt;
            // Channels and rate follow the 2-byte format tag, 2 and 4 bytes into the chunk body; a
            // later format chunk overrides an earlier one.
            const uint32_t channels = GetLe(bytes, at + 10, 2);
            const uint32_t rate = GetLe(bytes, at + 12, 4);
            if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate)
                return std::nullopt;
            if (format)
                *format = AudioFormat{int(rate), int(channels)};
            sane = true;
        }
        // A format chunk after the data chunk is never reached, so such a file is refused.
        if (id == "data")
            break;
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    if (!sane)
        return std::nullopt;
    return bytes;
}

std::optional<AudioFormat> ProbeWavFormat(const std::filesystem::path& wav) {
    AudioFormat format;
    if (!ReadCheckedWav(wav, &format))
        return std::nullopt;
    return format;
}

std::string WavHeader(AudioFormat format, uint32_t dataBytes) {
    // Two bytes per sample per channel: stereo at 22050 Hz takes 4 bytes a frame, 88200 a second.
    const uint32_t blockAlign = uint32_t(2 * format.channels);
    std::string out;
    out += "RIFF";
    // 36 is the 44-byte header less the 8 bytes of "RIFF" and this size field.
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
    return out;
}

void AppendSamples(std::string& out, std::span<const int16_t> samples) {
    for (int16_t s : samples)
        PutLe(out, uint16_t(s), 2);
}

std::string EncodeWav(const std::vector<int16_t>& samples, AudioFormat format) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string out = WavHeader(format, dataBytes);
    // Room for the whole file, so the samples append without regrowing.
    out.reserve(out.size() + dataBytes);
    AppendSamples(out, samples);
    return out;
}

} // namespace platform
