// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The word game's dictionary file: words grouped by length into sections, found through a
// directory of start and end positions near the start of the file.

#include "platform/files.h"
#include "platform/random.h"
#include "quirlano/dictionary/expected.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirlano {

inline constexpr std::string_view kDictionaryFile = "ALESSICO.DAT";
inline constexpr int kFirstLength = 3, kLastLength = 15;         // the directory
inline constexpr int kFirstListLength = 3, kLastListLength = 10; // what a rewrite writes

// The game draws word numbers as signed 16-bit values: a longer section is only partly drawn.
inline constexpr int kMaxDrawnWord = 32767;

// File layout; positions count from 1, as they are stored in the file.
inline constexpr int kHeaderLength = 199;
inline constexpr int kDirectoryPosition = 201;      // 13 entries of 16 bytes
inline constexpr int kFirstWordPosition = 440;      // header length + 241
inline constexpr int kMinFileLength = 455;          // the zero fill reaches this far
inline constexpr int kFieldWidth = 8;               // start and end, decimal text
inline constexpr int64_t kPositionLimit = 10000000; // a blank and 7 digits fill a field

// One section of the file: its first word's position (1-based, 0 when it has no words) and its
// number of words.
struct Section {
    int32_t start = 0;
    int32_t count = 0;
    bool operator==(const Section&) const = default;
};

// Start and count for each word length 3 to 15.
class SectionTable {
public:
    // A length outside 3..15 is a programming error: it throws std::out_of_range.
    Section& operator[](int length) { return sections_.at(Index(length)); }
    const Section& operator[](int length) const { return sections_.at(Index(length)); }
    static bool HasLength(int length) { return length >= kFirstLength && length <= kLastLength; }
    void clear() {
        sections_ = {};
        source_.reset();
    }
    bool operator==(const SectionTable&) const = default;

    // The file the table was read from, as it was then; nothing when none was read. A table
    // whose file no longer has this stamp describes another file, and is read again before use.
    const std::optional<platform::FileStamp>& source() const { return source_; }
    void setSource(std::optional<platform::FileStamp> stamp) { source_ = stamp; }

private:
    static std::size_t Index(int length) { return std::size_t(length - kFirstLength); }
    std::array<Section, kLastLength - kFirstLength + 1> sections_{};
    std::optional<platform::FileStamp> source_;
};

// How long a reader waits for a writer of another program before it reads without the lock
// (a rewrite replaces the file whole, so an open file never changes under the reader), and
// how long a writer waits before it gives up.
inline constexpr std::chrono::milliseconds kReaderLockWait{2000};
inline constexpr std::chrono::milliseconds kWriterLockWait{5000};

// Reads the directory of folder's ALESSICO.DAT (any case) into table. False when it cannot be
// read; the table is then all zero. Bytes missing from a short file count as zero bytes.
bool LoadSectionTable(const std::filesystem::path& folder, SectionTable& table);
bool LoadSectionTableFromFile(const std::filesystem::path& file, SectionTable& table);

// The k-th word (1-based) of `length`, exactly `length` characters (Windows-1252 decoded);
// nothing on any failure: a bad length, k outside 1..count, a section without a start, or
// bytes that the file does not hold.
std::optional<QString> ReadWord(const std::filesystem::path& folder, const SectionTable& table,
                                int length, int k);
std::optional<QString> ReadWordFromFile(const std::filesystem::path& file,
                                        const SectionTable& table, int length, int k);

// Every word of one length, in file order, with one read of the section (for the dictionary
// manager). Words that the file is too short to hold whole are left out.
std::vector<QString> ReadSection(const std::filesystem::path& folder, const SectionTable& table,
                                 int length);
std::vector<QString> ReadSectionFromFile(const std::filesystem::path& file,
                                         const SectionTable& table, int length);

enum class WordError {
    NoDictionary, // no file to draw from: the caller says so
    NoWord,       // no word of that length could be read: nothing to say
};

