// SPDX-License-Identifier: GPL-3.0-or-later
#include "durations.h"

#include "platform/files.h"

namespace speech {

// Apart from the durations: probing decodes a recording, which only the players need.
platform::AudioFormat VoiceFormat(const std::filesystem::path& programFolder) {
    const auto first = platform::FindFileNoCase(programFolder, DurationFileName(0));
    const auto format = first ? platform::ProbeWavFormat(*first) : std::nullopt;
    return format.value_or(platform::AudioFormat{});
}

} // namespace speech
