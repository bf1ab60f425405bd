// SPDX-License-Identifier: GPL-3.0-or-later
#include "sdl_sound_out.h"

#include "wav_decode.h"

#include "platform/clock.h"

#include <SDL.h>

#include <algorithm>

namespace audio {

SdlSoundOut::SdlSoundOut(platform::AudioFormat format) : format_(format) {
    // Only sound is wanted from SDL: the windows handle Ctrl+C and the like themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    // About 20 ms a buffer, so a new recording cuts the old one without a lag.
    want.samples = 256;
    while (want.samples < format.rate / 50 && want.samples < 4096)
        want.samples *= 2;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlSoundOut::~SdlSoundOut() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (sdlStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundOut::start(const std::filesystem::path& wav) {
    if (device_ == 0)
        return;
    // Decode first, so the old recording is cut only when the new one is ready to follow.
    auto samples = LoadWavAs(wav, format_);
    Queue(samples ? std::move(*samples) : std::vector<int16_t>{});
}

void SdlSoundOut::stop() {
    if (device_ != 0)
        Queue({});
}

void SdlSoundOut::Queue(std::vector<int16_t> samples) {
    SDL_LockAudioDevice(device_);
    // Each start replaces the whole queue, so what is left in it is the end of queued_.
    const std::size_t frame = std::size_t(format_.channels);
    const std::size_t left =
        std::min(std::size_t(SDL_GetQueuedAudioSize(device_)) / 2 / frame * frame, queued_.size());
    queued_ = platform::Splice(std::span(queued_).last(left), std::move(samples), format_);
    SDL_ClearQueuedAudio(device_);
    if (!queued_.empty())
        SDL_QueueAudio(device_, queued_.data(), Uint32(queued_.size() * 2));
    SDL_UnlockAudioDevice(device_);
}

void SdlSoundOut::waitUntilQuiet(platform::Clock& clock, double limit) {
    if (device_ == 0)
        return;
    const double end = clock.now() + limit;
    while (SDL_GetQueuedAudioSize(device_) > 0 && clock.now() < end)
        clock.sleepUntil(clock.now() + 0.01);
    // What the device already took still has to leave the buffer.
    clock.sleepUntil(clock.now() + 0.05);
}

} // namespace audio
