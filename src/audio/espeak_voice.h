// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system_voice.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace audio {

// The system voice over espeak-ng's Italian voice, played through its own SDL audio device.
// One worker thread owns espeak-ng and synthesises each text in turn; the samples are queued on
// the device as they are made, so texts follow one another without cutting in. The device holds
// at most kMaxQueuedSeconds of them: the worker waits for it to play some before it synthesises
// more, so a text of any length holds no more than that much audio in memory.
//
// An interrupting text clears the device and cancels the synthesis under way, so the sound
// stops within a piece (a tenth of a second).
//
// With no sound device at all the voice is quiet: speak synthesises nothing and returns true,
// as the built-in voice stays silent without a device. A device that goes away later counts as
// failing (speak returns false) until it can be opened again.
class EspeakVoice final : public platform::SystemVoice {
public:
    static constexpr int kDefaultSpeed = 150;
    // Enough to ride out a busy moment of the machine without a gap.
    static constexpr double kMaxQueuedSeconds = 2.0;

    // `dataPath`: espeak-ng's data folder; nullptr for the system's.
    explicit EspeakVoice(const char* dataPath = nullptr);
    // Stops at once, also in the middle of a sentence; what is still queued is dropped.
    ~EspeakVoice() override;
    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    void setSpeed(int wordsPerMinute) override;
    void finish(std::chrono::milliseconds limit) override;
    bool pending() override;

    bool quiet() const { return quiet_; }
    // What the device still has to play, for those who watch the voice at work.
    double queuedSeconds();

private:
    // Waits at most a moment, for espeak-ng to start; a failed start is tried again each call.
    bool say(const QString& text, platform::SpeakMode mode) override;

    enum class Engine { Starting, Ready, Failed };
    struct Job {
        QString text;
        int wordsPerMinute;
    };

    void Run();
    bool DeviceWorks();
    bool Queue(std::span<const int16_t> piece, uint64_t generation);

    const std::optional<std::string> dataPath_;
    int speed_ = kDefaultSpeed;
    bool sdlStarted_ = false;
    bool quiet_ = true;

    std::mutex mutex_;                // guards what follows
    std::condition_variable wake_;    // the worker has something to do
    std::condition_variable started_; // the engine left Starting
    std::condition_variable idle_;    // nothing queued and nothing being synthesised
    bool synthesising_ = false;
    // Raised by an interruption: pieces of the text synthesised before it are not played.
    uint64_t generation_ = 0;
    uint32_t device_ = 0;
    Engine engine_ = Engine::Starting;
    std::deque<Job> jobs_;
    std::atomic<bool> stop_{false}; // also cancels a synthesis under way
    std::thread worker_;
};

} // namespace audio
