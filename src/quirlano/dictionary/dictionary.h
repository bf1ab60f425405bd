#pragma once

// The word game's dictionary file: words grouped by length into sections, found through a
// directory of start and end positions near the start of the file.

#include "platform/dialogs.h"
#include "platform/random.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirlano {

inline constexpr std::string_view kDictionaryFile = "ALESSICO.DAT";
inline constexpr std::string_view kNewDictionaryFile = "ALESSICO.new";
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
    void clear() { sections_ = {}; }
    bool operator==(const SectionTable&) const = default;

private:
    static std::size_t Index(int length) { return std::size_t(length - kFirstLength); }
    std::array<Section, kLastLength - kFirstLength + 1> sections_{};
};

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

// Missing file: the message "Errore 0002: Non trovato file di vocabolario aLESSICO.DAT" via
// dialogs, nothing returned. Otherwise reseeds `random`, draws k = floor(r * count + 1) (a draw
// above 32767 fails), reads that word; any failure quietly returns nothing.
std::optional<QString> ReadRandomWord(const std::filesystem::path& folder,
                                      const SectionTable& table, int length,
                                      platform::Random& random, platform::Dialogs& dialogs);

using WordLists = std::array<QStringList, 8>; // lengths 3..10, in list order

// The list of `length` letters, 3 to 10.
inline QStringList& ListOf(WordLists& lists, int length) {
    return lists.at(std::size_t(length - kFirstListLength));
}
inline const QStringList& ListOf(const WordLists& lists, int length) {
    return lists.at(std::size_t(length - kFirstListLength));
}

// The receiver of the rewrite's notifications (all default to nothing).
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

// The bytes of a dictionary file holding `lists` (entries of the wrong length, or that
// Windows-1252 cannot hold in that many bytes, dropped), notifying as it goes. Empty when the
// words would reach position 10,000,000, which the directory's fields cannot hold.
std::string FormatDictionary(const WordLists& lists, WriteProgress* progress = nullptr);

enum class WriteResult {
    Written,
    Failed, // old file kept, message shown
    Fatal,  // no dictionary after the rename: message shown, the program must end
};

// Writes ALESSICO.new, flushes it, renames it over ALESSICO.DAT, reloads `table`.
WriteResult WriteDictionary(const std::filesystem::path& folder, const WordLists& lists,
                            WriteProgress& progress, SectionTable& table,
                            platform::Dialogs& dialogs);
// The same for any file; `temporary` as for platform::ReplaceFileSafely (empty: a name of its
// own in the file's folder).
WriteResult WriteDictionaryFile(const std::filesystem::path& file,
                                const std::filesystem::path& temporary, const WordLists& lists,
                                WriteProgress& progress, SectionTable& table,
                                platform::Dialogs& dialogs);

// What is wrong with a dictionary file's directory, one Italian sentence each (UTF-8); empty
// when the sections follow one another from position 440, each a whole number of words, all
// within the file.
std::vector<std::string> CheckDictionaryFile(const std::filesystem::path& file);

} // namespace quirlano
