// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Finds a file below `folder` by a relative name written the way the programs write it:
// `\` or `/` between components, letters in any case ("wav\A.WAV" finds "wav/a.wav").
// An exact match wins; otherwise the first case-insensitive match in name order.
// Returns nothing when no regular file matches or the name tries to leave the folder.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view relativeName);

// The regular files of one folder by name in any case, with the folder listed once: for many
// lookups in the same folder. find() answers as FindFileNoCase does for a plain name.
class FolderListing {
public:
    explicit FolderListing(std::filesystem::path folder);
    std::optional<std::filesystem::path> find(std::string_view name) const;

private:
    std::filesystem::path folder_;
    std::vector<std::string> names_; // in name order
};

// The path to write `relativeName` to: the file FindFileNoCase finds, else anything of that
// name in any case, else the name as written (so a rewrite never leaves two files differing in
// case). Empty for a name with a NUL or one that tries to leave the folder.
std::filesystem::path PathForWriting(const std::filesystem::path& folder,
                                     std::string_view relativeName);

// Replaces `target` with `bytes` so that at every instant either the old or the new file is
// there, whole: a new file in the same folder, flushed to disk, renamed over the old one. A
// link is followed, so the file it points to is replaced and the link kept. Only a regular file
// is replaced; anything else in its place (a folder, a device, a pipe) is left alone.
// On failure the old file is untouched, no temporary file is left and `error` says why, in
// Italian. The new file has a name of its own (".NAME.PID-N.nuovo"), so that writers never
// meet on one; those of writers killed mid-write are removed by the next.
// `wrote`, when given, hears after each piece handed to the new file how many bytes it holds.
using WroteBytes = std::function<void(std::size_t written)>;
bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* error = nullptr, const WroteBytes& wrote = {});

// A safe replace written piece by piece, for a file too large to hold whole: the same steps and
// guarantees as ReplaceFileSafely, which is written with it. The target is replaced only by
// commit(); a writer that fails, or is dropped before, removes its new file. After a failure
// every call returns false and error() says why, in Italian.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Makes the new file beside `target` (through a link, the file it leads to).
    bool open(const std::filesystem::path& target);
    // Appends to the new file.
    bool write(std::string_view bytes, const WroteBytes& wrote = {});
    // Writes over bytes already written: a header whose sizes are known only at the end.
    bool overwrite(std::uint64_t offset, std::string_view bytes);
    // Flushes the new file to disk and renames it over the target.
    bool commit();
    // Removes the new file; the target stays as it was.
    void abandon();

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);
    bool failWithErrno();

    std::filesystem::path real_, folder_, temp_;
    int fd_ = -1;
    std::string error_;
};

// The steps of a safe replace.
enum class ReplaceStep { Create, Write, Flush, Rename };

// Asked before each step of a safe replace; a step it fails fails with `errno` EIO, as on a full
// or broken disk.
class ReplaceHooks {
public:
    virtual ~ReplaceHooks() = default;
    virtual bool fails(ReplaceStep step) const = 0;
};

// The hooks every safe replace of this process asks: none in the programs. The definition is
// weak, so that a program that links a definition of its own (a test) replaces it.
const ReplaceHooks* ProcessReplaceHooks();

// Which file a path led to, and how it was: another program that replaced the file (a new
// identity) or changed it (size, modification time) gives another stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of an open file; nothing when it cannot be asked.
std::optional<FileStamp> StampOf(int fd);

// An advisory lock that the programs take around their use of one file, across processes.
// It lives on a hidden file of its own beside the file (".NAME.lock", never removed), so that
// it outlives the file's replacement by rename; the system lets it go when its process ends,
// killed or not.
class FileLock {
public:
    enum class Kind { Shared, Exclusive };
    enum class Outcome { Locked, Busy, Failed };

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    // Locks `file` (the path of the file itself, which need not exist; through a link, the file
    // it leads to), trying for at most
    // `wait`. Busy: another process held it all that time. Failed: the lock file cannot be made
    // or locked (a read-only folder, say); `error` says why, in Italian.
    static Outcome Take(const std::filesystem::path& file, Kind kind,
                        std::chrono::milliseconds wait, FileLock& lock,
                        std::string* error = nullptr);

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// A system error number as a short Italian phrase ("permesso negato", "disco pieno").
std::string SystemErrorText(int error);

// Reads at most `limit` bytes of a file. Returns nothing when it cannot be opened or read;
// `truncated` tells whether the file was longer than the limit.
std::optional<std::string> ReadFilePrefix(const std::filesystem::path& file, std::size_t limit,
                                          bool* truncated = nullptr);

} // namespace platform
