// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/sound_out.h"
#include "platform/wav.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace audio {

// The most a rendering can take: a WAV file's size fields count to 4 GiB.
inline constexpr std::uint64_t kMaxRenderBytes = 0xFFFFFFFFull - 64;

// An offline sound card with its own time: sleeping moves the time forward at once, and the
// output is what a sound card would have played, each recording from the moment it was
// started until the next start or stop cuts it (fading out as the real output does), or until
// it ends; silence elsewhere.
// The output goes to `sink` in order as soon as nothing can change it any more, that is up to
// the start of the recording now playing: only that recording is held, however long the output.
class RenderSoundOut final : public platform::SoundOut, public platform::Clock {
public:
    using Sink = std::function<void(std::span<const int16_t> samples)>;
    RenderSoundOut(platform::AudioFormat format, Sink sink)
        : format_(format), sink_(std::move(sink)) {}

    void start(const std::filesystem::path& wav) override;
    void stop() override;

    double now() override { return now_; }
    void sleepUntil(double deadline) override;

    // Hands the sink the rest of the output up to `end`, longer when the last recording rings
    // on past it. Nothing is played after.
    void finish(double end);

private:
    std::size_t SampleAt(double time) const;
    void Queue(std::vector<int16_t> samples);
    // Hands the sink the output up to sample `until`: what plays of the current recording,
    // then silence.
    void EmitUntil(std::size_t until);

    platform::AudioFormat format_;
    Sink sink_;
    double now_ = 0.0;
    std::size_t emitted_ = 0;      // samples handed to the sink
    std::size_t playingFrom_ = 0;  // where the current recording starts
    std::vector<int16_t> playing_; // the current recording, as it plays whole
};

} // namespace audio
