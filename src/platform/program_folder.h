// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// An installed program folder carries this file: its programs then work in the user's own
// folder, also when run by someone who could write into the installed one (root).
inline constexpr char kInstalledMark[] = ".installato";

// The name of the per-user program folder under the user's data folder.
inline constexpr char kUserFolderName[] = "quirlano";

// Where a program finds its files.
struct ProgramFolders {
    std::filesystem::path programs; // the executables and the audio module
    std::filesystem::path data;     // settings, letter table, dictionary, voice, pictures
    std::string problem;            // in Italian, when the per-user folder could not be made
};

// The folders of the user's environment that decide where the per-user folder lies.
struct UserDirs {
    std::string xdgDataHome; // $XDG_DATA_HOME
    std::string home;        // $HOME, else the home of the password database
};
UserDirs CurrentUserDirs();

// The per-user program folder: $XDG_DATA_HOME/quirlano, else ~/.local/share/quirlano; empty
// when neither is an absolute path.
std::filesystem::path UserProgramFolder(const UserDirs& dirs);

// A portable program folder (writable, without the installed mark) is used in place. Otherwise
// the programs work in the per-user folder, made and completed here: the user's own files
// (dictionary, and settings or letter table when the installed folder has them) are copied once
// and are the user's from then on; the read-only data (voice, pictures, help page) are links
// into the installed folder, so an update of the package reaches them. Whatever the user put in
// place of a link is left alone; a link that leads nowhere is made again. When the per-user
// folder cannot be made, the installed folder is used and `problem` says why.
ProgramFolders
ResolveProgramFolders(const std::filesystem::path& executableFolder, const UserDirs& dirs,
                      const std::function<bool(const std::filesystem::path&)>& writable = {});

} // namespace platform
