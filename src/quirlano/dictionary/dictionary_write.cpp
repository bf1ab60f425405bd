// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the dictionary file: its bytes, and the one locked read-change-write that replaces it.
#include "dictionary.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "quirlano/dictionary/word_file.h"

#include <algorithm>
#include <limits>

namespace fs = std::filesystem;

namespace quirlano {

using namespace detail;

namespace {

constexpr std::string_view kNotice = " - Elenco di parole scritto da quirlano, il gioco "
                                     "dell'alfabeto per i bambini. Non modificare a mano.";
static_assert(kTitle.size() + kNotice.size() <= std::size_t(kHeaderLength));

// " 440" right-aligned into the field, as the readers expect it.
void PutField(std::string& bytes, std::size_t offset, int64_t position) {
    std::string text = " " + std::to_string(position);
    text.insert(0, std::size_t(kFieldWidth) - text.size(), ' ');
    bytes.replace(offset, std::size_t(kFieldWidth), text);
}

using Step = ProgressMark::Step;

// The words of one list at the end of `bytes`, with their marks; false when they would reach
// a position the directory cannot hold.
bool AppendSection(const QStringList& list, int length, FormattedDictionary& out) {
    std::string& bytes = out.bytes;
    const int total = int(std::min<qsizetype>(list.size(), INT32_MAX));
    out.marks.push_back({bytes.size(), Step::Begins, length, 0, 0});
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
        const int64_t position = int64_t(bytes.size()) + 1;
        if (position + length >= kPositionLimit)
            return false;
        if (!any)
            PutField(bytes, StartField(length), position);
        any = true;
        bytes += word;
        if (j % 200 == 0)
            out.marks.push_back({bytes.size(), Step::Progress, length, j, total});
    }
    if (any)
        PutField(bytes, EndField(length), int64_t(bytes.size()) + 1);
    out.marks.push_back({bytes.size(), Step::Done, length, 0, total});
    return true;
}

void Notify(const ProgressMark& mark, WriteProgress& progress) {
    switch (mark.step) {
    case Step::Started:
        progress.writingStarted();
        return;
    case Step::Cleared:
        progress.sectionCleared(mark.length);
        return;
    case Step::Begins:
        progress.sectionBegins(mark.length);
        return;
    case Step::Progress:
        progress.progress(mark.index, mark.total);
        return;
    case Step::Done:
        progress.sectionDone(mark.length, mark.total);
        return;
    }
}

} // namespace

std::string_view HeaderText() {
    static const std::string header = [] {
        std::string text(kTitle);
        text += kNotice;
        text.resize(std::size_t(kHeaderLength), ' ');
        return text;
    }();
    return header;
}

FormattedDictionary FormatDictionaryMarked(const WordLists& lists) {
    FormattedDictionary out;
    // Header, a zero byte, the directory and the zero fill up to the first word.
    out.bytes.assign(std::size_t(kFirstWordPosition - 1), '\0');
    out.bytes.replace(0, std::size_t(kHeaderLength), HeaderText());
    out.marks.push_back({0, Step::Started, 0, 0, 0});
    for (int length = kFirstListLength; length <= kLastListLength; ++length)
        out.marks.push_back({0, Step::Cleared, length, 0, 0});
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        if (!AppendSection(ListOf(lists, length), length, out)) {
            out.bytes.clear();
            return out;
        }
    }
    if (out.bytes.size() < std::size_t(kMinFileLength))
        out.bytes.resize(std::size_t(kMinFileLength), '\0');
    return out;
}

std::size_t NotifyWritten(const std::vector<ProgressMark>& marks, std::size_t next,
                          std::size_t written, WriteProgress& progress) {
    for (; next < marks.size() && marks[next].at <= written; ++next)
        Notify(marks[next], progress);
    return next;
}

std::string FormatDictionary(const WordLists& lists, WriteProgress* progress) {
    FormattedDictionary formatted = FormatDictionaryMarked(lists);
    if (progress)
        NotifyWritten(formatted.marks, 0, std::numeric_limits<std::size_t>::max(), *progress);
    return std::move(formatted.bytes);
}

