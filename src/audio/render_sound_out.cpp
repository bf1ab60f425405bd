// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_sound_out.h"

#include "wav_decode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace audio {

std::size_t RenderSoundOut::SampleAt(double time) const {
    return std::size_t(std::llround(std::max(time, 0.0) * format_.rate)) *
           std::size_t(format_.channels);
}

void RenderSoundOut::EmitUntil(std::size_t until) {
    const std::size_t ringsUntil = playingFrom_ + playing_.size();
    if (emitted_ < std::min(until, ringsUntil)) {
        const std::size_t to = std::min(until, ringsUntil);
        sink_(std::span(playing_).subspan(emitted_ - playingFrom_, to - emitted_));
        emitted_ = to;
    }
    // Hours of silence go out a slice at a time.
    static constexpr std::array<int16_t, 8192> kSilence{};
    while (emitted_ < until) {
        const std::size_t n = std::min(until - emitted_, kSilence.size());
        sink_(std::span(kSilence).first(n));
        emitted_ += n;
    }
}

void RenderSoundOut::Queue(std::vector<int16_t> samples) {
    // Starts only move forward: everything before this one is settled.
    const std::size_t from = SampleAt(now_);
    EmitUntil(from);
    std::span<const int16_t> rest;
    const std::size_t played = from - playingFrom_;
    if (played < playing_.size())
        rest = std::span(playing_).subspan(played);
    playing_ = platform::Splice(rest, std::move(samples), format_);
    playingFrom_ = from;
}

void RenderSoundOut::start(const std::filesystem::path& wav) {
    // Past what a WAV file can hold nothing more will be written: not worth decoding.
    if (double(SampleAt(now_)) * 2 > double(kMaxRenderBytes))
        return;
    auto samples = LoadWavAs(wav, format_);
    Queue(samples ? std::move(*samples) : std::vector<int16_t>{});
}

void RenderSoundOut::stop() {
    Queue({});
}

void RenderSoundOut::sleepUntil(double deadline) {
    now_ = std::max(now_, deadline);
}

void RenderSoundOut::finish(double end) {
    EmitUntil(std::max(SampleAt(end), playingFrom_ + playing_.size()));
    playing_ = {};
}

} // namespace audio
