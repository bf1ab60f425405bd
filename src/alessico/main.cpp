// SPDX-License-Identifier: GPL-3.0-or-later
// alessico: looks into, checks and fills the word game's dictionary file ALESSICO.DAT.
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/texts/dictionary_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The text printed for -h or --help. Its exit codes match the helpers below: Usage returns 2 for
// bad arguments and Failure returns 1 for file errors.
const char* const kHelp =
    R"(Uso: alessico [--file FILE] COMANDO [ARGOMENTO]

alessico legge, controlla e riempie il dizionario del gioco delle parole di
quirlano, il file ALESSICO.DAT della cartella del programma (quella di
alessico o, se è installato, quella dell'utente: ~/.local/share/quirlano),
con il nome scritto in maiuscole o minuscole.

Comandi:
  stats                  quante parole ci sono per ogni lunghezza
  list [LUNGHEZZA]       le parole di quella lunghezza (da 3 a 15), una per
                         riga; senza lunghezza tutte, dalle più corte
  export                 tutte le parole da 3 a 10 lettere, una per riga:
                         quelle che il dizionario tiene quando è riscritto
  import PAROLE.txt      aggiunge le parole del file, una per riga (UTF-8 o
                         Windows-1252); crea il dizionario se non c'è
  check                  controlla che l'indice delle sezioni vada d'accordo
                         con il file e dice che cosa non va

Opzioni:
  --file FILE            lavora sul file FILE invece che su ALESSICO.DAT
  -h, --help             mostra questo aiuto

import mette le minuscole in maiuscolo e tiene le parole da 3 a 10 lettere
fatte solo delle lettere dalla A alla Z. Scarta, dicendolo, le parole con
altri caratteri (lettere accentate, cifre, spazi), quelle di altre lunghezze
e quelle ripetute o già presenti. Le parole già nel dizionario restano nel
loro ordine e le nuove vengono dopo. Il file è riscritto in modo sicuro: se
qualcosa va storto resta il dizionario di prima.

Un solo programma alla volta scrive il dizionario: se un altro (quirlano o un
altro alessico) lo sta scrivendo, import aspetta al più 5 secondi, poi
rinuncia senza cambiare nulla. import non sostituisce un file che non è un
dizionario, un dizionario il cui indice non va d'accordo con il file (check
dice che cosa non va), un file di sola lettura, né un collegamento a un file
fuori dalla sua cartella.

Le parole sono scritte in UTF-8. Esce con 0 se tutto va bene, 1 se il file non
si trova, non si legge o non si scrive, o se check trova errori, 2 se gli
argomenti sono sbagliati.
)";

// Filled by Parse. The command is the first argument that is not an option, and the arguments are
// the plain words after it. The file is set only by --file.
struct Options {
    QString command;
    QStringList arguments;
    std::optional<fs::path> file;
};

// Returns 2 so that main can hand a parse error straight back as the exit status.
int Usage(const std::string& message) {
    std::fprintf(stderr, "alessico: %s\nProva 'alessico --help'.\n", message.c_str());
    return 2;
}

// Returns 1, the exit status for a file that is missing, unreadable or unwritable.
int Failure(const QString& message) {
    std::fprintf(stderr, "alessico: %s\n", message.toUtf8().constData());
    return 1;
}

// Uses the same stderr format as Failure but sets no exit status. Per-line rejections and notes
// therefore stay apart from the results on stdout.
void Warn(const QString& message) {
    std::fprintf(stderr, "alessico: %s\n", message.toUtf8().constData());
}

