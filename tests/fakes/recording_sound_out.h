// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/sound_out.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fakes {

// Notes which recording was started (or the stop) at which time of `clock`.
class RecordingSoundOut final : public platform::SoundOut {
public:
    struct Event {
        double time;
        std::filesystem::path wav; // empty for stop()
    };

    explicit RecordingSoundOut(platform::Clock& clock) : clock_(clock) {}
    void start(const std::filesystem::path& wav) override {
        events_.push_back({clock_.now(), wav});
    }
    void stop() override { events_.push_back({clock_.now(), {}}); }

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // File names (without folder) of the started recordings, in order.
    std::vector<std::string> startedNames() const {
        std::vector<std::string> names;
        for (const auto& e : events_) {
            if (!e.wav.empty())
                names.push_back(e.wav.filename().string());
        }
        return names;
    }

private:
    platform::Clock& clock_;
    std::vector<Event> events_;
};

} // namespace fakes
