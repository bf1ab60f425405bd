#pragma once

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
// Italian. `temporary` names the new file where a format fixes its name (in the same folder; a
// file left there by an interrupted write is removed first); by default the name is our own.
bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* error = nullptr, const std::filesystem::path& temporary = {});

// The steps of a safe replace, so that tests can make one fail as a full or broken disk would.
enum class ReplaceStep { Create, Write, Flush, Rename };

// While one of these lives, `fails` is asked before each step of every safe replace; when it
// answers true the step fails with `errno` EIO. For tests only.
class ReplaceFaultForTesting {
public:
    explicit ReplaceFaultForTesting(std::function<bool(ReplaceStep)> fails);
    ~ReplaceFaultForTesting();
    ReplaceFaultForTesting(const ReplaceFaultForTesting&) = delete;
    ReplaceFaultForTesting& operator=(const ReplaceFaultForTesting&) = delete;
};

// A system error number as a short Italian phrase ("permesso negato", "disco pieno").
std::string SystemErrorText(int error);

// Reads at most `limit` bytes of a file. Returns nothing when it cannot be opened or read;
// `truncated` tells whether the file was longer than the limit.
std::optional<std::string> ReadFilePrefix(const std::filesystem::path& file, std::size_t limit,
                                          bool* truncated = nullptr);

} // namespace platform
