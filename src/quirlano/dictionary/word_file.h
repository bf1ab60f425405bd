// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the dictionary's reading, writing and checking share: the file's layout and an open
// file to read from. Not for use outside the dictionary.

#include "quirlano/dictionary/dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quirlano::detail {

constexpr std::string_view kTitle =
    "Vocabolario della lingua italiana per parole crociate e giochi di lettere";
static_assert(kTitle.size() == 73);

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
int64_t FieldValue(std::string_view field);

// A dictionary file opened for positioned reads; only a regular file is opened.
class WordFile {
public:
    explicit WordFile(const std::filesystem::path& path) {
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

// A directory's bytes into `table`, which then describes the file of `stamp`.
void ParseTable(std::string_view directory, std::optional<platform::FileStamp> stamp,
                SectionTable& table);
// The directory of an open file into `table`, with the file's stamp.
bool LoadTable(const WordFile& words, SectionTable& table);
// What stands at `file`, without opening it.
DictionaryState StateAt(const std::filesystem::path& file);
// An open file's directory, and with `withWords` its words; `contents.state` says what it
// turned out to be.
void ReadContents(const WordFile& words, DictionaryContents& contents, bool withWords = true);
// What is wrong with an open file's directory (CheckDictionaryFile).
std::vector<std::string> CheckDirectory(const WordFile& words);

} // namespace quirlano::detail
