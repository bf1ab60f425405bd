#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace espeak {

// espeak-ng's output: 16-bit mono samples at this rate.
inline constexpr int kSampleRate = 22050;

// Speaks `text` (plain text, not SSML) with espeak-ng's Italian voice into samples at
// kSampleRate. Nothing when espeak-ng cannot start with the data at `dataPath` (nullptr: the
// system's), has no Italian voice there, or fails to synthesise; an empty text gives no
// samples, so it tells whether the voice can speak at all. A failure is not kept: the next call
// tries again. When `cancel` turns true the call returns early with what it has made.
//
// espeak-ng is one engine per process: calls are serialised, any thread may make them. The
// process's locale is left as it was (espeak-ng switches LC_CTYPE while starting).
std::optional<std::vector<int16_t>> SynthesizeItalian(const QString& text, int wordsPerMinute,
                                                      const char* dataPath = nullptr,
                                                      const std::atomic<bool>* cancel = nullptr);

} // namespace espeak
