// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace audio {

// espeak-ng's output: 16-bit mono samples at this rate.
inline constexpr int kSampleRate = 22050;
// The most samples a sink is handed at once: a tenth of a second.
inline constexpr std::size_t kMaxPieceSamples = kSampleRate / 10;

// Takes the next piece of a text's samples, never empty nor longer than kMaxPieceSamples; false
// stops the synthesis, and no further piece comes.
using SampleSink = std::function<bool(std::span<const int16_t>)>;

// Speaks `text` (plain text, not SSML) with espeak-ng's Italian voice, handing its samples at
// kSampleRate to `sink` as they are made: a text of any length costs one piece of audio at a
// time. False when espeak-ng cannot start with the data at `dataPath` (nullptr: the system's),
// has no Italian voice there, or fails to synthesise; an empty text gives no samples, so it
// tells whether the voice can speak at all. A failure is not kept: the next call tries again.
// True when the text was spoken to its end or the sink stopped it.
//
// espeak-ng is one engine per process: calls are serialised (a sink that waits holds the
// others back), any thread may make them. The process's locale is left as it was (espeak-ng
// switches LC_CTYPE while starting).
bool StreamItalian(const QString& text, int wordsPerMinute, const SampleSink& sink,
                   const char* dataPath = nullptr);

// The whole text's samples at once, for short texts; nothing when StreamItalian fails. When
// `cancel` turns true the call returns early with what it has made.
std::optional<std::vector<int16_t>> SynthesizeItalian(const QString& text, int wordsPerMinute,
                                                      const char* dataPath = nullptr,
                                                      const std::atomic<bool>* cancel = nullptr);

} // namespace audio
