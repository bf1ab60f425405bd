// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/system_voice.h"

#include <QStringList>

#include <vector>

namespace fakes {

// Notes what it was asked to say and every speed it was given; `fails` makes it refuse.
class RecordingVoice final : public platform::SystemVoice {
public:
    bool speak(const QString& text) override {
        if (fails)
            return false;
        spoken.push_back(text);
        return true;
    }
    void setSpeed(int wordsPerMinute) override { speeds.push_back(wordsPerMinute); }

    QStringList spoken;
    std::vector<int> speeds;
    bool fails = false;
};

} // namespace fakes
