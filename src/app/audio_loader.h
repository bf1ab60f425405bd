// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound_out.h"
#include "platform/system_voice.h"

#include <filesystem>
#include <memory>

namespace app {

// The sound output of the audio module, made at the first sound or at prepare(). Without the
// module, or without a sound device, every recording is silence: callers keep their timing.
class LazySoundOut final : public platform::SoundOut {
public:
    // Plays the recordings of `folder`, in their own format.
    explicit LazySoundOut(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void start(const std::filesystem::path& wav) override;
    void stop() override;
    // Opens the output now, so the first sound comes without a wait.
    void prepare() { sound(); }

private:
    platform::SoundOut* sound();

    std::filesystem::path folder_;
    std::unique_ptr<platform::SoundOut> sound_;
    bool tried_ = false;
};

// The system voice of the audio module; nothing when the module cannot be loaded.
std::unique_ptr<platform::SystemVoice> MakeSystemVoice();

} // namespace app
