// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Runs one step of a replace, unless the process's hooks fail it.
template <class Step> bool RunStep(ReplaceStep which, Step step) {
    const ReplaceHooks* hooks = ProcessReplaceHooks();
    if (hooks && hooks->fails(which)) {
        errno = EIO;
        return false;
    }
    return step();
}

// ".NAME.PID-N.nuovo": hidden, and telling which process made it.
std::string TemporaryName(const std::string& name, pid_t pid, int n) {
    return "." + name + "." + std::to_string(pid) + "-" + std::to_string(n) + ".nuovo";
}

// Removes the temporary files of `name` whose process is gone; a live writer's are its own.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".nuovo";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() <= prefix.size() + suffix.size() || entry.rfind(prefix, 0) != 0 ||
            entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string middle =
            entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
        const std::size_t dash = middle.find('-');
        if (dash == 0 || dash == std::string::npos ||
            middle.find_first_not_of("0123456789-") != std::string::npos)
            continue;
        const long pid = std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH && it->is_regular_file(ec))
            ::unlink(it->path().c_str());
    }
}

// Pieces small enough for a progress bar to move along a dictionary-sized file.
constexpr std::size_t kWritePiece = 16 * 1024;

// Writes all of `bytes` at the end of the file or, given `offset`, from there on.
bool WriteAll(int fd, std::string_view bytes, const WroteBytes& wrote,
              std::optional<off_t> offset = std::nullopt) {
    std::size_t written = 0;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kWritePiece);
        const ssize_t n = offset ? ::pwrite(fd, bytes.data(), size, *offset + off_t(written))
                                 : ::write(fd, bytes.data(), size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
        written += std::size_t(n);
        if (wrote)
            wrote(written);
    }
    return true;
}

} // namespace

__attribute__((weak)) const ReplaceHooks* ProcessReplaceHooks() {
    return nullptr;
}

SafeFileWriter::~SafeFileWriter() {
    abandon();
}

bool SafeFileWriter::fail(const std::string& why) {
    if (error_.empty())
        error_ = why;
    abandon();
    return false;
}

bool SafeFileWriter::failWithErrno() {
    return fail(SystemErrorText(errno));
}

void SafeFileWriter::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFileWriter::open(const fs::path& target) {
    abandon();
    error_.clear();
    if (target.empty())
        return fail("nome di file non valido");
    std::error_code ec;
    real_ = target;
    if (fs::is_symlink(target, ec)) {
        real_ = fs::weakly_canonical(target, ec);
        if (ec)
            return fail(SystemErrorText(ec.value()));
    }
    const fs::file_status status = fs::status(real_, ec);
    const bool exists = fs::exists(status);
    if (fs::is_directory(status))
        return fail(SystemErrorText(EISDIR));
    if (exists && !fs::is_regular_file(status))
        return fail("al suo posto c'è qualcosa che non è un file normale");

    // The new file keeps the old one's permissions; a first file gets the usual ones.
    const mode_t mode = exists ? mode_t(status.permissions() & fs::perms::mask) : 0666;
    folder_ = real_.has_parent_path() ? real_.parent_path() : fs::path(".");
    fs::path temp;
    int fd = -1;
    if (!RunStep(ReplaceStep::Create, [&] {
            // A name of our own; those left by a program killed mid-write go first.
            RemoveStaleTemporaries(folder_, real_.filename().string());
            for (int n = 0; n < 100 && fd < 0; ++n) {
                temp = folder_ / TemporaryName(real_.filename().string(), ::getpid(), n);
                fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                if (fd < 0 && errno != EEXIST)
                    break;
            }
            return fd >= 0;
        })) {
        // The create failed: there is no temporary file of ours to remove.
        return failWithErrno();
    }
    fd_ = fd;
    temp_ = temp;
    if (exists)
        ::fchmod(fd_, mode); // the umask must not narrow what the old file allowed
    return true;
}

bool SafeFileWriter::write(std::string_view bytes, const WroteBytes& wrote) {
    if (fd_ < 0)
        return false;
    if (!RunStep(ReplaceStep::Write, [&] { return WriteAll(fd_, bytes, wrote); }))
        return failWithErrno();
    return true;
}

bool SafeFileWriter::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0)
        return false;
    if (!RunStep(ReplaceStep::Write, [&] { return WriteAll(fd_, bytes, {}, off_t(offset)); }))
        return failWithErrno();
    return true;
}

bool SafeFileWriter::commit() {
    if (fd_ < 0)
        return false;
    if (!RunStep(ReplaceStep::Flush, [&] { return ::fsync(fd_) == 0; }))
        return failWithErrno();
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return failWithErrno();
    if (!RunStep(ReplaceStep::Rename, [&] { return ::rename(temp_.c_str(), real_.c_str()) == 0; }))
        return failWithErrno();
    temp_.clear();
    // Makes the rename itself durable; the file is already whole either way.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReplaceFileSafely(const fs::path& target, std::string_view bytes, std::string* error,
                       const WroteBytes& wrote) {
    SafeFileWriter file;
    if (file.open(target) && file.write(bytes, wrote) && file.commit())
        return true;
    if (error)
        *error = file.error();
    return false;
}

} // namespace platform
