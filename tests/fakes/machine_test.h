// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes/fake_machine.h"

#include <gtest/gtest.h>

namespace fakes {

// A test over a FakeMachine, each fake by its short name.
class MachineTest : public ::testing::Test {
protected:
    FakeMachine fake;
    const std::filesystem::path& folder = fake.folder;
    VirtualClock& clock = fake.clock;
    RecordingSoundOut& sound = fake.sound;
    ScriptedDialogs& dialogs = fake.dialogs;
    RecordingDesktop& desktop = fake.desktop;
    RecordingVoice& voice = fake.voice;
    ScriptedRandom& random = fake.random;
};

} // namespace fakes
