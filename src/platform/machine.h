// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace platform {

class Clock;
class Desktop;
class Dialogs;
class Random;
class SoundOut;
class SystemVoice;

// Everything a program's windows and logic talk to besides the screen: the program passes the
// real adapters, tests their fakes.
struct Machine {
    std::filesystem::path folder; // the program folder: voice, settings and the game's files
    SoundOut& sound;
    Clock& clock;
    Dialogs& dialogs;
    Desktop& desktop;
    SystemVoice& voice;
    Random& random;
};

} // namespace platform
