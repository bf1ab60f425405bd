// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The children whose progress is kept: their names, the file of each in the program folder's
// "progressi" folder, and the child chosen for the next start.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace quirlano::progress {

inline const QString kDefaultChild = QStringLiteral("Bambino");
inline constexpr int kMaxNameLength = 30;
inline constexpr const char* kProgressFolder = "progressi";
inline constexpr const char* kChosenChildFile = "bambino.txt";

// The name as kept: trimmed, runs of blanks made one, in composed form; nothing unless it is 1
// to kMaxNameLength characters of letters (any alphabet, with their accents), blanks and
// apostrophes, starting with a letter.
std::optional<QString> ValidChildName(const QString& typed);

// The record file's name for a valid name, and back. Lower-case ASCII letters stay as they
// are, so the names read well; an upper-case one is "^" and the letter, a blank "_", an
// apostrophe "-" and any other character "%" and six hex digits. Names that differ only in
// case or accents so get distinct files, on any file system, and no name leaves the folder.
std::string ChildFileName(const QString& name);
std::optional<QString> ChildNameOfFile(const std::string& fileName);

// The record file of `name` in the program folder.
std::filesystem::path ChildRecordFile(const std::filesystem::path& programFolder,
                                      const QString& name);

// The children with a record file, sorted by name; none when the folder is missing.
QStringList ListChildren(const std::filesystem::path& programFolder);

// The child chosen last time; the default child when the file is missing, unreadable or holds
// anything but a valid name.
QString ReadChosenChild(const std::filesystem::path& programFolder);
// Keeps `name` (which must be valid) for the next start, crash-safely.
bool WriteChosenChild(const std::filesystem::path& programFolder, const QString& name,
                      std::string* error = nullptr);

} // namespace quirlano::progress
