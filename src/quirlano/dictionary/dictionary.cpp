// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary.h"

#include "platform/cp1252.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace fs = std::filesystem;

namespace quirlano {

namespace {

constexpr std::string_view kTitle =
    "Vocabolario della lingua italiana per parole crociate e giochi di lettere";
constexpr std::string_view kNotice = " - Elenco di parole scritto da quirlano, il gioco "
                                     "dell'alfabeto per i bambini. Non modificare a mano.";
static_assert(kTitle.size() == 73);
static_assert(kTitle.size() + kNotice.size() <= std::size_t(kHeaderLength));

// The directory ends at position 408; the readers look at nothing beyond it.
constexpr std::size_t kDirectoryEnd = 408;

constexpr std::size_t StartField(int length) {
    return std::size_t(kDirectoryPosition - 1 + 16 * (length - kFirstLength));
}
constexpr std::size_t EndField(int length) {
    return StartField(length) + kFieldWidth;
}

// A directory field: leading blanks skipped, then digits up to the first other character; zero
// bytes or blanks are 0. Eight characters keep it below 10^8, so it fits 32 bits.
int64_t FieldValue(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + (field[i] - '0');
    return value;
}

// " 440" right-aligned into the field, as the readers expect it.
void PutField(std::string& bytes, std::size_t offset, int64_t position) {
    std::string text = " " + std::to_string(position);
    text.insert(0, std::size_t(kFieldWidth) - text.size(), ' ');
    bytes.replace(offset, std::size_t(kFieldWidth), text);
}

// A dictionary file opened for positioned reads; only a regular file is opened.
class WordFile {
public:
    explicit WordFile(const fs::path& path) {
        // Without blocking: a pipe in the file's place would wait for ever at the open.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        size_ = fd_ >= 0 ? int64_t(st.st_size) : 0;
        if (fd_ >= 0)
            stamp_ = platform::StampOf(fd_);
    }
    ~WordFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    WordFile(const WordFile&) = delete;
    WordFile& operator=(const WordFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int64_t size() const { return size_; }
    const std::optional<platform::FileStamp>& stamp() const { return stamp_; }

    // The directory's bytes, those a short file lacks as zero bytes; nothing when unreadable.
    std::optional<std::string> directory() const {
        std::string bytes(kDirectoryEnd, '\0');
        if (!readAt(0, bytes.data(), std::size_t(std::min<int64_t>(size_, kDirectoryEnd))))
            return std::nullopt;
        return bytes;
    }

    // All `n` bytes at file offset `offset`, or false: a short read is a failure.
    bool readAt(int64_t offset, char* buffer, std::size_t n) const {
        if (fd_ < 0 || offset < 0 || offset + int64_t(n) > size_)
            return false;
        while (n > 0) {
            const ssize_t got = ::pread(fd_, buffer, n, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            buffer += got;
            offset += got;
            n -= std::size_t(got);
        }
        return true;
    }

private:
    int fd_ = -1;
    int64_t size_ = 0;
    std::optional<platform::FileStamp> stamp_;
};

std::optional<QString> ReadOne(const WordFile& file, const SectionTable& table, int length,
                               int64_t k) {
    if (!SectionTable::HasLength(length))
        return std::nullopt;
    const Section s = table[length];
    if (s.start < 1 || k < 1 || k > s.count)
        return std::nullopt;
    const int64_t position = int64_t(s.start) + int64_t(length) * (k - 1);
    char buffer[kLastLength];
    if (!file.readAt(position - 1, buffer, std::size_t(length)))
        return std::nullopt;
    return platform::FromCp1252(std::string_view(buffer, std::size_t(length)));
}

// A directory's bytes into `table`, which then describes the file of `stamp`.
void ParseTable(std::string_view directory, std::optional<platform::FileStamp> stamp,
                SectionTable& table) {
    table.clear();
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        const int64_t start = FieldValue(directory.substr(StartField(length), kFieldWidth));
        const int64_t end = FieldValue(directory.substr(EndField(length), kFieldWidth));
        // An end before the start means no words, not a negative number of them.
        table[length] = {int32_t(start), int32_t(std::max<int64_t>(0, (end - start) / length))};
    }
    table.setSource(stamp);
}

// The directory of an open file into `table`, with the file's stamp.
bool LoadTable(const WordFile& words, SectionTable& table) {
    const auto directory = words.directory();
    if (!directory) {
        table.clear();
        return false;
    }
    ParseTable(*directory, words.stamp(), table);
    return true;
}

// What is wrong with an open file's directory (CheckDictionaryFile).
std::vector<std::string> CheckDirectory(const WordFile& words);

// Every word of one length that the file holds whole, with one read.
std::vector<QString> SectionOf(const WordFile& words, const SectionTable& table, int length) {
    if (!SectionTable::HasLength(length))
        return {};
    const Section s = table[length];
    if (s.start < 1 || s.count < 1)
        return {};
    const int64_t offset = int64_t(s.start) - 1;
    if (!words.ok() || offset >= words.size())
        return {};
    // What the file holds whole, so that a lying directory allocates nothing beyond it.
    const int64_t n = std::min<int64_t>(s.count, (words.size() - offset) / length);
    std::string bytes(std::size_t(n * length), '\0');
    if (!words.readAt(offset, bytes.data(), bytes.size()))
        return {};
    const QString text = platform::FromCp1252(bytes);
    std::vector<QString> result;
    result.reserve(std::size_t(n));
    for (int64_t i = 0; i < n; ++i)
        result.push_back(text.mid(qsizetype(i * length), length));
    return result;
}

} // namespace

bool LoadSectionTableFromFile(const fs::path& file, SectionTable& table) {
    return LoadTable(WordFile(file), table);
}

bool LoadSectionTable(const fs::path& folder, SectionTable& table) {
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file) {
        table.clear();
        return false;
    }
    return LoadSectionTableFromFile(*file, table);
}

std::optional<QString> ReadWordFromFile(const fs::path& file, const SectionTable& table, int length,
                                        int k) {
    const WordFile words(file);
    return ReadOne(words, table, length, k);
}

std::optional<QString> ReadWord(const fs::path& folder, const SectionTable& table, int length,
                                int k) {
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file)
        return std::nullopt;
    return ReadWordFromFile(*file, table, length, k);
}

