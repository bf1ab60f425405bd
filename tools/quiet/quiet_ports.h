// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ports of a machine that makes no sound and asks nobody: for the benchmarks and the
// screenshot tool, which run the real windows and rules without a person at the machine.

#include "platform/dialogs.h"
#include "platform/sound_out.h"
#include "platform/system_voice.h"

#include <QString>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// The recordings are timed by the clock but not played; `hook` runs as each starts.
class NoSound final : public platform::SoundOut {
public:
    void start(const std::filesystem::path&) override {
        if (hook)
            hook();
    }
    void stop() override {}
    std::function<void()> hook;
};

// The system voice takes the text and returns, as espeak-ng's does.
class CountingVoice final : public platform::SystemVoice {
public:
    void setSpeed(int) override {}
    bool pending() override { return false; }
    int spoken = 0;

private:
    bool say(const QString&, platform::SpeakMode) override {
        ++spoken;
        return true;
    }
};

class NoDesktop final : public platform::Desktop {
public:
    bool openUrl(const QUrl&) override { return true; }
    bool startProgram(const QString&) override { return true; }
};

// Messages go to the terminal after `prefix`; questions get a fixed answer, inputs none.
class SilentDialogs final : public platform::Dialogs {
public:
    explicit SilentDialogs(bool answer = true, std::string prefix = {})
        : answer_(answer), prefix_(std::move(prefix)) {}
    void message(const QString& text) override {
        std::fprintf(stderr, "%s%s\n", prefix_.c_str(), text.toUtf8().constData());
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool confirm(const QString&) override { return answer_; }

private:
    bool answer_;
    std::string prefix_;
};
