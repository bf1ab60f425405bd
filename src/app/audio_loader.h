// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_out.h"
#include "platform/system_voice.h"

#include <QLibrary>
#include <QString>

#include <filesystem>
#include <memory>

namespace app {

// The audio module of a folder, loaded at its first use and never unloaded: the objects it makes
// live as long as the program. Without it, or with a file that is no module, it gives nothing.
class AudioModule {
public:
    explicit AudioModule(const QString& folder);
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;
    // The module's function `name`; null when the module cannot be loaded or lacks it.
    QFunctionPointer entry(const char* name);

private:
    QLibrary library_;
    bool tried_ = false;
};

// The audio module beside the program.
AudioModule& ProgramAudioModule();

// The sound output of the audio module, made at the first sound or at prepare(). Without the
// module, or without a sound device, every recording is silence: callers keep their timing.
class LazySoundOut final : public platform::SoundOut {
public:
    // Plays the recordings of `folder`, in their own format, through `module`.
    explicit LazySoundOut(std::filesystem::path folder, AudioModule& module = ProgramAudioModule())
        : folder_(std::move(folder)), module_(module) {}
    void start(const std::filesystem::path& wav) override;
    void stop() override;
    // Opens the output now, so the first sound comes without a wait.
    void prepare() { sound(); }

private:
    platform::SoundOut* sound();

    std::filesystem::path folder_;
    AudioModule& module_;
    std::unique_ptr<platform::SoundOut> sound_;
    bool tried_ = false;
};

// The system voice of `module`; nothing when the module cannot be loaded.
std::unique_ptr<platform::SystemVoice> MakeSystemVoice(AudioModule& module = ProgramAudioModule());

} // namespace app