std::vector<QString> ReadSectionFromFile(const fs::path& file, const SectionTable& table,
                                         int length) {
    return SectionOf(WordFile(file), table, length);
}

std::vector<QString> ReadSection(const fs::path& folder, const SectionTable& table, int length) {
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file)
        return {};
    return ReadSectionFromFile(*file, table, length);
}

std::optional<QString> ReadRandomWord(const fs::path& folder, SectionTable& table, int length,
                                      platform::Random& random, platform::Dialogs& dialogs) {
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file) {
        dialogs.message(
            QStringLiteral("Errore 0002: Non trovato file di vocabolario aLESSICO.DAT"));
        return std::nullopt;
    }
    // Without the lock too, when a writer keeps it: the open file stays whole whatever happens.
    platform::FileLock lock;
    platform::FileLock::Take(*file, platform::FileLock::Kind::Shared, kReaderLockWait, lock);
    const WordFile words(*file);
    if (!words.ok())
        return std::nullopt;
    // Another program may have rewritten the file since the table was read.
    if (table.source() != words.stamp())
        LoadTable(words, table);
    random.reseed();
    if (!SectionTable::HasLength(length))
        return std::nullopt;
    const double k = std::floor(random.uniform() * table[length].count + 1);
    // The game holds the word number in 16 bits.
    if (!(k >= 1 && k <= kMaxDrawnWord))
        return std::nullopt;
    return ReadOne(words, table, length, int64_t(k));
}

std::string_view HeaderText() {
    static const std::string header = [] {
        std::string text(kTitle);
        text += kNotice;
        text.resize(std::size_t(kHeaderLength), ' ');
        return text;
    }();
    return header;
}

std::string FormatDictionary(const WordLists& lists, WriteProgress* progress) {
    WriteProgress none;
    WriteProgress& notify = progress ? *progress : none;
    // Header, a zero byte, the directory and the zero fill up to the first word.
    std::string bytes(std::size_t(kFirstWordPosition - 1), '\0');
    bytes.replace(0, std::size_t(kHeaderLength), HeaderText());
    notify.writingStarted();
    for (int length = kFirstListLength; length <= kLastListLength; ++length)
        notify.sectionCleared(length);

    int64_t position = kFirstWordPosition;
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        const QStringList& list = ListOf(lists, length);
        const int total = int(std::min<qsizetype>(list.size(), INT32_MAX));
        notify.sectionBegins(length);
        bool any = false;
        for (int j = 0; j < total; ++j) {
            const QString& entry = list[j];
            if (entry.size() != length)
                continue;
            bool lossless = false;
            const std::string word = platform::ToCp1252(entry, '?', &lossless);
            // A character beyond 16 bits counts twice in the list but is one '?' here.
            if (word.size() != std::size_t(length))
                continue;
            if (position + length >= kPositionLimit)
                return {};
            if (!any)
                PutField(bytes, StartField(length), position);
            any = true;
            if (j % 200 == 0)
                notify.progress(j, total);
            bytes += word;
            position += length;
        }
        if (any)
            PutField(bytes, EndField(length), position);
        notify.sectionDone(length, total);
    }
    if (bytes.size() < std::size_t(kMinFileLength))
        bytes.resize(std::size_t(kMinFileLength), '\0');
    return bytes;
}