namespace {

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

WriteError Refusal(WriteError::Kind kind, const fs::path& file) {
    WriteError e;
    e.kind = kind;
    e.file = file;
    return e;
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

// The file the rewrite replaces: `file`, or where its link leads within the folder; an error
// for what must not be rewritten.
Expected<fs::path, WriteError> Destination(const fs::path& file, const UpdateOptions& options) {
    if (file.empty())
        return Unexpected<WriteError>{Refusal(WriteError::Kind::BadName, file)};
    std::error_code ec;
    fs::path real = file;
    if (fs::is_symlink(file, ec)) {
        // The user's own links are followed, but only within the program's folder.
        real = fs::weakly_canonical(file, ec);
        std::error_code rootError;
        const fs::path root = fs::weakly_canonical(
            options.within.empty() ? fs::absolute(file, rootError).parent_path() : options.within,
            rootError);
        if (ec || rootError || !IsWithin(real, root)) {
            WriteError e = Refusal(WriteError::Kind::LinkOutside, file);
            e.real = real;
            e.root = root;
            return Unexpected<WriteError>{std::move(e)};
        }
    }
    // Something that is not a dictionary to rewrite stands in its place.
    if (const DictionaryState state = StateAt(real);
        state == DictionaryState::Folder || state == DictionaryState::NotAFile) {
        WriteError e = Refusal(WriteError::Kind::Unusable, file);
        e.state = state;
        return Unexpected<WriteError>{std::move(e)};
    }
    struct stat st {};
    // Renaming over a file needs only the folder's permission: a file its owner protected is
    // left alone, whoever runs the program.
    if (::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return Unexpected<WriteError>{Refusal(WriteError::Kind::ReadOnly, file)};
    return real;
}

std::optional<WriteError> TakeLock(const fs::path& real, const fs::path& file,
                                   const UpdateOptions& options, platform::FileLock& lock) {
    std::string error;
    switch (platform::FileLock::Take(real, platform::FileLock::Kind::Exclusive, options.lockWait,
                                     lock, &error)) {
    case platform::FileLock::Outcome::Locked:
        return std::nullopt;
    case platform::FileLock::Outcome::Busy:
        return Refusal(WriteError::Kind::Busy, file);
    case platform::FileLock::Outcome::Failed:
        break;
    }
    WriteError e = Refusal(WriteError::Kind::LockFailed, file);
    e.detail = std::move(error);
    return e;
}

// The file as it is now, under the lock: what another program wrote meanwhile is kept.
std::optional<WriteError> ReadNow(const fs::path& real, const fs::path& file,
                                  DictionaryContents& now) {
    const auto unusable = [&](DictionaryState state) {
        WriteError e = Refusal(WriteError::Kind::Unusable, file);
        e.state = state;
        return e;
    };
    now = {};
    now.state = StateAt(real);
    if (now.state == DictionaryState::Folder || now.state == DictionaryState::NotAFile)
        return unusable(now.state);
    if (now.state != DictionaryState::Ok)
        return std::nullopt;
    ReadContents(WordFile(real), now);
    if (now.state != DictionaryState::Ok)
        return unusable(now.state);
    std::vector<std::string> problems = CheckDirectory(WordFile(real));
    if (problems.empty())
        return std::nullopt;
    WriteError e = Refusal(WriteError::Kind::Disagrees, file);
    e.problems = std::move(problems);
    return e;
}

// Writes `words` over `real` as a new file, telling `progress` as the bytes go, and checks
// what landed; `table` then describes it.
std::optional<WriteError> Replace(const fs::path& real, const fs::path& file,
                                  const WordLists& words, WriteProgress& progress,
                                  SectionTable& table) {
    const FormattedDictionary formatted = FormatDictionaryMarked(words);
    // On a failure the notifications not yet given still come, before the caller tells why:
    // the window's per-length counts are then what they were when the words were formatted.
    if (formatted.bytes.empty()) {
        NotifyWritten(formatted.marks, 0, kAll, progress);
        return Refusal(WriteError::Kind::TooManyWords, file);
    }
    std::size_t next = 0;
    const auto wrote = [&](std::size_t written) {
        next = NotifyWritten(formatted.marks, next, written, progress);
    };
    std::string error;
    // A new file with a name of its own: never another writer's.
    if (!platform::ReplaceFileSafely(real, formatted.bytes, &error, wrote)) {
        NotifyWritten(formatted.marks, next, kAll, progress);
        WriteError e = Refusal(WriteError::Kind::ReplaceFailed, file);
        e.detail = std::move(error);
        return e;
    }
    const WordFile landed(real);
    if (!landed.ok())
        return Refusal(WriteError::Kind::Vanished, file);
    if (ReadBack(landed) != formatted.bytes)
        return Refusal(WriteError::Kind::NotLanded, file);
    LoadTable(landed, table);
    progress.written();
    return std::nullopt;
}

} // namespace

UpdateResult UpdateDictionaryFile(const fs::path& file, const ChangeWords& change,
                                  WriteProgress& progress, SectionTable& table,
                                  const UpdateOptions& options) {
    UpdateResult r;
    const auto refuse = [&](WriteError error) {
        r.result =
            error.kind == WriteError::Kind::Vanished ? WriteResult::Fatal : WriteResult::Failed;
        r.error = std::move(error);
        return r;
    };
    const Expected<fs::path, WriteError> real = Destination(file, options);
    if (!real)
        return refuse(real.error());
    platform::FileLock lock;
    if (auto error = TakeLock(*real, file, options, lock))
        return refuse(std::move(*error));
    DictionaryContents now;
    if (auto error = ReadNow(*real, file, now))
        return refuse(std::move(*error));
    const bool existed = now.state == DictionaryState::Ok;
    r.changedMeanwhile = options.expected && (!existed || now.table.source() != options.expected);

    WordLists words = existed ? now.lists : WordLists{};
    if (!change(words, existed)) {
        if (existed)
            table = now.table;
        r.lists = std::move(words);
        r.result = WriteResult::Unchanged;
        return r;
    }
    if (auto error = Replace(*real, file, words, progress, table))
        return refuse(std::move(*error));
    r.longerWords = now.longerWords;
    r.lists = std::move(words);
    r.result = WriteResult::Written;
    return r;
}

namespace {

UpdateResult ReplaceWith(const fs::path& file, const WordLists& lists, WriteProgress& progress,
                         SectionTable& table, const UpdateOptions& options) {
    const auto replace = [&](WordLists& words, bool) {
        words = lists;
        return true;
    };
    return UpdateDictionaryFile(file, replace, progress, table, options);
}

} // namespace

UpdateResult WriteDictionaryFile(const fs::path& file, const WordLists& lists,
                                 WriteProgress& progress, SectionTable& table) {
    return ReplaceWith(file, lists, progress, table, {});
}

UpdateResult WriteDictionary(const fs::path& folder, const WordLists& lists,
                             WriteProgress& progress, SectionTable& table) {
    // One file whatever the case of its name.
    return ReplaceWith(platform::PathForWriting(folder, kDictionaryFile), lists, progress, table,
                       {folder, std::nullopt, kWriterLockWait});
}

} // namespace quirlano
