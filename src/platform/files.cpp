// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::vector<std::string> SplitName(std::string_view name) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
    // Folders are listed for every lookup whose case differs: plain ASCII names, nearly all of
    // them, are compared without making strings.
    const auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
    };
    if (ascii(a) && ascii(b)) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [&](char x, char y) { return lower(x) == lower(y); });
    }
    // Bytes that are not UTF-8 all decode to the same replacement character: such names match
    // only themselves.
    const QString qa = QString::fromUtf8(a), qb = QString::fromUtf8(b);
    if (qa.toUtf8() != QByteArray(a.data(), qsizetype(a.size())) ||
        qb.toUtf8() != QByteArray(b.data(), qsizetype(b.size())))
        return a == b;
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

// The entries of `dir` called `name` in any case: the exact one first, then the others in name
// order (on a case-sensitive disk "wav" and "Wav" can both be there).
std::vector<fs::path> FindEntries(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry != name && SameNameNoCase(entry, name))
            matches.push_back(it->path());
    }
    std::sort(matches.begin(), matches.end());
    if (fs::exists(fs::symlink_status(dir / name, ec)))
        matches.insert(matches.begin(), dir / name);
    return matches;
}

// Folders that differ only in case, level after level, would make the search exponential.
constexpr int kMaxFoldersTried = 256;

std::optional<fs::path> ResolveFrom(const fs::path& dir, const std::vector<std::string>& parts,
                                    std::size_t index, bool wantFile, int& budget) {
    if (--budget < 0)
        return std::nullopt;
    const bool last = index + 1 == parts.size();
    for (const fs::path& entry : FindEntries(dir, parts[index])) {
        std::error_code ec;
        if (last) {
            if (!wantFile || fs::is_regular_file(entry, ec))
                return entry;
        } else if (fs::is_directory(entry, ec)) {
            if (auto found = ResolveFrom(entry, parts, index + 1, wantFile, budget))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Resolve(const fs::path& folder, std::string_view relativeName,
                                bool wantFile) {
    // The system would cut the name at a NUL, past the checks below.
    if (relativeName.find('\0') != std::string_view::npos)
        return std::nullopt;
    const auto parts = SplitName(relativeName);
    for (const auto& part : parts) {
        if (part == "." || part == "..")
            return std::nullopt;
    }
    if (parts.empty())
        return std::nullopt;
    // Names are nearly always written as they are stored: try that before listing folders.
    fs::path exact = folder;
    for (const auto& part : parts)
        exact /= part;
    std::error_code ec;
    if (wantFile ? fs::is_regular_file(exact, ec) : fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    int budget = kMaxFoldersTried;
    return ResolveFrom(folder, parts, 0, wantFile, budget);
}

} // namespace

FolderListing::FolderListing(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        names_.push_back(it->path().filename().string());
    std::sort(names_.begin(), names_.end());
}

std::optional<fs::path> FolderListing::find(std::string_view name) const {
    const std::string wanted(name);
    if (wanted.empty() || wanted == "." || wanted == ".." ||
        wanted.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    if (std::binary_search(names_.begin(), names_.end(), wanted) &&
        fs::is_regular_file(folder_ / wanted, ec))
        return folder_ / wanted;
    for (const std::string& entry : names_) {
        if (entry != wanted && SameNameNoCase(entry, wanted) &&
            fs::is_regular_file(folder_ / entry, ec))
            return folder_ / entry;
    }
    return std::nullopt;
}

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view relativeName) {
    return Resolve(folder, relativeName, true);
}

fs::path PathForWriting(const fs::path& folder, std::string_view relativeName) {
    // The file the readers find, so that reader and writer agree; then anything of that name.
    if (auto file = Resolve(folder, relativeName, true))
        return *file;
    if (auto existing = Resolve(folder, relativeName, false))
        return *existing;
    if (relativeName.find('\0') != std::string_view::npos)
        return {};
    fs::path path = folder;
    for (const auto& part : SplitName(relativeName)) {
        if (part == "." || part == "..")
            return {};
        path /= part;
    }
    return path;
}

std::optional<FileStamp> StampOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (fd_ >= 0)
        ::close(fd_); // closing lets the lock go
    fd_ = -1;
}

FileLock::Outcome FileLock::Take(const fs::path& file, Kind kind, std::chrono::milliseconds wait,
                                 FileLock& lock, std::string* error) {
    lock.release();
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return Outcome::Failed;
    };
    // The file a link leads to is what is locked: a reader that came through the link and a
    // writer that follows it must meet on one lock.
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(file, ec)) {
        target = fs::weakly_canonical(file, ec);
        if (ec)
            return fail(SystemErrorText(ec.value()));
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path path = folder / ("." + target.filename().string() + ".lock");
    // Never through a link, and never waiting on a pipe put in its place.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | flags); // one made before, in a folder now closed
    if (fd < 0)
        return fail(SystemErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("al posto del file di blocco " + path.filename().string() +
                    " c'è qualcosa che non è un file normale");
    }
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            const std::string why = SystemErrorText(errno);
            ::close(fd);
            return fail(why);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return Outcome::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    lock.fd_ = fd;
    return Outcome::Locked;
}

std::string SystemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case EROFS:
        return "il disco è di sola lettura";
    case ENOSPC:
        return "il disco è pieno";
    case EDQUOT:
        return "lo spazio disco concesso è esaurito";
    case ENOENT:
    case ENOTDIR:
        return "la cartella non esiste";
    case EISDIR:
        return "al suo posto c'è una cartella";
    case ENAMETOOLONG:
        return "il nome è troppo lungo";
    case EIO:
        return "errore di scrittura sul disco";
    case EBUSY:
    case ETXTBSY:
        return "il file è in uso";
    default:
        return "errore di sistema " + std::to_string(error);
    }
}

std::optional<std::string> ReadFilePrefix(const fs::path& file, std::size_t limit,
                                          bool* truncated) {
    // Without blocking: a pipe or a device given as a file would wait for ever at the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One more byte than the limit tells whether the file goes on; the buffer starts at the
    // file's size, as most files are far below the limit.
    std::string data(std::min<std::uintmax_t>(limit, std::uintmax_t(st.st_size)) + 1, '\0');
    std::size_t got = 0;
    while (true) {
        if (got == data.size()) {
            if (data.size() > limit)
                break;
            data.resize(std::min<std::size_t>(limit + 1, data.size() * 2));
        }
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (truncated)
        *truncated = got > limit;
    data.resize(std::min(got, limit));
    return data;
}

} // namespace platform
