// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system_voice.h"

#include <QStringList>

#include <vector>

namespace fakes {

// Notes what it was asked to say, how, and every speed it was given; `fails` makes it refuse.
// It speaks in no time: nothing is pending unless a test says so.
class RecordingVoice final : public platform::SystemVoice {
public:
    void setSpeed(int wordsPerMinute) override { speeds.push_back(wordsPerMinute); }
    bool pending() override { return stillPending; }

    QStringList spoken;
    std::vector<platform::SpeakMode> modes;
    std::vector<int> speeds;
    bool fails = false;
    bool stillPending = false;

private:
    bool say(const QString& text, platform::SpeakMode mode) override {
        if (fails)
            return false;
        spoken.push_back(text);
        modes.push_back(mode);
        return true;
    }
};

} // namespace fakes
