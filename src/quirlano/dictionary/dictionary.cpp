// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the dictionary file: its directory, single words, sections and the whole file.
#include "dictionary.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "quirlano/dictionary/word_file.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace quirlano {

namespace detail {

// Skips leading blanks, then reads decimal digits up to the first non-digit. "     440" gives 440,
// " 44x0" gives 44, and an all-blank or zero-filled field gives 0.
int64_t FieldValue(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + (field[i] - '0');
    return value;
}

// For each length from 3 to 15, the count is the byte span between start and end divided by the
// length. Start 440 and end 470 at length 3 give 10 words. End 471 still gives 10, because integer
// division drops a partial word.
void ParseTable(std::string_view directory, std::optional<platform::FileStamp> stamp,
                SectionTable& table) {
    // Clearing first also drops the old source, so only `setSource` below decides which file the
    // table describes.
    table.clear();
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        const int64_t start = FieldValue(directory.substr(StartField(length), kFieldWidth));
        const int64_t end = FieldValue(directory.substr(EndField(length), kFieldWidth));
        // An end before the start means no words, not a negative number of them.
        table[length] = {int32_t(start), int32_t(std::max<int64_t>(0, (end - start) / length))};
    }
    // The stamp ties the table to this exact state of the file; `ReadRandomWord` compares it to
    // tell when to reread.
    table.setSource(stamp);
}

// When the directory cannot be read, the table is left all zero with no source, so every section
// then reads as empty.
bool LoadTable(const WordFile& words, SectionTable& table) {
    const auto directory = words.directory();
    if (!directory) {
        table.clear();
        return false;
    }
    ParseTable(*directory, words.stamp(), table);
    return true;
}

} // namespace detail

using namespace detail;

namespace {

// Returns nothing unless `length` is from 3 to 15, the section has a start, and `k` is from 1 to
// its count.
std::optional<QString> ReadOne(const WordFile& file, const SectionTable& table, int length,
                               int64_t k) {
    if (!SectionTable::HasLength(length))
        return std::nullopt;
    const Section s = table[length];
    if (s.start < 1 || k < 1 || k > s.count)
        return std::nullopt;
    // Word `k` of length L begins at start + L·(k−1), counting from 1. For start 440, length 5 and
    // k 3 that is position 450, so byte offset 449 is what `readAt` gets.
    const int64_t position = int64_t(s.start) + int64_t(length) * (k - 1);
    // `length` is at most 15 once `HasLength` has passed, so this buffer always fits one word.
    char buffer[kLastLength];
    if (!file.readAt(position - 1, buffer, std::size_t(length)))
        return std::nullopt;
    return platform::FromCp1252(std::string_view(buffer, std::size_t(length)));
}

// Every word of one length that the file holds whole, with one read.
std::vector<QString> SectionOf(const WordFile& words, const SectionTable& table, int length) {
    if (!SectionTable::HasLength(length))
        return {};
    const Section s = table[length];
    if (s.start < 1 || s.count < 1)
        return {};
    // The stored start counts from 1, while `readAt` takes a 0-based offset.
    const int64_t offset = int64_t(s.start) - 1;
    if (!words.ok() || offset >= words.size())
        return {};
    // What the file holds whole, so that a lying directory allocates nothing beyond it.
    const int64_t n = std::min<int64_t>(s.count, (words.size() - offset) / length);
    std::string bytes(std::size_t(n * length), '\0');
    if (!words.readAt(offset, bytes.data(), bytes.size()))
        return {};
    // Windows-1252 maps each byte to exactly one UTF-16 unit, so slicing the decoded text every
    // `length` characters keeps the word boundaries.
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
    // The name is matched in any letter case. If no such file exists, the table is cleared, just
    // as for an unreadable one.
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file) {
        table.clear();
        return false;
    }
    return LoadSectionTableFromFile(*file, table);
}

