// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Signed 16-bit PCM at a given rate and channel count: the one format we play and write.
struct AudioFormat {
    int rate = 11025;
    int channels = 1;
    bool operator==(const AudioFormat&) const = default;
};

// Recordings larger than this are treated as unplayable rather than loaded whole.
inline constexpr std::uintmax_t kMaxWavBytes = 64u << 20;
// Reads a WAV whole (a regular file up to kMaxWavBytes) and checks its chunks against the file:
// sizes that claim more than the file holds are cut to what is there, so a decoder never
// reserves memory for bytes that do not exist. Nothing unless the format chunk is sane; its
// rate and channel count go to `format` when given.
std::optional<std::string> ReadCheckedWav(const std::filesystem::path& wav,
                                          AudioFormat* format = nullptr);

// The rate and channel count of a WAV, from a header that ReadCheckedWav accepts.
std::optional<AudioFormat> ProbeWavFormat(const std::filesystem::path& wav);

// The 44-byte header of a canonical WAV file whose samples take `dataBytes`.
inline constexpr std::size_t kWavHeaderBytes = 44;
std::string WavHeader(AudioFormat format, uint32_t dataBytes);

// Appends `samples` to `out` as a WAV file stores them: 16 bits, little-endian.
void AppendSamples(std::string& out, std::span<const int16_t> samples);

// A canonical WAV file (44-byte header, PCM 16-bit) holding `samples`.
std::string EncodeWav(const std::vector<int16_t>& samples, AudioFormat format);

} // namespace platform
