// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_module.h"

#include "audio/espeak_voice.h"
#include "audio/sdl_sound_out.h"
#include "speech/durations.h"

extern "C" {

// Exported unmangled with default visibility so the loaded module can be searched by this name;
// the output is made with new and the caller owns it.
__attribute__((visibility("default"))) platform::SoundOut*
quirlano_make_sound_out(const char* folder) {
    // A null folder is read as ".", so the format comes from the current directory's recordings.
    return new audio::SdlSoundOut(speech::VoiceFormat(folder ? folder : "."));
}

__attribute__((visibility("default"))) platform::SystemVoice* quirlano_make_system_voice() {
    return new audio::EspeakVoice();
}
}
