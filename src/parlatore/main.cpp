// SPDX-License-Identifier: GPL-3.0-or-later
// parlatore: speaks, renders or lists the sound units of a text with the built-in voice.
#include "audio/render_file.h"
#include "audio/sdl_sound_out.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "settings/settings.h"
#include "speech/durations.h"
#include "speech/engine.h"
#include "speech/units.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Printed unchanged by main for -h or --help. The option names it lists are the ones Parse
// accepts.
const char* const kHelp =
    R"(Uso: parlatore COMANDO [OPZIONI] TESTO

Il parlatore è la voce incorporata di quirlano e vocimbox: trasforma il testo
in unità sonore e suona per ciascuna la sua registrazione della cartella wav/.

Comandi:
  units TESTO            stampa le unità sonore del testo, una per riga
                         (i caratteri di controllo come \n, \r, \t, \xNN)
  speak TESTO            pronuncia il testo con la scheda audio
  render -o FILE.wav TESTO
                         scrive in un file WAV ciò che la scheda audio
                         suonerebbe, tagli e silenzi compresi

Opzioni:
  --speed N              velocità di parlata, da 130 a 290
  --patch                nessuna pausa dopo ogni unità (patch per lo speaker)
  --no-romagna           la 'e' semplice non diventa la 'E' dei Romagnoli
  --folder CARTELLA      cartella del programma (predefinita: quella del parlatore;
                         installato, la cartella dell'utente ~/.local/share/quirlano)
  -o FILE.wav            file di uscita di render
  -h, --help             mostra questo aiuto

Senza opzioni, velocità, patch e 'E' dei Romagnoli vengono dal file
vOCIMBOX.INI della cartella del programma, come li legge quirlano.
Più parole dopo il comando formano un solo testo, separate da uno spazio.
)";

// Filled by Parse from the arguments. An empty `speed` means the stored setting is used. `folder`
// is set by main before Parse, so --folder overrides it.
struct Options {
    QString command;
    QString text;
    std::optional<int> speed;
    bool patch = false;
    bool noRomagna = false;
    fs::path folder;
    fs::path output;
};

// Exit status 2 marks bad arguments. Runtime failures in main and Render return 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "parlatore: %s\nProva 'parlatore --help'.\n", message.c_str());
    return 2;
}

// Only a one-byte unit below 0x20 is escaped. For example, a unit holding byte 0x07 prints as
// \x07. Longer units and printable bytes pass unchanged.
std::string Printable(const std::string& unit) {
    if (unit.size() != 1 || (unsigned char)unit[0] >= 0x20)
        return unit;
    switch (unit[0]) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default: {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\x%02X", (unsigned char)unit[0]);
        return buffer;
    }
    }
}

// Returns an error message, or empty when the arguments are good.
std::string Parse(const QStringList& args, Options& o) {
    // Index 0 is the program's name and is skipped. The first word that is not an option becomes
    // the command, and the rest become the text.
    QStringList words;
    bool onlyText = false; // after "--" nothing is an option, so a text may begin with "-"
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // The first "--" only switches to text mode. After it, every argument, another "--"
        // included, fills the command if none is set yet, or else becomes a word.
        if (onlyText || a == "--") {
            if (onlyText && o.command.isEmpty())
                o.command = a;
            else if (onlyText)
                words << a;
            onlyText = true;
            continue;
        }
        // Advancing `i` here consumes the option's value, so the loop never takes it for the
        // command or a word. It gives nothing when the option is the last argument.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--speed") {
            const auto v = value();
            bool ok = false;
            // A missing value or one that toInt cannot read leaves `ok` false, and both give the
            // same message as an out-of-range speed.
            const int speed = v ? v->toInt(&ok) : 0;
            if (!ok || speed < settings::kMinSpeed || speed > settings::kMaxSpeed)
                return "--speed vuole un numero da 130 a 290";
            o.speed = speed;
        } else if (a == "--patch") {
            o.patch = true;
        } else if (a == "--no-romagna") {
            o.noRomagna = true;
        } else if (a == "--folder") {
            const auto v = value();
            if (!v)
                return "--folder vuole una cartella";
            o.folder = v->toStdString();
        } else if (a == "-o") {
            const auto v = value();
            if (!v)
                return "-o vuole il nome di un file";
            o.output = v->toStdString();
        } else if (a.startsWith("--")) {
            return "opzione sconosciuta: " + a.toStdString();
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            words << a;
        }
    }
    // Several words become one text, each pair separated by one space.
    o.text = words.join(' ');
    if (o.command != "units" && o.command != "speak" && o.command != "render")
        return o.command.isEmpty() ? "manca il comando"
                                   : "comando sconosciuto: " + o.command.toStdString();
    // -o is accepted with the other commands and has no effect there.
    if (o.command == "render" && o.output.empty())
        return "render vuole -o FILE.wav";
    return {};
}

