// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_out.h"
#include "platform/wav.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Clock;
}

namespace audio {

// Plays recordings through SDL's default audio output, opened once in `format` (recordings
// in other formats are converted). With no usable sound device every recording is silence,
// and callers keep their own timing, so a program without sound behaves the same, quietly.
class SdlSoundOut final : public platform::SoundOut {
public:
    explicit SdlSoundOut(platform::AudioFormat format = {});
    ~SdlSoundOut() override;
    SdlSoundOut(const SdlSoundOut&) = delete;
    SdlSoundOut& operator=(const SdlSoundOut&) = delete;

    void start(const std::filesystem::path& wav) override;
    void stop() override;

    bool silent() const { return device_ == 0; }
    // Why the output is silent; empty when it is not.
    const std::string& deviceError() const { return error_; }
    // Returns when what was started has finished sounding (at most `limit` seconds).
    void waitUntilQuiet(platform::Clock& clock, double limit = 30.0);

private:
    // Replaces what is queued by `samples`, fading out what was still to play.
    void Queue(std::vector<int16_t> samples);

    platform::AudioFormat format_;
    bool sdlStarted_ = false;
    uint32_t device_ = 0;
    std::string error_;
    std::vector<int16_t> queued_; // what was last handed to the device
};

} // namespace audio
