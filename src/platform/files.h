#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Finds a file below `folder` by a relative name written the way the programs write it:
// `\` or `/` between components, letters in any case ("wav\A.WAV" finds "wav/a.wav").
// An exact match wins; otherwise the first case-insensitive match in name order.
// Returns nothing when no regular file matches or the name tries to leave the folder.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view relativeName);

// The path to write `relativeName` to: the existing file of that name in any case, or the
// name as written when there is none (so a rewrite never leaves two files differing in case).
std::filesystem::path PathForWriting(const std::filesystem::path& folder,
                                     std::string_view relativeName);

// Replaces `target` with `bytes` so that at every instant either the old or the new file is
// there, whole: a new file in the same folder, flushed to disk, renamed over the old one.
// On failure the old file is untouched, no temporary file is left and `error` says why.
bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* error = nullptr);

// Reads at most `limit` bytes of a file. Returns nothing when it cannot be opened or read;
// `truncated` tells whether the file was longer than the limit.
std::optional<std::string> ReadFilePrefix(const std::filesystem::path& file, std::size_t limit,
                                          bool* truncated = nullptr);

} // namespace platform
