// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes/recording_sound_out.h"
#include "fakes/recording_voice.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_random.h"
#include "fakes/virtual_clock.h"
#include "platform/machine.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fakes {

// The plain fakes of every port, over a program folder of its own that goes with them.
struct FakeMachine {
    QTemporaryDir tmp;
    std::filesystem::path folder{tmp.path().toStdString()};
    VirtualClock clock;
    RecordingSoundOut sound{clock};
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    RecordingVoice voice;
    ScriptedRandom random;

    platform::Machine machine() { return machine(voice); }
    // The same machine with a system voice of the test's own.
    platform::Machine machine(platform::SystemVoice& own) {
        return {folder, sound, clock, dialogs, desktop, own, random};
    }
    // The recordings of the voice, from the program folder of the build.
    void CopyRecordings(const std::filesystem::path& programDir) {
        std::filesystem::copy(programDir / "wav", folder / "wav");
    }
    // The files of `dir` whose names end in one of `extensions` (".wmf"), copied in.
    void CopyFiles(const std::filesystem::path& dir,
                   std::initializer_list<std::string_view> extensions) {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            for (std::string_view extension : extensions)
                if (entry.path().extension() == extension)
                    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    }
    // A file of the program folder, byte for byte.
    void Store(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
};

} // namespace fakes