namespace {

QString Shown(const fs::path& file) {
    return QString::fromStdString(file.string());
}

DictionaryState StateAt(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        return DictionaryState::Missing; // a link that leads nowhere too: writing makes its file
    if (fs::is_directory(status))
        return DictionaryState::Folder;
    if (!fs::is_regular_file(status))
        return DictionaryState::NotAFile;
    return DictionaryState::Ok;
}

// An open file's directory, and with `withWords` its words; `contents.state` says what it
// turned out to be.
void ReadContents(const WordFile& words, DictionaryContents& contents, bool withWords = true) {
    contents = {};
    if (!words.ok()) {
        contents.state = DictionaryState::Unreadable;
        return;
    }
    const auto directory = words.directory();
    if (!directory) {
        contents.state = DictionaryState::Unreadable;
        return;
    }
    if (!LooksLikeDictionary(*directory, words.size())) {
        contents.state = DictionaryState::NotADictionary;
        return;
    }
    ParseTable(*directory, words.stamp(), contents.table);
    contents.state = DictionaryState::Ok;
    if (!withWords)
        return;
    for (int length = kFirstListLength; length <= kLastLength; ++length) {
        QStringList& list = contents.words(length);
        std::vector<QString> section = SectionOf(words, contents.table, length);
        list.reserve(qsizetype(section.size()));
        for (QString& word : section)
            list.push_back(std::move(word));
        if (length > kLastListLength)
            contents.longerWords += list.size();
    }
}

// Whether `path` lies in `folder` or below it; both already free of links.
bool IsWithin(const fs::path& path, const fs::path& folder) {
    const fs::path inside = path.lexically_relative(folder);
    return !inside.empty() && *inside.begin() != "..";
}

// The whole of a file, when it can be read; for checking what landed on the disk.
std::optional<std::string> ReadBack(const WordFile& words) {
    if (!words.ok())
        return std::nullopt;
    std::string bytes(std::size_t(words.size()), '\0');
    if (!words.readAt(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace

QString DescribeState(const fs::path& file, DictionaryState state) {
    const QString name = Shown(file);
    switch (state) {
    case DictionaryState::Folder:
        return QStringLiteral("%1 è una cartella, non un file di vocabolario").arg(name);
    case DictionaryState::NotAFile:
        return QStringLiteral("%1 non è un file normale").arg(name);
    case DictionaryState::Unreadable:
        return QStringLiteral("%1 non si può leggere").arg(name);
    case DictionaryState::NotADictionary:
        return QStringLiteral("%1 non è un dizionario di Quirlano (non comincia come un file di "
                              "vocabolario)")
            .arg(name);
    case DictionaryState::Ok:
    case DictionaryState::Missing:
        break;
    }
    return {};
}

bool LooksLikeDictionary(std::string_view firstBytes, int64_t size) {
    // A dictionary cut short still is one, with a broken directory.
    return size >= int64_t(kTitle.size()) && firstBytes.substr(0, kTitle.size()) == kTitle;
}

DictionaryContents ReadDictionaryFile(const fs::path& file, bool words) {
    DictionaryContents contents;
    contents.state = StateAt(file);
    if (contents.state != DictionaryState::Ok)
        return contents;
    platform::FileLock lock;
    platform::FileLock::Take(file, platform::FileLock::Kind::Shared, kReaderLockWait, lock);
    ReadContents(WordFile(file), contents, words);
    return contents;
}

UpdateResult UpdateDictionaryFile(const fs::path& file, const ChangeWords& change,
                                  WriteProgress& progress, SectionTable& table,
                                  platform::Dialogs& dialogs, const UpdateOptions& options) {
    UpdateResult r;
    const QString name = Shown(file);
    auto refuse = [&](const QString& text) {
        dialogs.message(text);
        r.result = WriteResult::Failed;
        return r;
    };
    if (file.empty())
        return refuse(QStringLiteral("Il nome del file di vocabolario non è valido: non è stato "
                                     "scritto nulla."));
    std::error_code ec;
    fs::path real = file;
    if (fs::is_symlink(file, ec)) {
        // The user's own links are followed, but only within the program's folder.
        real = fs::weakly_canonical(file, ec);
        std::error_code rootError;
        const fs::path root = fs::weakly_canonical(
            options.within.empty() ? fs::absolute(file, rootError).parent_path() : options.within,
            rootError);
        if (ec || rootError || !IsWithin(real, root))
            return refuse(QStringLiteral("Il file di vocabolario %1 è un collegamento a %2, fuori "
                                         "dalla cartella %3: non viene modificato.")
                              .arg(name, Shown(real), Shown(root)));
    }
    // Something that is not a dictionary to rewrite stands in its place.
    const auto unusable = [&](DictionaryState state) {
        return refuse(DescribeState(file, state) + QStringLiteral(": il dizionario non è stato "
                                                                  "scritto."));
    };
    if (const DictionaryState state = StateAt(real);
        state == DictionaryState::Folder || state == DictionaryState::NotAFile)
        return unusable(state);
    struct stat st {};
    // Renaming over a file needs only the folder's permission: a file its owner protected is
    // left alone, whoever runs the program.
    if (::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return refuse(QStringLiteral("Il file di vocabolario %1 è di sola lettura: non viene "
                                     "modificato.")
                          .arg(name));

    platform::FileLock lock;
    std::string error;
    switch (platform::FileLock::Take(real, platform::FileLock::Kind::Exclusive, options.lockWait,
                                     lock, &error)) {
    case platform::FileLock::Outcome::Locked:
        break;
    case platform::FileLock::Outcome::Busy:
        return refuse(QStringLiteral("Il file di vocabolario %1 è in uso da un altro programma "
                                     "che lo sta scrivendo: non è stato modificato. Riprovare "
                                     "tra poco.")
                          .arg(name));
    case platform::FileLock::Outcome::Failed:
        return refuse(QStringLiteral("Non è stato possibile riservare il file di vocabolario %1 "
                                     "(%2): non è stato modificato.")
                          .arg(name, QString::fromStdString(error)));
    }

    // The file as it is now, under the lock: what another program wrote meanwhile is kept.
    DictionaryContents now;
    now.state = StateAt(real);
    if (now.state == DictionaryState::Folder || now.state == DictionaryState::NotAFile)
        return unusable(now.state);
    const bool existed = now.state == DictionaryState::Ok;
    if (existed) {
        ReadContents(WordFile(real), now);
        if (now.state != DictionaryState::Ok)
            return unusable(now.state);
        const std::vector<std::string> problems = CheckDirectory(WordFile(real));
        if (!problems.empty()) {
            QString list;
            for (const std::string& problem : problems)
                list += QStringLiteral("\n- ") + QString::fromStdString(problem);
            return refuse(QStringLiteral("L'indice del file di vocabolario %1 non va d'accordo "
                                         "con il file: riscriverlo perderebbe le parole che non "
                                         "vi si trovano più, perciò non è stato modificato. "
                                         "'alessico check' trova %2:%3")
                              .arg(name)
                              .arg(problems.size() == 1
                                       ? QStringLiteral("un problema")
                                       : QStringLiteral("%1 problemi").arg(problems.size()))
                              .arg(list));
        }
    }
    r.changedMeanwhile = options.expected && (!existed || now.table.source() != options.expected);

    WordLists words = existed ? now.lists : WordLists{};
    if (!change(words, existed)) {
        if (existed)
            table = now.table;
        r.lists = std::move(words);
        r.result = WriteResult::Unchanged;
        return r;
    }
    const std::string bytes = FormatDictionary(words, &progress);
    if (bytes.empty())
        return refuse(
            QStringLiteral(
                "Il dizionario non è stato riscritto: le parole sono troppe per il file di "
                "vocabolario %1, che è rimasto com'era.")
                .arg(name));
    // A new file with a name of its own: never another writer's.
    if (!platform::ReplaceFileSafely(real, bytes, &error))
        return refuse(QStringLiteral("Non è stato possibile riscrivere il dizionario (%1): il file "
                                     "di vocabolario %2 è rimasto com'era.")
                          .arg(QString::fromStdString(error), name));
    const WordFile landed(real);
    if (!landed.ok()) {
        dialogs.message(
            QStringLiteral("Errore fatale! non trovato file di vocabolario: ALESSICO.DAT"));
        r.result = WriteResult::Fatal;
        return r;
    }
    if (ReadBack(landed) != bytes)
        return refuse(QStringLiteral("Il file di vocabolario %1 non contiene ciò che vi è stato "
                                     "scritto: il disco non l'ha registrato correttamente.")
                          .arg(name));
    LoadTable(landed, table);
    progress.written();
    r.longerWords = now.longerWords;
    r.lists = std::move(words);
    r.result = WriteResult::Written;
    return r;
}

namespace {

WriteResult ReplaceWith(const fs::path& file, const WordLists& lists, WriteProgress& progress,
                        SectionTable& table, platform::Dialogs& dialogs,
                        const UpdateOptions& options) {
    const auto replace = [&](WordLists& words, bool) {
        words = lists;
        return true;
    };
    return UpdateDictionaryFile(file, replace, progress, table, dialogs, options).result;
}

} // namespace

WriteResult WriteDictionaryFile(const fs::path& file, const WordLists& lists,
                                WriteProgress& progress, SectionTable& table,
                                platform::Dialogs& dialogs) {
    return ReplaceWith(file, lists, progress, table, dialogs, {});
}

WriteResult WriteDictionary(const fs::path& folder, const WordLists& lists, WriteProgress& progress,
                            SectionTable& table, platform::Dialogs& dialogs) {
    // One file whatever the case of its name.
    return ReplaceWith(platform::PathForWriting(folder, kDictionaryFile), lists, progress, table,
                       dialogs, {folder, std::nullopt, kWriterLockWait});
}

namespace {

enum class FieldKind { Empty, Number, Garbage };

FieldKind KindOf(std::string_view field) {
    if (field.find_first_not_of(std::string_view("\0 ", 2)) == std::string_view::npos)
        return FieldKind::Empty;
    const std::size_t digits = field.find_first_not_of(' ');
    if (field.substr(digits).find_first_not_of("0123456789") == std::string_view::npos)
        return FieldKind::Number;
    return FieldKind::Garbage;
}

std::string Num(int64_t n) {
    return std::to_string(n);
}

std::vector<std::string> CheckDirectory(const WordFile& words) {
    std::vector<std::string> problems;
    if (!words.ok())
        return {"il file non si può leggere o non è un file normale"};
    const auto read = words.directory();
    if (!read)
        return {"il file non si può leggere"};
    const std::string& directory = *read;
    if (words.size() < int64_t(kDirectoryEnd))
        problems.push_back("il file è lungo " + Num(words.size()) +
                           " byte: troppo corto per contenere l'indice delle sezioni (" +
                           Num(int64_t(kDirectoryEnd)) + " byte)");

    int64_t expected = kFirstWordPosition;
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        const std::string where = std::to_string(length) + " lettere: ";
        const std::string_view startText =
            std::string_view(directory).substr(StartField(length), kFieldWidth);
        const std::string_view endText =
            std::string_view(directory).substr(EndField(length), kFieldWidth);
        const FieldKind startKind = KindOf(startText), endKind = KindOf(endText);
        if (startKind == FieldKind::Garbage)
            problems.push_back(where + "il campo di inizio non è un numero allineato a destra");
        if (endKind == FieldKind::Garbage)
            problems.push_back(where + "il campo di fine non è un numero allineato a destra");
        if (startKind == FieldKind::Garbage || endKind == FieldKind::Garbage)
            continue;
        if (startKind == FieldKind::Empty && endKind == FieldKind::Empty)
            continue;
        if (startKind == FieldKind::Empty || endKind == FieldKind::Empty) {
            problems.push_back(where + (startKind == FieldKind::Empty
                                            ? "l'indice ha la fine ma non l'inizio"
                                            : "l'indice ha l'inizio ma non la fine"));
            continue;
        }
        const int64_t start = FieldValue(startText), end = FieldValue(endText);
        if (start != expected)
            problems.push_back(
                where + "la sezione comincia alla posizione " + Num(start) + " invece che alla " +
                Num(expected) +
                (expected == kFirstWordPosition ? "" : ", dove finisce la sezione precedente"));
        if (end <= start)
            problems.push_back(where + "la fine (" + Num(end) + ") non viene dopo l'inizio (" +
                               Num(start) + ")");
        else if ((end - start) % length != 0)
            problems.push_back(where + "la sezione è lunga " + Num(end - start) +
                               " byte, che non sono un multiplo di " + Num(length));
        if (end - 1 > words.size())
            problems.push_back(where + "la sezione finisce alla posizione " + Num(end) +
                               ", oltre la fine del file (" + Num(words.size()) + " byte)");
        expected = end;
    }
    return problems;
}

} // namespace

std::vector<std::string> CheckDictionaryFile(const fs::path& file) {
    return CheckDirectory(WordFile(file));
}

} // namespace quirlano
