// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_loader.h"

#include "audio/module/audio_module.h"

#include <QCoreApplication>
#include <QLibrary>

namespace app {

namespace {

// Loaded once and never unloaded: the objects it makes live as long as the program.
QFunctionPointer Entry(const char* name) {
    static QLibrary* module = [] {
        auto* library = new QLibrary(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/" QUIRLANO_AUDIO_MODULE));
        if (!library->load())
            qWarning("Suono e voce di sistema non disponibili: %s",
                     qPrintable(library->errorString()));
        return library;
    }();
    return module->isLoaded() ? module->resolve(name) : nullptr;
}

} // namespace

platform::SoundOut* LazySoundOut::sound() {
    if (!tried_) {
        tried_ = true;
        if (auto make = reinterpret_cast<MakeSoundOutFn>(Entry("quirlano_make_sound_out")))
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

std::unique_ptr<platform::SystemVoice> MakeSystemVoice() {
    auto make = reinterpret_cast<MakeSystemVoiceFn>(Entry("quirlano_make_system_voice"));
    return std::unique_ptr<platform::SystemVoice>(make ? make() : nullptr);
}

} // namespace app