// Writes the raw UTF-8 bytes with no formatting and no added newline, so callers include their own
// '\n'.
void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Converts through path::string(), the path's native narrow form.
QString FromPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The rewrite's messages, written where a command-line user sees them.
class StderrDialogs final : public platform::Dialogs {
public:
    // Messages go to stderr. input gives nothing and confirm answers no, so nothing ever waits for
    // a reply at the terminal.
    void message(const QString& text) override { Warn(text); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool confirm(const QString&) override { return false; }
};

// Returns an error message, or empty when the arguments are good.
std::string Parse(const QStringList& args, Options& o) {
    // Starts at 1 because the first entry of QCoreApplication::arguments() is the program itself.
    // Options and words may be mixed, so "list --file D.DAT 5" parses.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--file") {
            // --file needs a following, non-empty name. "--file" at the end or "--file ''" is an
            // error. A later --file replaces an earlier one.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return "--file vuole il nome di un file";
            // The pre-increment consumes the name, so it is not taken as the command.
            o.file = fs::path(args[++i].toStdString());
        } else if (a.startsWith("--") || (a.startsWith('-') && a.size() > 1)) {
            // A lone "-" is one character long and passes on as a word. --help and -h never get
            // here, because main handles them first.
            return "opzione sconosciuta: " + a.toStdString();
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.arguments << a;
        }
    }
    // The number of words after the command, checked separately for each command below.
    const qsizetype n = o.arguments.size();
    if (o.command.isEmpty())
        return "manca il comando";
    if (o.command == "stats" || o.command == "export" || o.command == "check") {
        if (n > 0)
            return o.command.toStdString() + " non vuole argomenti";
    } else if (o.command == "list") {
        if (n > 1)
            return "list vuole al più una lunghezza";
        bool ok = true;
        // Without a length, kFirstLength only lets the range check pass. toInt clears ok for text
        // such as "abc". A number outside the lengths, such as 16, fails HasLength instead.
        const int length = n == 1 ? o.arguments[0].toInt(&ok) : kFirstLength;
        if (!ok || !SectionTable::HasLength(length))
            return "la lunghezza va da 3 a 15";
    } else if (o.command == "import") {
        if (n != 1)
            return "import vuole un file di parole";
    } else {
        return "comando sconosciuto: " + o.command.toStdString();
    }
    // An empty string means the arguments are good; main tests it with empty().
    return {};
}

// The dictionary file, and the folder its links may lead into.
struct Target {
    // The dictionary to read or rewrite.
    fs::path file;
    // Passed to UpdateDictionaryFile as the folder that the file's links may lead into.
    fs::path within;
    QString note; // said before a change, when the file is not where the user would look
};

// Without --file, the program folders are resolved from the executable's folder. With --file, the
// given path is used as it is.
Target Locate(const Options& o) {
    if (!o.file) {
        // applicationDirPath needs the QCoreApplication that main builds before calling Locate.
        const fs::path programs = QCoreApplication::applicationDirPath().toStdString();
        const platform::ProgramFolders folders =
            platform::ResolveProgramFolders(programs, platform::CurrentUserDirs());
        // A folder problem is reported but is not fatal: the command goes on with folders.data.
        if (!folders.problem.empty())
            std::fprintf(stderr, "alessico: %s\n", folders.problem.c_str());
        Target target{platform::PathForWriting(folders.data, kDictionaryFile), folders.data, {}};
        // With the error_code, exists does not throw. A mark that cannot be checked counts as
        // absent, and the note is then given.
        std::error_code ec;
        // An installed copy says so in its help; a portable folder that cannot be written is a
        // surprise worth telling.
        if (folders.data != folders.programs &&
            !fs::exists(programs / platform::kInstalledMark, ec))
            target.note = QStringLiteral("la cartella del programma %1 non si può scrivere: "
                                         "lavoro sul dizionario %2")
                              .arg(FromPath(programs), FromPath(target.file));
        // The note is only stored here. Import alone prints it, and the commands that only read
        // never show it.
        return target;
    }
    const fs::path& file = *o.file;
    // For example, --file words/A.DAT gives "words" as the folder, and a bare A.DAT gives ".".
    return {file, file.has_parent_path() ? file.parent_path() : fs::path("."), {}};
}

// Why a dictionary cannot be read, or nothing.
std::optional<QString> Unusable(const fs::path& file, DictionaryState state) {
    // Missing gets its own wording that names the file. Every other state that is not Ok is
    // described by DescribeState.
    if (state == DictionaryState::Ok)
        return std::nullopt;
    if (state == DictionaryState::Missing)
        return QStringLiteral("non trovo il file di vocabolario %1").arg(FromPath(file));
    return DescribeState(file, state);
}

// Loads the directory, or says why it cannot.
std::optional<SectionTable> Open(const fs::path& file) {
    // Only the section table is kept, for the commands that need counts. List reads the file
    // itself to get the words.
    const DictionaryContents contents = ReadDictionaryFile(file, false);
    if (const auto why = Unusable(file, contents.state)) {
        Warn(*why);
        return std::nullopt;
    }
    return contents.table;
}

// The Italian singular is used only for exactly one: 1 gives "1 parola", while 0 and 2 give "0
// parole" and "2 parole".
QString Words(int64_t n) {
    return QString::number(n) + (n == 1 ? " parola" : " parole");
}

// Prints only for lengths with more than kMaxDrawnWord words. Stats and Check put the note on
// stdout with their report; Import puts it on stderr with its other warnings.
void NoteUndrawnWords(const SectionTable& table, int length, bool onStdout) {
    if (table[length].count <= kMaxDrawnWord)
        return;
    const QString note = QStringLiteral("attenzione: le parole di %1 lettere sono %2, ma il gioco "
                                        "estrae solo le prime %3")
                             .arg(length)
                             .arg(table[length].count)
                             .arg(kMaxDrawnWord);
    if (onStdout)
        Print(note + '\n');
    else
        Warn(note);
}

