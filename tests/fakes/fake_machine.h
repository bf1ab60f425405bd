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

    platform::Machine machine() { return {folder, sound, clock, dialogs, desktop, voice, random}; }
    // The recordings of the voice, from the program folder of the build.
    void CopyRecordings(const std::filesystem::path& programDir) {
        std::filesystem::copy(programDir / "wav", folder / "wav");
    }
};

} // namespace fakes