std::optional<QString> ReadWordFromFile(const fs::path& file, const SectionTable& table, int length,
                                        int k) {
    // Each call opens the file anew, so a caller reading many words pays one open per word.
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

Expected<QString, WordError> ReadRandomWord(const fs::path& folder, SectionTable& table, int length,
                                            platform::Random& random) {
    // Every failure after the file is found reports `NoWord`; only a missing file gives
    // `NoDictionary`.
    const Unexpected<WordError> noWord{WordError::NoWord};
    const auto file = platform::FindFileNoCase(folder, kDictionaryFile);
    if (!file)
        return Unexpected<WordError>{WordError::NoDictionary};
    // Without the lock too, when a writer keeps it: the open file stays whole whatever happens.
    platform::FileLock lock;
    // The outcome of `Take` is ignored, so the read goes ahead whether or not the lock was
    // obtained.
    platform::FileLock::Take(*file, platform::FileLock::Kind::Shared, kReaderLockWait, lock);
    const WordFile words(*file);
    if (!words.ok())
        return noWord;
    // Another program may have rewritten the file since the table was read.
    if (table.source() != words.stamp())
        LoadTable(words, table);
    random.reseed();
    if (!SectionTable::HasLength(length))
        return noWord;
    // For example, count 10 and a uniform draw of 0.37 give floor(4.7) = 4. With count 0 this
    // yields 1, which `ReadOne` rejects because it exceeds the count.
    const double k = std::floor(random.uniform() * table[length].count + 1);
    // The game holds the word number in 16 bits.
    if (!(k >= 1 && k <= kMaxDrawnWord))
        return noWord;
    std::optional<QString> word = ReadOne(words, table, length, int64_t(k));
    if (!word)
        return noWord;
    return std::move(*word);
}

namespace detail {

// Errors go into `ec` instead of throwing, and `fs::status` follows links. A link to nothing
// therefore reports `Missing`.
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

// The contents are reset first, so every early return leaves empty lists and a table with no
// source. Only the state says why.
void ReadContents(const WordFile& words, DictionaryContents& contents, bool withWords) {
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
    // The same bytes that hold the directory are checked for the title, so a file without the
    // title is never parsed.
    if (!LooksLikeDictionary(*directory, words.size())) {
        contents.state = DictionaryState::NotADictionary;
        return;
    }
    ParseTable(*directory, words.stamp(), contents.table);
    contents.state = DictionaryState::Ok;
    if (!withWords)
        return;
    // Sections of 11 to 15 letters are read too, into `longer` through `words()`. All sections
    // come from the one open file, so they describe the same moment.
    for (int length = kFirstListLength; length <= kLastLength; ++length) {
        QStringList& list = contents.words(length);
        std::vector<QString> section = SectionOf(words, contents.table, length);
        list.reserve(qsizetype(section.size()));
        for (QString& word : section)
            list.push_back(std::move(word));
        // Lengths 11 to 15 are counted separately because a rewrite keeps only lists of 3 to 10.
        if (length > kLastListLength)
            contents.longerWords += list.size();
    }
}

} // namespace detail

// A view shorter than the title compares unequal, so truncated first bytes fail as well.
bool LooksLikeDictionary(std::string_view firstBytes, int64_t size) {
    // A dictionary cut short still is one, with a broken directory.
    return size >= int64_t(kTitle.size()) && firstBytes.substr(0, kTitle.size()) == kTitle;
}

DictionaryContents ReadDictionaryFile(const fs::path& file, bool words) {
    DictionaryContents contents;
    // The state is checked before locking, so a missing file, a folder or a device is never locked
    // or opened.
    contents.state = StateAt(file);
    if (contents.state != DictionaryState::Ok)
        return contents;
    platform::FileLock lock;
    // The lock is held until return, across the whole `ReadContents`. If it cannot be had, reading
    // still goes ahead.
    platform::FileLock::Take(file, platform::FileLock::Kind::Shared, kReaderLockWait, lock);
    ReadContents(WordFile(file), contents, words);
    return contents;
}

} // namespace quirlano
