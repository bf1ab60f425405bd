// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound_out.h"
#include "platform/system_voice.h"

#include <QString>
#include <QUrl>

#include "quirlano/letters/letter_table.h"
#include "silent_dialogs.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

// The parts of a machine that a benchmark keeps quiet: no sound, a voice that only counts.
class NoSound final : public platform::SoundOut {
public:
    void start(const std::filesystem::path&) override {}
    void stop() override {}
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

// A game folder of its own, from the staged program folder: the voice, the pictures, the
// dictionary and the default letter table; and a machine around it that makes no sound.
struct QuietGame {
    explicit QuietGame(const std::filesystem::path& program) {
        namespace fs = std::filesystem;
        fs::copy(program / "wav", folder / "wav");
        for (const auto& entry : fs::directory_iterator(program)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".wmf" || ext == ".DAT" || ext == ".jpg")
                fs::copy_file(entry.path(), folder / entry.path().filename());
        }
        std::ofstream(folder / "datiquirlano.txt", std::ios::binary)
            << quirlano::DefaultLetterTableBytes();
    }
    platform::Machine machine() { return {folder, sound, clock, dialogs, desktop, voice, random}; }

    QTemporaryDir tmp;
    std::filesystem::path folder{tmp.path().toStdString()};
    NoSound sound;
    platform::SteadyClock clock;
    SilentDialogs dialogs;
    NoDesktop desktop;
    CountingVoice voice;
    platform::SystemRandom random;
};