// Missing file: NoDictionary. Otherwise reads `table` again when the file is no longer the one
// it was read from, reseeds `random`, draws k = floor(r * count + 1) (a draw above 32767
// fails), reads that word; any failure is NoWord.
Expected<QString, WordError> ReadRandomWord(const std::filesystem::path& folder,
                                            SectionTable& table, int length,
                                            platform::Random& random);

using WordLists = std::array<QStringList, 8>; // lengths 3..10, in list order

// The list of `length` letters, 3 to 10.
inline QStringList& ListOf(WordLists& lists, int length) {
    return lists.at(std::size_t(length - kFirstListLength));
}
inline const QStringList& ListOf(const WordLists& lists, int length) {
    return lists.at(std::size_t(length - kFirstListLength));
}

// The receiver of the rewrite's notifications (all default to nothing). In a rewrite each comes
// once the bytes before its place in the file have been written.
class WriteProgress {
public:
    virtual ~WriteProgress() = default;
    virtual void writingStarted() {}
    virtual void sectionCleared(int /*length*/) {}
    virtual void sectionBegins(int /*length*/) {}
    // At list indices 0, 200, 400, … of entries that are written; `total` is the list's size.
    virtual void progress(int /*index*/, int /*total*/) {}
    virtual void sectionDone(int /*length*/, int /*total*/) {}
    virtual void written() {}
};

// The 199 characters that open every file we write.
std::string_view HeaderText();

// A notification of the rewrite, due once `at` bytes of the file have been written.
struct ProgressMark {
    enum class Step { Started, Cleared, Begins, Progress, Done };
    std::size_t at = 0;
    Step step = Step::Started;
    int length = 0;
    int index = 0; // Progress: the list index
    int total = 0; // Progress, Done: the list's size
};

// The bytes of a dictionary file and the notifications due as they are written.
struct FormattedDictionary {
    std::string bytes;               // empty: too many words
    std::vector<ProgressMark> marks; // in file order; those before the overflow when empty
};

// The bytes of a dictionary file holding `lists` (entries of the wrong length, or that
// Windows-1252 cannot hold in that many bytes, dropped), with where each notification falls.
// Empty bytes when the words would reach position 10,000,000, which the directory's fields
// cannot hold.
FormattedDictionary FormatDictionaryMarked(const WordLists& lists);

// Hands `progress` the marks of `marks` from `next` on that are due once `written` bytes are
// written; returns the index of the first one still to come.
std::size_t NotifyWritten(const std::vector<ProgressMark>& marks, std::size_t next,
                          std::size_t written, WriteProgress& progress);

// The bytes alone, every notification given at once.
std::string FormatDictionary(const WordLists& lists, WriteProgress* progress = nullptr);

// What stands where a dictionary file should be.
enum class DictionaryState {
    Ok,
    Missing,
    Folder,         // a folder of that name
    NotAFile,       // a device, a pipe, a socket, a link that leads nowhere readable
    Unreadable,     // a file that cannot be opened or read
    NotADictionary, // a file that does not open with a dictionary's header and directory
};

// A dictionary file as it was at one moment: everything read from one open file.
struct DictionaryContents {
    DictionaryState state = DictionaryState::Missing;
    SectionTable table; // with its source
    WordLists lists;    // the words of 3 to 10 letters, in file order
    std::array<QStringList, kLastLength - kLastListLength> longer; // 11 to 15 letters
    int64_t longerWords = 0; // words of 11 to 15 letters, which a rewrite does not keep

    // The words of `length`, 3 to 15.
    QStringList& words(int length) {
        return length <= kLastListLength ? ListOf(lists, length)
                                         : longer.at(std::size_t(length - kLastListLength - 1));
    }
    const QStringList& words(int length) const {
        return length <= kLastListLength ? ListOf(lists, length)
                                         : longer.at(std::size_t(length - kLastListLength - 1));
    }
};

