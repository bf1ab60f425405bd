// SPDX-License-Identifier: GPL-3.0-or-later
#include "espeak_voice.h"

#include "synthesize.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace audio {

namespace {

// espeak-ng starts in a few milliseconds; a slow disk must not freeze the window.
constexpr auto kStartWait = std::chrono::milliseconds(300);
// SDL tells no one when it has played a piece: a full device is looked at again this often.
constexpr auto kQueuePoll = std::chrono::milliseconds(20);
constexpr Uint32 kMaxQueuedBytes = Uint32(EspeakVoice::kMaxQueuedSeconds * kSampleRate) * 2;

uint32_t OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // SDL converts to whatever the device takes.
    return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

} // namespace

EspeakVoice::EspeakVoice(const char* dataPath)
    : dataPath_(dataPath ? std::optional<std::string>(dataPath) : std::nullopt) {
    // Only sound is wanted from SDL: the windows handle Ctrl+C and the like themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    sdlStarted_ = true;
    device_ = OpenDevice();
    if (device_ == 0)
        return;
    quiet_ = false;
    SDL_PauseAudioDevice(device_, 0);
    worker_ = std::thread([this] { Run(); });
}

EspeakVoice::~EspeakVoice() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (sdlStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool EspeakVoice::say(const QString& text, platform::SpeakMode mode) {
    if (quiet_)
        return true;
    std::unique_lock lock(mutex_);
    if (mode != platform::SpeakMode::Wait)
        jobs_.clear();
    if (mode == platform::SpeakMode::Interrupt) {
        ++generation_;
        if (device_ != 0)
            SDL_ClearQueuedAudio(device_);
        // A worker waiting for room on the device sees the change now.
        wake_.notify_all();
    }
    if (!DeviceWorks())
        return false;
    if (engine_ == Engine::Failed) {
        engine_ = Engine::Starting;
        wake_.notify_one();
    }
    started_.wait_for(lock, kStartWait, [this] { return engine_ != Engine::Starting; });
    if (engine_ == Engine::Failed)
        return false;
    // Still starting after the wait: the text waits too, and goes if the start fails.
    jobs_.push_back({text, speed_});
    wake_.notify_one();
    return true;
}

void EspeakVoice::setSpeed(int wordsPerMinute) {
    speed_ = std::clamp(wordsPerMinute, 130, 290);
}

void EspeakVoice::finish(std::chrono::milliseconds limit) {
    if (quiet_)
        return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    if (!idle_.wait_until(lock, deadline, [this] {
            return stop_ || engine_ == Engine::Failed || (jobs_.empty() && !synthesising_);
        }))
        return;
    // Then until the device has played what was queued on it.
    while (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.lock();
    }
}

bool EspeakVoice::pending() {
    if (quiet_)
        return false;
    std::lock_guard lock(mutex_);
    if (engine_ == Engine::Failed)
        return false;
    return !jobs_.empty() || synthesising_ || (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0);
}

double EspeakVoice::queuedSeconds() {
    std::lock_guard lock(mutex_);
    return device_ == 0 ? 0.0 : double(SDL_GetQueuedAudioSize(device_)) / 2 / kSampleRate;
}

bool EspeakVoice::DeviceWorks() {
    if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED)
        return true;
    // Unplugged, or the sound server went away: try a new device.
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = OpenDevice();
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 0);
    return device_ != 0;
}

void EspeakVoice::Run() {
    const char* path = dataPath_ ? dataPath_->c_str() : nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stop_ || engine_ == Engine::Starting ||
                   (engine_ == Engine::Ready && !jobs_.empty());
        });
        if (stop_)
            return;
        if (engine_ == Engine::Starting) {
            lock.unlock();
            const bool ready = SynthesizeItalian({}, kDefaultSpeed, path).has_value();
            lock.lock();
            engine_ = ready ? Engine::Ready : Engine::Failed;
            if (!ready)
                jobs_.clear();
            started_.notify_all();
            idle_.notify_all();
            continue;
        }
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        synthesising_ = true;
        const uint64_t generation = generation_;
        lock.unlock();
        const bool spoken = StreamItalian(
            job.text, job.wordsPerMinute,
            [this, generation](std::span<const int16_t> piece) { return Queue(piece, generation); },
            path);
        lock.lock();
        synthesising_ = false;
        idle_.notify_all();
        if (stop_)
            return;
        if (!spoken) {
            // Reported by the next speak, which starts the engine again.
            engine_ = Engine::Failed;
            jobs_.clear();
            idle_.notify_all();
        }
    }
}

// False stops the text: the voice is stopping, the text was interrupted, or the device went away
// (the next speak opens a new one).
bool EspeakVoice::Queue(std::span<const int16_t> piece, uint64_t generation) {
    std::unique_lock lock(mutex_);
    const auto goOn = [this, generation] {
        return !stop_ && generation == generation_ && device_ != 0 &&
               SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
    };
    // The destructor's and an interruption's notify end the wait at once.
    while (goOn() && SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes)
        wake_.wait_for(lock, kQueuePoll);
    return goOn() && SDL_QueueAudio(device_, piece.data(), Uint32(piece.size_bytes())) == 0;
}

} // namespace audio
