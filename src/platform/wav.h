// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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
// Nor is one that would take more than this once converted to the output's format.
inline constexpr std::uintmax_t kMaxDecodedBytes = 512u << 20;

// Decodes any WAV the sound library can read (8- or 16-bit PCM, mono or stereo, 1 to 192 kHz,
// and its other codecs) and converts it to `format`, samples interleaved. Nothing when the file
// is missing, not a regular file, corrupt, too large or in a format that cannot be converted.
// Chunk sizes that claim more than the file holds are held to what it holds.
std::optional<std::vector<int16_t>> LoadWavAs(const std::filesystem::path& wav, AudioFormat format);

// The rate and channel count of a WAV, from a header that LoadWavAs would accept.
std::optional<AudioFormat> ProbeWavFormat(const std::filesystem::path& wav);

// A canonical WAV file (44-byte header, PCM 16-bit) holding `samples`.
std::string EncodeWav(const std::vector<int16_t>& samples, AudioFormat format);

} // namespace platform