// Sums into an int64_t over every length. Each returns 1 through Open when the file cannot be
// used.
int Stats(const fs::path& file) {
    const auto table = Open(file);
    if (!table)
        return 1;
    int64_t total = 0;
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        const int count = (*table)[length].count;
        total += count;
        // Lengths up to kLastListLength always get a line, even at zero. Longer lengths appear
        // only when they hold words.
        if (length <= kLastListLength || count > 0)
            Print(QStringLiteral("%1 lettere: %2\n").arg(length, 2).arg(Words(count)));
    }
    Print(QStringLiteral("totale: %1\n").arg(Words(total)));
    for (int length = kFirstLength; length <= kLastLength; ++length)
        NoteUndrawnWords(*table, length, true);
    return 0;
}

// Every word from one open file: another program's rewrite meanwhile cannot mix two files.
int List(const fs::path& file, int first, int last) {
    // Every length's words come from this single read. Each length's words are joined and printed
    // with one write, and an empty length prints nothing.
    const DictionaryContents contents = ReadDictionaryFile(file);
    if (const auto why = Unusable(file, contents.state)) {
        Warn(*why);
        return 1;
    }
    // main passes every length, one chosen length, or kFirstListLength to kLastListLength for
    // export.
    for (int length = first; length <= last; ++length) {
        QString text;
        for (const QString& word : contents.words(length))
            text += word + '\n';
        Print(text);
    }
    return 0;
}

// Open runs first, so an unreadable file fails with a warning before the index is checked. Each
// problem goes to stdout prefixed with the file's name, and any problem makes the exit status 1.
int Check(const fs::path& file) {
    const auto table = Open(file);
    if (!table)
        return 1;
    const auto problems = CheckDictionaryFile(file);
    // Only the name is used, not the full path.
    const QString name = QString::fromStdString(file.filename().string());
    for (const std::string& problem : problems)
        Print(name + ": " + QString::fromStdString(problem) + '\n');
    if (!problems.empty())
        return 1;
    // The total and the notes are printed only for a dictionary with no problems.
    int64_t total = 0;
    for (int length = kFirstLength; length <= kLastLength; ++length)
        total += (*table)[length].count;
    Print(QStringLiteral("%1: il dizionario è in ordine (%2)\n").arg(name, Words(total)));
    for (int length = kFirstLength; length <= kLastLength; ++length)
        NoteUndrawnWords(*table, length, true);
    return 0;
}

