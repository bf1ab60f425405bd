// SPDX-License-Identifier: GPL-3.0-or-later
// The voice options file, shared by both programs and edited by hand.

#include "fuzz_support.h"
#include "settings/settings.h"

#include <cstdlib>

namespace {

const std::vector<settings::Key> kAllKeys = {
    settings::Key::PatchSpeaker, settings::Key::VelocitaSuono, settings::Key::LettereInglesi,
    settings::Key::LettereEsse, settings::Key::EdiRomagna};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    for (const auto& entry : settings::ParseSettings(bytes, kAllKeys)) {
        const int speed = settings::ClampSpeed(entry.value);
        if (speed < settings::kMinSpeed || speed > settings::kMaxSpeed)
            std::abort();
    }
    settings::LeadingNumber(bytes);

    // Through the file, as the programs read it: the name in another case than we write it.
    const auto folder = fuzz::WorkFolder();
    fuzz::WriteFile(folder / "vocimbox.ini", data, size);
    settings::VocimboxSettings vocimbox;
    settings::ReadSettings(folder, vocimbox);
    if (vocimbox.speed < settings::kMinSpeed || vocimbox.speed > settings::kMaxSpeed)
        std::abort();
    settings::QuirlanoSettings quirlano;
    bool speedRead = false;
    settings::ReadSettings(folder, quirlano, &speedRead);
    if (quirlano.speed < settings::kMinSpeed || quirlano.speed > settings::kMaxSpeed)
        std::abort();
    return 0;
}
