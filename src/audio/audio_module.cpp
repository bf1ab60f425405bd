// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_module.h"

#include "espeak/espeak_voice.h"
#include "platform/sdl_sound_out.h"
#include "speech/durations.h"

extern "C" {

// Exported with C linkage and default visibility so it can be looked up by its plain name; the
// output is made with new, and the caller must delete it.
__attribute__((visibility("default"))) platform::SoundOut*
quirlano_make_sound_out(const char* folder) {
    // A null folder falls back to ".", the current directory.
    return new platform::SdlSoundOut(speech::VoiceFormat(folder ? folder : "."));
}

__attribute__((visibility("default"))) platform::SystemVoice* quirlano_make_system_voice() {
    return new espeak::EspeakVoice();
}
}
