// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/sound_out.h"
#include "platform/wav.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace audio {

// Plays something on a sound card, timed by a clock; played again, it plays the same.
using Performance = std::function<void(platform::SoundOut& sound, platform::Clock& clock)>;

struct RenderedFile {
    enum class Outcome { Written, TooLong, WriteFailed };
    Outcome outcome = Outcome::WriteFailed;
    double seconds = 0;     // how long the performance lasts
    std::size_t frames = 0; // the frames written
    std::string error;      // why the file could not be written, in Italian
};

// Writes to `target` as a WAV file what a sound card would play of `perform`, as the performance
// goes on, holding only what is still sounding. The target is replaced safely (a new file
// renamed over it at the end); a performance too long for a WAV file is refused before anything
// is written, and on every failure the target stays as it was.
RenderedFile RenderToWav(const std::filesystem::path& target, platform::AudioFormat format,
                         const Performance& perform);

} // namespace audio