// Accepts only ASCII letters, in either case. "caffè" fails on the è, and "ab1" fails on the
// digit.
bool IsPlainWord(const QString& word) {
    for (QChar c : word) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Why a line's word is not imported: not a plain word, a length the dictionary does not hold,
// already there, or repeated (`added`: word -> line); nothing when it is.
std::optional<QString> Rejected(const QString& word, const QSet<QString>& present,
                                const QHash<QString, qsizetype>& added) {
    // The length and both lookups use the uppercase form, so "casa" and "CASA" count as the same
    // word.
    const QString upper = word.toUpper();
    if (!IsPlainWord(word))
        return QStringLiteral("contiene caratteri diversi dalle lettere dalla A alla Z");
    // This test comes after the letter test, so "caffè" is reported for its characters, not its
    // length.
    if (upper.size() < kFirstListLength || upper.size() > kLastListLength)
        return QStringLiteral("ha %1 lettere, ma il dizionario tiene parole da %2 a %3 lettere")
            .arg(upper.size())
            .arg(kFirstListLength)
            .arg(kLastListLength);
    // Being already in the dictionary is checked before repetition, so such a word is called
    // already present on every line where it appears.
    if (present.contains(upper))
        return QStringLiteral("è già nel dizionario");
    if (added.contains(upper))
        return QStringLiteral("ripetuta (è già alla riga %1)").arg(added[upper] + 1);
    return std::nullopt;
}

// Adds the file's words to the dictionary and rewrites it.
int Import(const Target& target, const fs::path& wordsFile) {
    // 16u << 20 is 16 × 1,048,576 bytes, the 16 MiB that the message names.
    constexpr std::size_t kMaxWordsFile = 16u << 20;
    const platform::SmallTextFile input = platform::ReadSmallTextFile(wordsFile, kMaxWordsFile);
    // Too large has its own message. Every other status that is not Ok shares the one below.
    if (input.status == platform::SmallTextFile::TooLong)
        return Failure(
            QStringLiteral("il file di parole %1 è più grande di 16 MiB").arg(FromPath(wordsFile)));
    if (input.status != platform::SmallTextFile::Ok)
        return Failure(QStringLiteral("non riesco a leggere il file di parole %1 (manca, non si "
                                      "apre o non è un file di testo)")
                           .arg(FromPath(wordsFile)));

    // The words are checked against the dictionary as it is when the lock is taken: another
    // import that landed meanwhile counts.
    QHash<QString, qsizetype> added; // word -> line
    // skipped and nothingNew are set inside the callback and read after the update returns.
    qsizetype skipped = 0;
    bool nothingNew = false;
    // Line breaks from CRLF, CR or LF files are all recognised. Any empty pieces are skipped later
    // anyway.
    const QStringList lines = input.text.split(QRegularExpression("\r\n|\r|\n"));
    // The update calls this with the dictionary's word lists and whether the file existed;
    // returning true asks for the rewrite. added and skipped start afresh on each call, so the
    // printed counts match the lists that were written.
    const auto change = [&](WordLists& lists, bool existed) {
        QSet<QString> present;
        for (const QStringList& list : lists)
            for (const QString& word : list)
                present.insert(word);
        added.clear();
        skipped = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Surrounding spaces are removed. Blank lines are ignored and are not counted as
            // skipped.
            const QString word = lines[i].trimmed();
            if (word.isEmpty())
                continue;
            // Line numbers shown to the user start at 1, and the trimmed word is quoted as it was
            // written.
            const QString where = QStringLiteral("riga %1, «%2»: ").arg(i + 1).arg(word);
            const QString upper = word.toUpper();
            if (const auto why = Rejected(word, present, added)) {
                Warn(where + *why + ", scartata");
                ++skipped;
                continue;
            }
            // New words go after the existing ones of their length, in the order of the file, and
            // their line is kept for reporting repeats.
            added.insert(upper, i);
            ListOf(lists, int(upper.size())) << upper;
        }
        // This is true only when the file existed and no word was added. For a missing dictionary
        // the callback still returns true, so import creates it even with no valid words.
        nothingNew = existed && added.isEmpty();
        return !nothingNew;
    };

    // The note is printed before anything changes.
    if (!target.note.isEmpty())
        Warn(target.note);
    WriteProgress quiet;
    SectionTable table;
    StderrDialogs dialogs;
    // table receives the section table of the rewritten file. kWriterLockWait bounds the wait for
    // another writer.
    const UpdateResult result = UpdateDictionaryFile(
        target.file, change, quiet, table, {target.within, std::nullopt, kWriterLockWait});
    // Any write error is printed through the dialogs, that is, to stderr.
    if (result.error)
        dialogs.message(WriteErrorText(*result.error));
    // Unchanged is a success only when the callback found nothing new. Unchanged for any other
    // reason falls through to exit status 1.
    if (result.result == WriteResult::Unchanged && nothingNew) {
        Print(QStringLiteral("Nessuna parola nuova (scartate: %1): il dizionario non cambia.\n")
                  .arg(skipped));
        return 0;
    }
    if (result.result != WriteResult::Written)
        return 1;
    // Reports the number of words of 11 to 15 letters that the rewrite left out.
    if (result.longerWords > 0)
        Warn(QStringLiteral("attenzione: le %1 da 11 a 15 lettere del dizionario non sono state "
                            "riscritte")
                 .arg(Words(result.longerWords)));
    // Counts only the listed lengths, the ones a rewrite keeps. Notes about undrawn words go to
    // stderr here.
    int64_t total = 0;
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        total += table[length].count;
        NoteUndrawnWords(table, length, false);
    }
    // added.size() is the number of distinct words added by the last call of the callback.
    Print(QStringLiteral("Parole aggiunte: %1, scartate: %2; il dizionario ne ha ora %3.\n")
              .arg(added.size())
              .arg(skipped)
              .arg(total));
    return 0;
}

} // namespace

// The application object comes first, because Locate reads applicationDirPath. Help is checked
// among all arguments before parsing, so "alessico --foo -h" still prints help and exits 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    Options o;
    if (const std::string error = Parse(args, o); !error.empty())
        return Usage(error);
    // Locate runs only after the arguments are good, so a bad command never reports a folder
    // problem.
    const Target target = Locate(o);

    if (o.command == "stats")
        return Stats(target.file);
    if (o.command == "list") {
        if (o.arguments.isEmpty())
            return List(target.file, kFirstLength, kLastLength);
        // No check is needed here: Parse has already validated the number and its range.
        const int length = o.arguments[0].toInt();
        return List(target.file, length, length);
    }
    if (o.command == "export")
        return List(target.file, kFirstListLength, kLastListLength);
    if (o.command == "check")
        return Check(target.file);
    // Only import remains, because Parse rejects any other command and required exactly one
    // argument for it.
    return Import(target, o.arguments[0].toStdString());
}
