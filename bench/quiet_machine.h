// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/random.h"

#include <QString>

#include "quiet_ports.h"
#include "quirlano/letters/letter_table.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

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
