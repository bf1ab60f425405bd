#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class Clock;

// Plays one recording at a time. start() returns at once; starting a recording cuts the one
// still sounding. A recording that cannot be played is silence; nothing is reported.
class SoundOut {
public:
    virtual ~SoundOut() = default;
    virtual void start(const std::filesystem::path& wav) = 0;
    // Silences whatever is sounding.
    virtual void stop() = 0;
};

// Test fake: notes which recording was started (or the stop) at which time of `clock`.
class RecordingSoundOut final : public SoundOut {
public:
    struct Event {
        double time;
        std::filesystem::path wav; // empty for stop()
    };

    explicit RecordingSoundOut(Clock& clock) : clock_(clock) {}
    void start(const std::filesystem::path& wav) override;
    void stop() override;

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // File names (without folder) of the started recordings, in order.
    std::vector<std::string> startedNames() const;

private:
    Clock& clock_;
    std::vector<Event> events_;
};

} // namespace platform
