// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_sound_out.h"

#include "wav_decode.h"

#include <algorithm>
#include <cmath>

namespace audio {

std::size_t RenderSoundOut::SampleAt(double time) const {
    return std::size_t(std::llround(std::max(time, 0.0) * format_.rate)) *
           std::size_t(format_.channels);
}

void RenderSoundOut::Queue(std::vector<int16_t> samples) {
    const std::size_t from = SampleAt(now_);
    std::span<const int16_t> rest;
    if (!pieces_.empty()) {
        const Piece& last = pieces_.back();
        const std::size_t played = from - last.from;
        if (played < last.samples.size())
            rest = std::span(last.samples).subspan(played);
    }
    pieces_.push_back({from, platform::Splice(rest, std::move(samples), format_)});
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

std::vector<int16_t> RenderSoundOut::render(double end) const {
    std::vector<int16_t> out(SampleAt(end), 0);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        std::size_t until = piece.from + piece.samples.size();
        if (i + 1 < pieces_.size())
            until = std::min(until, pieces_[i + 1].from);
        if (until <= piece.from)
            continue;
        if (until > out.size())
            out.resize(until, 0);
        std::copy_n(piece.samples.begin(), until - piece.from,
                    out.begin() + std::ptrdiff_t(piece.from));
    }
    return out;
}

} // namespace audio
