// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/sdl_sound_out.h"
#include "platform/clock.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fakes {

// The 16-bit samples SDL's file-writing driver has written to `file` so far.
inline std::vector<int16_t> ReadCapture(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> samples(raw.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// What the real SDL output wrote to SDL's file-writing driver while `play` used it. Runs in
// real time: the driver takes the samples as a sound card would.
inline std::vector<int16_t>
CaptureSdlOutput(platform::AudioFormat format,
                 const std::function<void(audio::SdlSoundOut&, platform::Clock&)>& play) {
    QTemporaryDir tmp;
    const std::string capture = tmp.path().toStdString() + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    {
        platform::SteadyClock clock;
        audio::SdlSoundOut sound(format);
        if (!sound.silent()) {
            play(sound, clock);
            sound.waitUntilQuiet(clock);
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    return ReadCapture(capture);
}

} // namespace fakes
