// SPDX-License-Identifier: GPL-3.0-or-later
// Text to sound units: any text a user types or pastes is spoken.

#include "fuzz_support.h"
#include "platform/text_file.h"
#include "speech/durations.h"
#include "speech/units.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the Romagna E option changes while the text is spoken.
    const uint8_t pattern = data[0];
    const QString text = platform::DecodeText(fuzz::AsText(data + 1, size - 1));

    for (const bool romagna : {false, true}) {
        for (const std::string& unit : speech::AllUnits(text, romagna)) {
            if (unit.empty())
                std::abort();
            const std::string key = speech::UnitKey(unit);
            speech::MouthShape(key);
            speech::DurationCell(key);
            speech::PauseSeconds(key, speech::UnitDurations{}, 200);
        }
    }

    int asked = 0;
    speech::TextToUnits units(text, [&] { return (pattern >> (asked++ % 8)) & 1; });
    std::size_t count = 0;
    while (units.next()) {
        // Every unit takes at least one character of the text.
        if (++count > std::size_t(text.size()))
            std::abort();
    }
    return 0;
}
