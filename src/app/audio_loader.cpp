// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_loader.h"

#include "audio/module/audio_module.h"

#include <QCoreApplication>

namespace app {

// The module's name is joined to the folder when the code is built. Nothing is loaded here.
AudioModule::AudioModule(const QString& folder)
    : library_(folder + QStringLiteral("/" QUIRLANO_AUDIO_MODULE)) {}

// Loading is tried only once. A failure is warned about once, and every later call returns null
// without retrying.
QFunctionPointer AudioModule::entry(const char* name) {
    if (!tried_) {
        tried_ = true;
        if (!library_.load())
            qWarning("Suono e voce di sistema non disponibili: %s",
                     qPrintable(library_.errorString()));
    }
    return library_.isLoaded() ? library_.resolve(name) : nullptr;
}

AudioModule& ProgramAudioModule() {
    // Never destroyed: the module stays loaded to the very end.
    static auto* module = new AudioModule(QCoreApplication::applicationDirPath());
    return *module;
}

// The output is made at most once. When the function is missing or make returns null, sound_ stays
// null and start and stop do nothing.
platform::SoundOut* LazySoundOut::sound() {
    if (!tried_) {
        tried_ = true;
        if (auto make = reinterpret_cast<MakeSoundOutFn>(module_.entry("quirlano_make_sound_out")))
            sound_.reset(make(folder_.string().c_str()));
    }
    return sound_.get();
}

void LazySoundOut::start(const std::filesystem::path& wav) {
    if (auto* s = sound())
        s->start(wav);
}

void LazySoundOut::stop() {
    if (auto* s = sound())
        s->stop();
}

// Each call asks the module for a new voice. The result is null when the module has no such
// function.
std::unique_ptr<platform::SystemVoice> MakeSystemVoice(AudioModule& module) {
    auto make = reinterpret_cast<MakeSystemVoiceFn>(module.entry("quirlano_make_system_voice"));
    return std::unique_ptr<platform::SystemVoice>(make ? make() : nullptr);
}

} // namespace app
