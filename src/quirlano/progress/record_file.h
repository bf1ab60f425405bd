// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A child's record file: the header line, then one record a line. Lines are only ever added at
// the end, each with one write under the file's lock, so that two programs adding at once never
// mix their lines; only folding and deleting replace or remove the file, under the same lock.

#include "quirlano/progress/records.h"

#include "platform/files.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quirlano::progress {

// Reading reads at most the first kMaxReadBytes of a file and at most kMaxRecords records;
// a line longer than kMaxLineBytes is skipped.
inline constexpr std::size_t kMaxReadBytes = 32u << 20;
inline constexpr std::size_t kMaxRecords = 1'000'000;
inline constexpr std::size_t kMaxLineBytes = 4096;
// Folding starts past kFoldAbove and folds the oldest whole months until the file is at most
// kFoldTarget; the month of the newest record is never folded.
inline constexpr std::size_t kFoldAbove = 1u << 20;
inline constexpr std::size_t kFoldTarget = 512u << 10;

// Takes `file`'s lock for a writer, waiting at most half a second. False, with `error` saying
// why in Italian ("il file è occupato da un altro programma"), when it cannot.
bool LockForWriting(const std::filesystem::path& file, platform::FileLock& lock,
                    std::string* error);

// Adds records at the end of `file`, making the file (with its header) and its folder when
// missing. A last line cut short (a write that a crash or a full disk stopped) is first
// closed with "#", which makes it no record even when what is left would read as one. False, with
// `error` saying why in Italian, when the records could not be kept (a folder that cannot be
// written, a full disk, something not a regular file in the way); it never throws.
bool AppendRecords(const std::filesystem::path& file, const std::vector<Record>& records,
                   std::string* error = nullptr);
inline bool AppendRecord(const std::filesystem::path& file, const Record& record,
                         std::string* error = nullptr) {
    return AppendRecords(file, {record}, error);
}

// The records of `file` in file order; none for a missing or unreadable file or anything but a
// regular file. A last line with no line end (a write cut short) is left out, and so are lines
// of unknown kinds or that cannot be read; columns past the known ones are ignored.
// `trouble` tells what kept it from reading all of an existing file: Unreadable (no
// permission, not a regular file), Cut (longer than kMaxReadBytes); a missing file is None.
enum class ReadTrouble { None, Unreadable, Cut };
std::vector<Record> ReadRecords(const std::filesystem::path& file, ReadTrouble* trouble = nullptr);

// The file's text with the oldest whole months folded into one Day record per date and letter
// (and one per date for the words finished), until it is at most `target` bytes. Lines that
// are not records of those months are kept as they are.
std::string FoldedText(std::string_view text, std::size_t target = kFoldTarget);

enum class FoldOutcome { NotNeeded, Folded, Failed };
// Folds `file` when it is larger than kFoldAbove: under the lock, read again, replaced
// crash-safely. Meant for the start of a session, not after each key.
FoldOutcome FoldIfLarge(const std::filesystem::path& file, std::string* error = nullptr);

// Removes `file` under its lock. True when it is gone (or was never there).
bool DeleteRecords(const std::filesystem::path& file, std::string* error = nullptr);

} // namespace quirlano::progress
