#include "files.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <fstream>
#include <system_error>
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
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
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

std::optional<fs::path> ResolveFrom(const fs::path& dir, const std::vector<std::string>& parts,
                                    std::size_t index, bool wantFile) {
    const bool last = index + 1 == parts.size();
    for (const fs::path& entry : FindEntries(dir, parts[index])) {
        std::error_code ec;
        if (last) {
            if (!wantFile || fs::is_regular_file(entry, ec))
                return entry;
        } else if (fs::is_directory(entry, ec)) {
            if (auto found = ResolveFrom(entry, parts, index + 1, wantFile))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> Resolve(const fs::path& folder, std::string_view relativeName,
                                bool wantFile) {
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
    return ResolveFrom(folder, parts, 0, wantFile);
}

} // namespace

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view relativeName) {
    return Resolve(folder, relativeName, true);
}

fs::path PathForWriting(const fs::path& folder, std::string_view relativeName) {
    if (auto existing = Resolve(folder, relativeName, false))
        return *existing;
    fs::path path = folder;
    for (const auto& part : SplitName(relativeName))
        path /= part;
    return path;
}

bool ReplaceFileSafely(const fs::path& target, std::string_view bytes, std::string* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.toStdString();
        return false;
    };
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return fail(QStringLiteral("%1 è una cartella").arg(QString::fromStdString(target)));
    QSaveFile file(QString::fromStdString(target.string()));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // commit() flushes the new file to disk before renaming it over the old one.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

std::optional<std::string> ReadFilePrefix(const fs::path& file, std::size_t limit,
                                          bool* truncated) {
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data(limit, '\0');
    in.read(data.data(), std::streamsize(limit));
    if (in.bad())
        return std::nullopt;
    data.resize(std::size_t(in.gcount()));
    if (truncated)
        *truncated = data.size() == limit && in.peek() != std::char_traits<char>::eof();
    return data;
}

} // namespace platform
