#pragma once

#include "sound_out.h"
#include "wav.h"

#include <cstdint>
#include <vector>

namespace platform {

class Clock;

// Builds what a sound card would have played: each recording from the moment it was started
// (on `clock`) until the next start or stop cuts it, or until it ends; silence elsewhere.
class RenderSoundOut final : public SoundOut {
public:
    RenderSoundOut(Clock& clock, AudioFormat format) : clock_(clock), format_(format) {}

    void start(const std::filesystem::path& wav) override;
    void stop() override;

    // The output from time 0 to `end`, longer when the last recording rings on past it.
    std::vector<int16_t> render(double end) const;

private:
    struct Piece {
        double time;
        std::vector<int16_t> samples; // empty: a cut to silence
    };
    Clock& clock_;
    AudioFormat format_;
    std::vector<Piece> pieces_;
};

} // namespace platform
