// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wav.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace speech {

// The 33 units with a measured recording, two characters a cell, in the order of the table.
inline constexpr std::string_view kDurationList =
    "A B C D E F G H I X L M N O P Q R S T U V Z CIGIGLGNSCAAEEIIOOUUEI";
inline constexpr int kDurationCells = 33;

// Size in bytes of each cell's recording, measured once at start-up.
using UnitDurations = std::array<int32_t, kDurationCells>;

// The recording of cell k (0-based) as the programs name it, e.g. "wav\A.WAV".
std::string DurationFileName(int cell);

struct MeasureResult {
    UnitDurations durations{};
    // Empty when every recording was measured; else the recording that could not be opened.
    std::string missingFile;
    // It is there but larger than any recording can be played: its size would set a pause of
    // hours while nothing sounds.
    bool tooLarge = false;
    bool ok() const { return missingFile.empty(); }
};

// Measures the 33 recordings of the voice folder "wav" below `programFolder`.
MeasureResult MeasureUnitDurations(const std::filesystem::path& programFolder);

// The format of the voice's recordings (that of the first cell's), so the sound output can be
// opened to play them unconverted; the usual voice format when it cannot be read.
platform::AudioFormat VoiceFormat(const std::filesystem::path& programFolder);

// The unit key: the first two characters of the unit's file name "<unit>.wav", so a one-letter
// unit gets a blank after it ("a "); empty for punctuation units.
std::string UnitKey(std::string_view unit);

// 0 "a", 1 "e", 2 "i", 3 "o"/"u", 4 anything else.
int MouthShape(std::string_view key);

// The cell (0-based) whose two characters equal the upper-cased key, if any.
std::optional<int> DurationCell(std::string_view key);

// Pause after a unit: its recording's size ÷ 60 ÷ ((speed − 120) × 10) seconds, or 0.2 s
// for a key without a cell. A speed of 120 or less gives no pause.
double PauseSeconds(std::string_view key, const UnitDurations& durations, int speed);

} // namespace speech
