// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/sound_out.h"
#include "platform/wav.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace audio {

// An offline sound card with its own time: sleeping moves the time forward at once, and the
// output is what a sound card would have played, each recording from the moment it was
// started until the next start or stop cuts it (fading out as the real output does), or until
// it ends; silence elsewhere.
// The most a rendering can take: a WAV file's size fields count to 4 GiB.
inline constexpr std::uint64_t kMaxRenderBytes = 0xFFFFFFFFull - 64;

class RenderSoundOut final : public platform::SoundOut, public platform::Clock {
public:
    explicit RenderSoundOut(platform::AudioFormat format) : format_(format) {}

    void start(const std::filesystem::path& wav) override;
    void stop() override;

    double now() override { return now_; }
    void sleepUntil(double deadline) override;

    // The output from time 0 to `end`, longer when the last recording rings on past it.
    std::vector<int16_t> render(double end) const;

private:
    struct Piece {
        std::size_t from; // first sample
        std::vector<int16_t> samples;
    };
    std::size_t SampleAt(double time) const;
    void Queue(std::vector<int16_t> samples);

    platform::AudioFormat format_;
    double now_ = 0.0;
    std::vector<Piece> pieces_;
};

} // namespace audio