// Reads a dictionary file, under its shared lock when that can be had: its directory, and with
// `words` every word too.
DictionaryContents ReadDictionaryFile(const std::filesystem::path& file, bool words = true);

// Whether these bytes, the first of a file of `size` bytes, open a dictionary: its title.
bool LooksLikeDictionary(std::string_view firstBytes, int64_t size);

enum class WriteResult {
    Written,
    Unchanged, // there was nothing to write
    Failed,    // old file kept: `error` says why
    Fatal,     // no dictionary after the rename: the program must end
};

// Why a rewrite was refused or failed; the callers say it (dictionary_texts.h).
struct WriteError {
    enum class Kind {
        BadName,       // no file name at all
        LinkOutside,   // a link to `real`, out of the folder `root`
        Unusable,      // `state` stands in the file's place
        ReadOnly,      // its owner made it read-only
        Busy,          // another program keeps its lock
        LockFailed,    // the lock could not be taken: `detail`
        Disagrees,     // the directory does not agree with the file: `problems`
        TooManyWords,  // the directory's fields cannot hold the positions
        ReplaceFailed, // the new file could not replace the old one: `detail`
        Vanished,      // no file after the rename (Fatal)
        NotLanded,     // the file does not hold what was written
    };
    Kind kind = Kind::BadName;
    std::filesystem::path file; // as the caller named it
    std::filesystem::path real, root;
    DictionaryState state = DictionaryState::Ok;
    std::string detail;
    std::vector<std::string> problems;
};

struct UpdateOptions {
    // A link may lead only to a file below this folder; empty: the file's own folder.
    std::filesystem::path within;
    // The file as the caller last read it, to tell whether another program changed it since.
    std::optional<platform::FileStamp> expected;
    std::chrono::milliseconds lockWait = kWriterLockWait;
};

struct UpdateResult {
    WriteResult result = WriteResult::Failed;
    bool changedMeanwhile = false;   // the file was no longer as `expected` says
    WordLists lists;                 // what the file now holds (Written, Unchanged)
    int64_t longerWords = 0;         // words of 11 to 15 letters that the rewrite did not keep
    std::optional<WriteError> error; // Failed, Fatal

    friend bool operator==(const UpdateResult& r, WriteResult result) { return r.result == result; }
};

// Turns the words of the file as it is now (empty lists for a file not yet there: `existed`
// false) into the words to write; false writes nothing.
using ChangeWords = std::function<bool(WordLists& words, bool existed)>;

// The one way the dictionary is written. Under the file's exclusive lock, taken for the whole
// read-change-write: reads the file as it is now, lets `change` edit its words, writes them to
// a new file of its own beside it, flushes it and renames it over the old one, notifying
// `progress` as the bytes reach the new file, checks what landed and reloads `table`. Follows
// a link that stays within `options.within`. Refuses, with an error and keeping the file as
// it is: a link leading out of that folder, a
// folder or another object that is not a regular file, a file its owner made read-only, a
// lock that another program keeps past `options.lockWait`, a file that is not a dictionary, a
// directory that does not agree with the file (a rewrite would lose the words it no longer
// finds). A file is created only where none is.
UpdateResult UpdateDictionaryFile(const std::filesystem::path& file, const ChangeWords& change,
                                  WriteProgress& progress, SectionTable& table,
                                  const UpdateOptions& options = {});

// Replaces folder's ALESSICO.DAT (any case), or the file, with exactly `lists`, through
// UpdateDictionaryFile.
UpdateResult WriteDictionary(const std::filesystem::path& folder, const WordLists& lists,
                             WriteProgress& progress, SectionTable& table);
UpdateResult WriteDictionaryFile(const std::filesystem::path& file, const WordLists& lists,
                                 WriteProgress& progress, SectionTable& table);

// What is wrong with a dictionary file's directory, one Italian sentence each (UTF-8); empty
// when the sections follow one another from position 440, each a whole number of words, all
// within the file.
std::vector<std::string> CheckDictionaryFile(const std::filesystem::path& file);

} // namespace quirlano
