// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of the system voice speaking a long text. SDL's file-writing driver takes the
// audio into /dev/null as fast as it comes, so hours of speech are spoken in a minute or two.
// Run: build/bench/spoken_memory text 1000000    (a text of that many bytes)
//      build/bench/spoken_memory table 1000000   (a letter table whose object for A is that
//                                                 long, said as the letter game says it)
// Prints the seconds it took and the peak resident memory; `text 0` gives the memory of the
// voice started and saying nothing, to subtract.
#include "audio/espeak_voice.h"
#include "quiet_ports.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/letters/letter_turn.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// Sentences of ten words, up to `bytes` bytes.
std::string Story(std::size_t bytes) {
    const std::string sentence = "La piccola volpe cerca le lettere sotto le foglie del bosco. ";
    std::string text;
    while (text.size() + sentence.size() <= bytes)
        text += sentence;
    return text;
}

// The letter game's words for A, from a letter table whose object name is `bytes` long.
QString FromLetterTable(std::size_t bytes) {
    QTemporaryDir folder;
    const std::string rowsBToZ = quirlano::DefaultLetterTableBytes().substr(45);
    std::ofstream(folder.path().toStdString() + "/datiquirlano.txt", std::ios::binary)
        << "A, a, a, " << Story(bytes) << ", a.wmf\r\n"
        << rowsBToZ;
    SilentDialogs dialogs;
    quirlano::LetterTable table;
    quirlano::LoadLetterTable(folder.path().toStdString(), table, dialogs);
    return quirlano::LetterSpeech(table, QLatin1Char('A'), false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "table") != 0)) {
        std::fprintf(stderr, "Uso: %s text|table BYTES\n", argv[0]);
        return 2;
    }
    const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    setenv("SDL_DISKAUDIODELAY", "0", 0);

    const QString text = std::strcmp(argv[1], "text") == 0 ? QString::fromStdString(Story(bytes))
                                                           : FromLetterTable(bytes);
    const auto start = std::chrono::steady_clock::now();
    {
        audio::EspeakVoice voice;
        if (voice.quiet()) {
            std::fprintf(stderr, "No sound device\n");
            return 1;
        }
        if (!voice.speak(text)) {
            std::fprintf(stderr, "The voice cannot speak\n");
            return 1;
        }
        voice.finish(std::chrono::hours(24));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %zu: %lld characters spoken in %.1f s, peak memory %.1f MiB\n", argv[1], bytes,
                static_cast<long long>(text.size()), seconds, double(usage.ru_maxrss) / 1024);
    return 0;
}
