// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sound card and the system voice live in a module of their own, loaded once the window is
// up: their libraries (SDL, espeak-ng and the sound servers' clients under them) then cost the
// start of the programs nothing.

#include "platform/sound_out.h"
#include "platform/system_voice.h"

// The module's file, beside the programs.
#define QUIRLANO_AUDIO_MODULE "quirlano_audio"

extern "C" {
// A new output through the default sound device, in the format of the recordings of the program
// folder `folder` (UTF-8); the caller owns it.
using MakeSoundOutFn = platform::SoundOut* (*)(const char* folder);
// A new system voice; the caller owns it.
using MakeSystemVoiceFn = platform::SystemVoice* (*)();
}
