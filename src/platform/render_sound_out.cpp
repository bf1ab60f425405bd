/*
 * Each start or stop is stored as a piece stamped with the clock's time; a stop, or a file that
 * fails to load, is an empty piece and so only cuts the one before it. render lays each piece onto
 * silence from its start frame, cut where the next piece begins.
 */
#include "render_sound_out.h"

#include "clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

void RenderSoundOut::start(const std::filesystem::path& wav) {
    auto samples = LoadWavAs(wav, format_);
    pieces_.push_back({clock_.now(), samples ? std::move(*samples) : std::vector<int16_t>{}});
}

void RenderSoundOut::stop() {
    pieces_.push_back({clock_.now(), {}});
}

std::vector<int16_t> RenderSoundOut::render(double end) const {
    const auto channels = std::size_t(format_.channels);
    auto frameAt = [&](double t) {
        return std::size_t(std::llround(std::max(t, 0.0) * format_.rate));
    };
    std::vector<int16_t> out(frameAt(end) * channels, 0);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // Times become interleaved sample indices: at 8000 Hz stereo, a piece at 0.5 s starts at
        // frame 4000, index 8000; negative times count as 0.
        const std::size_t from = frameAt(pieces_[i].time) * channels;
        std::size_t until = from + pieces_[i].samples.size();
        if (i + 1 < pieces_.size())
            until = std::min(until, frameAt(pieces_[i + 1].time) * channels);
        if (until <= from)
            continue;
        if (until > out.size())
            out.resize(until, 0);
        std::copy_n(pieces_[i].samples.begin(), until - from, out.begin() + std::ptrdiff_t(from));
    }
    return out;
}

} // namespace platform
