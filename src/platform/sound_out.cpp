#include "sound_out.h"

#include "clock.h"

namespace platform {

void RecordingSoundOut::start(const std::filesystem::path& wav) {
    events_.push_back({clock_.now(), wav});
}

void RecordingSoundOut::stop() {
    events_.push_back({clock_.now(), {}});
}

std::vector<std::string> RecordingSoundOut::startedNames() const {
    std::vector<std::string> names;
    for (const auto& e : events_) {
        if (!e.wav.empty())
            names.push_back(e.wav.filename().string());
    }
    return names;
}

} // namespace platform
