// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"
#include "platform/sound_out.h"
#include "platform/system_voice.h"

#include <QString>
#include <QUrl>

#include <filesystem>

// The parts of a machine that a benchmark keeps quiet: no sound, a voice that only counts.
class NoSound final : public platform::SoundOut {
public:
    void start(const std::filesystem::path&) override {}
    void stop() override {}
};

// The system voice takes the text and returns, as espeak-ng's does.
class CountingVoice final : public platform::SystemVoice {
public:
    bool speak(const QString&) override {
        ++spoken;
        return true;
    }
    void setSpeed(int) override {}
    int spoken = 0;
};

class NoDesktop final : public platform::Desktop {
public:
    bool openUrl(const QUrl&) override { return true; }
    bool startProgram(const QString&) override { return true; }
};
