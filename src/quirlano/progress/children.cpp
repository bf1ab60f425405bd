// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/children.h"

#include "platform/files.h"
#include "quirlano/progress/record_file.h"

#include <algorithm>
#include <charconv>

namespace fs = std::filesystem;

namespace quirlano::progress {

namespace {

constexpr const char* kExtension = ".csv";

// Both the straight apostrophe and the typographic U+2019 are accepted inside a name.
bool IsApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

} // namespace

std::optional<QString> ValidChildName(const QString& typed) {
    // Composed form first, then trimming and collapsing of blanks: "  Anna   Maria " becomes "Anna
    // Maria".
    const QString name = typed.normalized(QString::NormalizationForm_C).simplified();
    const QList<uint> points = name.toUcs4();
    // The length is counted in code points, not UTF-16 units, so a letter outside the Basic
    // Multilingual Plane counts once.
    if (points.isEmpty() || points.size() > kMaxNameLength || !QChar::isLetter(points.front()))
        return std::nullopt;
    // Combining marks may follow letters, so decomposed accents that survive composition are still
    // accepted.
    for (const uint c : points)
        if (!QChar::isLetter(c) && !QChar::isMark(c) && c != U' ' && !IsApostrophe(c))
            return std::nullopt;
    return name;
}

// Example: "Anna Maria" becomes "^anna_^maria.csv". Each step keeps to printable ASCII, so the
// name has no path separator and no dot.
std::string ChildFileName(const QString& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const uint c : name.toUcs4()) {
        if (c >= 'a' && c <= 'z') {
            out += char(c);
        } else if (c >= 'A' && c <= 'Z') {
            // The upper-case letter is written as "^" and its lower-case form, so names that
            // differ only in case never share a file name, even where file names ignore case.
            out += '^';
            out += char(c - 'A' + 'a');
        } else if (c == ' ') {
            // Only the blank and the straight apostrophe have short forms. U+2019 falls to the hex
            // branch as "%002019".
            out += '_';
        } else if (c == '\'') {
            // A hyphen can never come from a name directly, because ValidChildName turns away
            // hyphens, so decoding it as an apostrophe is unambiguous.
            out += '-';
        } else {
            // Six hex digits, from bits 20 down to 0, cover every code point up to 0x10ffff.
            out += '%';
            for (int shift = 20; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xf];
        }
    }
    return out + kExtension;
}

std::optional<QString> ChildNameOfFile(const std::string& fileName) {
    const std::string_view ext = kExtension;
    // The stem must be at least one character long, so ".csv" alone is rejected.
    if (fileName.size() <= ext.size() || !fileName.ends_with(ext))
        return std::nullopt;
    const std::string_view stem(fileName.data(), fileName.size() - ext.size());
    std::u32string points;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        if (c >= 'a' && c <= 'z') {
            points += char32_t(c);
        } else if (c == '^' && i + 1 < stem.size() && stem[i + 1] >= 'a' && stem[i + 1] <= 'z') {
            // "^" must be followed by a lower-case letter; "^" before anything else falls to the
            // final branch and is rejected.
            points += char32_t(stem[++i] - 'a' + 'A');
        } else if (c == '_' || c == '-') {
            points += c == '_' ? U' ' : U'\'';
        } else if (c == '%' && i + 6 < stem.size()) {
            // The test before this branch requires six more characters after "%".
            unsigned v = 0;
            // from_chars must use exactly the six digits; fewer digits, or a value past 0x10ffff,
            // rejects the whole file name.
            const auto [end, ec] = std::from_chars(stem.data() + i + 1, stem.data() + i + 7, v, 16);
            if (ec != std::errc() || end != stem.data() + i + 7 || v > 0x10ffff)
                return std::nullopt;
            points += char32_t(v);
            i += 6;
        } else {
            return std::nullopt;
        }
    }
    const QString name = QString::fromUcs4(points.data(), qsizetype(points.size()));
    // Only the one spelling ChildFileName gives, so two files never claim one child.
    const auto valid = ValidChildName(name);
    // Spellings that ChildFileName would not produce, such as upper-case hex digits or "%000061"
    // for "a", decode but do not encode back the same, so they are refused.
    if (!valid || *valid != name || ChildFileName(name) != fileName)
        return std::nullopt;
    return name;
}

fs::path ChildRecordFile(const fs::path& programFolder, const QString& name) {
    return programFolder / kProgressFolder / ChildFileName(name);
}

QStringList ListChildren(const fs::path& programFolder) {
    QStringList names;
    std::error_code ec;
    // Any directory error, including a missing folder, simply ends the walk, and the names found
    // so far are kept.
    for (fs::directory_iterator it(programFolder / kProgressFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // Files that do not decode to a valid name are skipped.
        if (const auto name = ChildNameOfFile(it->path().filename().string()))
            names.push_back(*name);
    }
    // By code points, the same under every locale.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Case is ignored first, and the exact comparison only breaks ties, so "Anna" comes before
        // "anna" and both come before "Bruno".
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString ReadChosenChild(const fs::path& programFolder) {
    // Only the first 1024 bytes are read, which is room enough for one name.
    const auto bytes = platform::ReadFilePrefix(programFolder / kChosenChildFile, 1024);
    if (!bytes)
        return kDefaultChild;
    std::string_view text = *bytes;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Only the first line counts, ended by either CR or LF.
    text = text.substr(0, text.find_first_of("\r\n"));
    // Bytes that are not UTF-8 come in as U+FFFD, which is no letter.
    const QString name = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return ValidChildName(name).value_or(kDefaultChild);
}

bool WriteChosenChild(const fs::path& programFolder, const QString& name, std::string* error) {
    const auto valid = ValidChildName(name);
    if (!valid) {
        if (error)
            *error = "nome non valido";
        return false;
    }
    const fs::path file = programFolder / kChosenChildFile;
    platform::FileLock lock;
    if (!LockForWriting(file, lock, error))
        return false;
    // The normalized form is stored with a newline, and the whole file is replaced while the lock
    // is held.
    return platform::ReplaceFileSafely(file, valid->toUtf8().toStdString() + "\n", error);
}

} // namespace quirlano::progress