// Through the sound card; without one, silently in the same time.
int Speak(const Options& o, const speech::UnitDurations& durations,
          const platform::AudioFormat& format, const speech::EngineParams& params) {
    // The same clock drives both the sound output and the voice. waitUntilQuiet keeps the process
    // alive until the queued audio has played.
    platform::SteadyClock clock;
    audio::SdlSoundOut sound(format);
    if (sound.silent())
        std::fprintf(stderr, "parlatore: nessun dispositivo audio (%s): parlo in silenzio\n",
                     sound.deviceError().c_str());
    speech::Parlatore voice(o.folder, durations, sound, clock);
    voice.SpeakUnits(o.text, params);
    sound.waitUntilQuiet(clock);
    return 0;
}

// Into o.output, as the sound card would play it, written as the speech goes on.
int Render(const Options& o, const speech::UnitDurations& durations,
           const platform::AudioFormat& format, const speech::EngineParams& params) {
    // RenderToWav supplies its own SoundOut and Clock to the lambda, and the voice built inside
    // writes through them into the file.
    const audio::RenderedFile rendered = audio::RenderToWav(
        o.output, format, [&](platform::SoundOut& sound, platform::Clock& clock) {
            speech::Parlatore voice(o.folder, durations, sound, clock);
            voice.SpeakUnits(o.text, params);
        });
    switch (rendered.outcome) {
    case audio::RenderedFile::Outcome::TooLong:
        std::fprintf(stderr, "parlatore: %.0f s di parlato non stanno in un file WAV\n",
                     rendered.seconds);
        return 1;
    case audio::RenderedFile::Outcome::WriteFailed:
        std::fprintf(stderr, "parlatore: non riesco a scrivere %s: %s\n", o.output.string().c_str(),
                     rendered.error.c_str());
        return 1;
    case audio::RenderedFile::Outcome::Written:
        break;
    }
    // The seconds shown are frames divided by rate. For example, 44100 frames at 22050 Hz print as
    // 2.000 s.
    std::printf("%s: %.3f s (%zu campioni a %d Hz)\n", o.output.string().c_str(),
                double(rendered.frames) / format.rate, rendered.frames, format.rate);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only the arguments before the first "--" are searched for help. So "parlatore speak -- -h"
    // speaks "-h", while -h before "--" shows help even when other arguments are wrong.
    const QStringList options =
        args.mid(0, args.indexOf(QStringLiteral("--")) < 0 ? args.size()
                                                           : args.indexOf(QStringLiteral("--")));
    if (options.contains("--help") || options.contains("-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    Options o;
    const platform::ProgramFolders folders = platform::ResolveProgramFolders(
        QCoreApplication::applicationDirPath().toStdString(), platform::CurrentUserDirs());
    if (!folders.problem.empty())
        std::fprintf(stderr, "parlatore: %s\n", folders.problem.c_str());
    // The resolved folder is only a default: Parse overwrites it when --folder is given. A problem
    // in resolving it is reported but does not stop the program.
    o.folder = folders.data;
    if (const std::string error = Parse(args, o); !error.empty())
        return Fail(error);

    settings::QuirlanoSettings stored;
    // Settings come from the folder chosen after parsing, so --folder also picks which settings
    // file is read.
    settings::ReadSettings(o.folder, stored);
    // The command line only overrides in one direction: --patch can turn patch on but never off,
    // and --no-romagna can turn the Romagna 'E' off but never on.
    const int speed = o.speed.value_or(stored.speed);
    const bool patch = o.patch || stored.patchOn();
    const bool romagna = !o.noRomagna && stored.romagnaOn();

    // Listing units needs no recordings, so it runs before they are measured.
    if (o.command == "units") {
        for (const std::string& unit : speech::AllUnits(o.text, romagna))
            std::printf("%s\n", Printable(unit).c_str());
        return 0;
    }

    // Every recording is measured before any sound is made. A missing or oversized file stops the
    // program with status 1.
    const speech::MeasureResult measured = speech::MeasureUnitDurations(o.folder);
    if (!measured.ok()) {
        std::fprintf(stderr,
                     measured.tooLarge
                         ? "parlatore: la registrazione %s nella cartella %s supera 64 MiB\n"
                         : "parlatore: manca la registrazione %s nella cartella %s\n",
                     measured.missingFile.c_str(), o.folder.string().c_str());
        return 1;
    }
    const platform::AudioFormat format = speech::VoiceFormat(o.folder);
    const speech::EngineParams params = speech::FixedParams(speed, patch, romagna);

    if (o.command == "speak")
        return Speak(o, measured.durations, format, params);
    return Render(o, measured.durations, format, params);
}
