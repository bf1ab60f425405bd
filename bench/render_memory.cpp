// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of `parlatore render`'s way of writing a WAV file, for a long text spoken by the
// staged voice.
// Run: build/bench/render_memory 10000    (a text of that many words)
// Prints the seconds it took, the file's size and the peak resident memory.
#include "audio/render_file.h"
#include "speech/durations.h"
#include "speech/engine.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s PAROLE\n", argv[0]);
        return 2;
    }
    const std::size_t words = std::strtoull(argv[1], nullptr, 10);
    QString text;
    for (std::size_t i = 0; i < words / 10; ++i)
        text += "La piccola volpe cerca le lettere sotto le foglie del bosco. ";

    const std::filesystem::path folder = PROGRAM_DIR;
    const auto measured = speech::MeasureUnitDurations(folder);
    if (!measured.ok()) {
        std::fprintf(stderr, "No voice in %s\n", PROGRAM_DIR);
        return 1;
    }
    const platform::AudioFormat format = speech::VoiceFormat(folder);
    const speech::EngineParams params = speech::FixedParams(150, false, true);
    QTemporaryDir out;
    const std::filesystem::path wav = out.path().toStdString() + "/lungo.wav";

    const auto start = std::chrono::steady_clock::now();
    const audio::RenderedFile rendered =
        audio::RenderToWav(wav, format, [&](platform::SoundOut& sound, platform::Clock& clock) {
            speech::Parlatore voice(folder, measured.durations, sound, clock);
            voice.SpeakUnits(text, params);
        });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rendered.outcome != audio::RenderedFile::Outcome::Written) {
        std::fprintf(stderr, "Not written: %s\n", rendered.error.c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu words: %.0f s of speech rendered in %.1f s, %.1f MiB of WAV, peak memory "
                "%.1f MiB\n",
                words, rendered.seconds, seconds,
                double(std::filesystem::file_size(wav)) / (1 << 20),
                double(usage.ru_maxrss) / 1024);
    return 0;
}
