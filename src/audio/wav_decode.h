// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wav.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace audio {

// A recording is not decoded when it would take more than this once converted to the output's
// format.
inline constexpr std::uintmax_t kMaxDecodedBytes = 512u << 20;

// Decodes any WAV the sound library can read (8- or 16-bit PCM, mono or stereo, 1 to 192 kHz,
// and its other codecs) and converts it to `format`, samples interleaved. Nothing when the file
// is missing, not a regular file, corrupt, too large or in a format that cannot be converted.
// Chunk sizes that claim more than the file holds are held to what it holds.
std::optional<std::vector<int16_t>> LoadWavAs(const std::filesystem::path& wav,
                                              platform::AudioFormat format);

} // namespace audio
