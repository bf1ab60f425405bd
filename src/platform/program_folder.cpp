// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_folder.h"

#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The files the programs rewrite: the user's own once copied.
constexpr const char* kUserFiles[] = {"ALESSICO.DAT", "vOCIMBOX.INI", "datiquirlano.txt"};
// More than any dictionary the programs write.
constexpr std::size_t kMaxUserFileBytes = 64 << 20;

// Names are compared without regard to case, so an installed "alessico.dat" is still copied rather
// than linked.
bool IsUserFile(const std::string& name) {
    return std::any_of(std::begin(kUserFiles), std::end(kUserFiles),
                       [&](const char* f) { return ::strcasecmp(f, name.c_str()) == 0; });
}

// status follows links and fails to "not a regular file", so a link to an executable counts as a
// program; any ".so" name counts regardless of its kind.
bool IsProgram(const fs::directory_entry& entry) {
    std::error_code ec;
    const auto status = entry.status(ec);
    const std::string name = entry.path().filename().string();
    return (fs::is_regular_file(status) &&
            (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                     fs::perms::others_exec)) != fs::perms::none) ||
           name.ends_with(".so");
}

// access checks the process's real user and group ids.
bool CanWrite(const fs::path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string Quoted(const fs::path& p) {
    return "\"" + p.string() + "\"";
}

// Copies one of the user's files from the installed folder, crash-safely.
std::string CopyUserFile(const fs::path& from, const fs::path& to) {
    bool truncated = false;
    // A file over the cap is refused rather than copied cut short.
    const auto bytes = ReadFilePrefix(from, kMaxUserFileBytes, &truncated);
    if (!bytes || truncated)
        return "Non posso leggere " + Quoted(from) + ".";
    std::string error;
    if (!ReplaceFileSafely(to, *bytes, &error))
        return "Non posso scrivere " + Quoted(to) + ": " + error + ".";
    return {};
}

// Links or copies into `data` what the installed folder has and `data` lacks.
std::string Complete(const fs::path& installed, const fs::path& data) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // A listing error only stops the list early; the entries already read are still completed.
    for (fs::directory_iterator it(installed, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::string problem;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Our mark, temporaries of interrupted writes, the programs and the audio module.
        if (name.starts_with('.') || IsProgram(entry))
            continue;
        // PathForWriting meets an existing entry whatever its case, so a user's "alessico.dat"
        // stands for "ALESSICO.DAT"; it is empty for a name it rejects, which is skipped.
        const fs::path here = PathForWriting(data, name);
        if (here.empty())
            continue;
        // is_symlink looks at the link itself, exists follows it: only a link whose target is gone
        // counts as dangling, and it is removed and made again.
        const bool dangling = fs::is_symlink(here, ec) && !fs::exists(here, ec);
        if (fs::exists(fs::symlink_status(here, ec)) && !dangling)
            continue; // the user's, whatever it is
        if (dangling)
            fs::remove(here, ec);
        std::string failed;
        if (IsUserFile(name)) {
            failed = CopyUserFile(entry.path(), here);
        } else {
            // An absolute target keeps the link valid from inside the per-user folder.
            fs::create_symlink(fs::absolute(entry.path(), ec), here, ec);
            // The other program, started at the same moment, made it first.
            if (ec && ec != std::errc::file_exists)
                failed =
                    "Non posso creare " + Quoted(here) + ": " + SystemErrorText(ec.value()) + ".";
        }
        // Only the first failure is reported; the later entries are still handled.
        if (!failed.empty() && problem.empty())
            problem = failed;
    }
    return problem;
}

} // namespace

UserDirs CurrentUserDirs() {
    UserDirs dirs;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
        dirs.xdgDataHome = xdg;
    // An empty HOME counts as unset, falling back to the password database; XDG_DATA_HOME is kept
    // as given and judged by UserProgramFolder.
    if (const char* home = std::getenv("HOME"); home && *home)
        dirs.home = home;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        dirs.home = pw->pw_dir;
    return dirs;
}

fs::path UserProgramFolder(const UserDirs& dirs) {
    // A relative $XDG_DATA_HOME is invalid and to be ignored.
    const fs::path xdg = dirs.xdgDataHome;
    // For example, "/x" gives "/x/quirlano"; "" or "rel" with HOME "/home/a" gives
    // "/home/a/.local/share/quirlano".
    if (xdg.is_absolute())
        return xdg / kUserFolderName;
    const fs::path home = dirs.home;
    if (home.is_absolute())
        return home / ".local" / "share" / kUserFolderName;
    return {};
}

ProgramFolders ResolveProgramFolders(const fs::path& executableFolder, const UserDirs& dirs,
                                     const std::function<bool(const fs::path&)>& writable) {
    // Both folders start as the executable's, so every early return below leaves the programs
    // working in place.
    ProgramFolders result{executableFolder, executableFolder, {}};
    std::error_code ec;
    // symlink_status makes a mark that is a link count, even one leading nowhere.
    const bool installed = fs::exists(fs::symlink_status(executableFolder / kInstalledMark, ec));
    // The given test replaces the access check.
    if (!installed && (writable ? writable(executableFolder) : CanWrite(executableFolder)))
        return result;

    const fs::path user = UserProgramFolder(dirs);
    if (user.empty()) {
        result.problem = "Non trovo la cartella personale dell'utente (HOME non è impostata): "
                         "le impostazioni e il dizionario non potranno essere salvati.";
        return result;
    }
    fs::create_directories(user, ec);
    // create_directories succeeds when the folder already exists; is_directory catches a file of
    // that name, which is when the message uses its own text instead of ec.
    if (ec || !fs::is_directory(user, ec)) {
        result.problem =
            "Non posso creare la cartella " + Quoted(user) + ": " +
            (ec ? SystemErrorText(ec.value()) : std::string("c'è un file con quel nome")) +
            ". Le impostazioni e il dizionario non potranno essere salvati.";
        return result;
    }
    result.data = user;
    // The per-user folder is used even when completing it failed; the problem only reports it.
    result.problem = Complete(executableFolder, user);
    return result;
}

} // namespace platform
