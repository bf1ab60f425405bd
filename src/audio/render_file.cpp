// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_file.h"

#include "platform/files.h"
#include "render_sound_out.h"

#include <algorithm>

namespace audio {

namespace {

// Keeps the time and plays nothing: how long a performance lasts, without decoding a sound.
class Stopwatch final : public platform::SoundOut, public platform::Clock {
public:
    void start(const std::filesystem::path&) override {}
    void stop() override {}
    double now() override { return now_; }
    void sleepUntil(double deadline) override { now_ = std::max(now_, deadline); }

private:
    double now_ = 0.0;
};

// Samples go to the file in pieces of this size.
constexpr std::size_t kPieceBytes = 256 * 1024;

bool Fits(double seconds, platform::AudioFormat format) {
    return seconds * format.rate * format.channels * 2.0 < double(kMaxRenderBytes);
}

} // namespace

RenderedFile RenderToWav(const std::filesystem::path& target, platform::AudioFormat format,
                         const Performance& perform) {
    RenderedFile result;
    Stopwatch stopwatch;
    perform(stopwatch, stopwatch);
    result.seconds = stopwatch.now();
    if (!Fits(result.seconds, format)) {
        result.outcome = RenderedFile::Outcome::TooLong;
        return result;
    }

    platform::SafeFileWriter file;
    // The sizes are known only at the end: the header is written again then.
    bool writing = file.open(target) && file.write(platform::WavHeader(format, 0));
    std::uint64_t dataBytes = 0;
    bool tooLong = false;
    std::string piece;
    auto flush = [&] {
        writing = writing && file.write(piece);
        piece.clear();
    };
    RenderSoundOut sound(format, [&](std::span<const int16_t> samples) {
        dataBytes += samples.size() * 2;
        tooLong = tooLong || dataBytes > kMaxRenderBytes; // a last recording ringing on
        if (!writing || tooLong)
            return;
        platform::AppendSamples(piece, samples);
        if (piece.size() >= kPieceBytes)
            flush();
    });
    if (writing)
        perform(sound, sound);
    sound.finish(sound.now());
    flush();
    if (tooLong) {
        result.outcome = RenderedFile::Outcome::TooLong;
        return result; // the new file goes with `file`
    }
    if (writing && file.overwrite(0, platform::WavHeader(format, std::uint32_t(dataBytes))) &&
        file.commit()) {
        result.outcome = RenderedFile::Outcome::Written;
        result.frames = std::size_t(dataBytes / 2 / std::size_t(format.channels));
    } else {
        result.error = file.error();
    }
    return result;
}

} // namespace audio
