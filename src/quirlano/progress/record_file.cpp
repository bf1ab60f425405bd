// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/record_file.h"

#include "platform/files.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace quirlano::progress {

namespace {

// How long Take waits for another program's lock before it reports the file as busy.
constexpr auto kLockWait = std::chrono::milliseconds(500);

// This always returns false, so callers can write return Fail(...).
bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// Calls `line` with each whole line of `text` (its end left out): a last line without an end
// is a write cut short.
template <typename Line> void ForEachLine(std::string_view text, Line&& line) {
    // Text after the last newline is never handed to line.
    while (true) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos)
            return;
        line(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

// The record of a line; a line too long to be one is passed over unread.
std::optional<Record> ParseLine(std::string_view line) {
    // An overlong line is skipped before any parsing is done.
    if (line.size() > kMaxLineBytes)
        return std::nullopt;
    return ParseRecordLine(line);
}

bool WriteAll(int fd, const std::string& bytes) {
    // One write, so that the line lands whole or not at all beside another program's.
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0)
        return false;
    // A short write is reported as ENOSPC, so the caller's error text comes from errno as it would
    // for any failed write.
    if (std::size_t(wrote) != bytes.size()) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

} // namespace

// A busy file gets a fixed message. Any other failure passes on the reason that Take gave.
bool LockForWriting(const fs::path& file, platform::FileLock& lock, std::string* error) {
    std::string why;
    switch (platform::FileLock::Take(file, platform::FileLock::Kind::Exclusive, kLockWait, lock,
                                     &why)) {
    case platform::FileLock::Outcome::Locked:
        return true;
    case platform::FileLock::Outcome::Busy:
        return Fail(error, "il file è occupato da un altro programma");
    case platform::FileLock::Outcome::Failed:
        break;
    }
    return Fail(error, why);
}

// All lines are built before the lock is taken, so the lock is held only for the file work.
bool AppendRecords(const fs::path& file, const std::vector<Record>& records, std::string* error) {
    std::string lines;
    for (const Record& record : records)
        lines += RecordLine(record);
    std::error_code ec;
    // Any error here is ignored; if the folder cannot be made, the lock or the open reports it.
    fs::create_directories(file.parent_path(), ec);
    platform::FileLock lock;
    if (!LockForWriting(file, lock, error))
        return false;
    // O_APPEND places every write at the current end, even after another program has appended.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return Fail(error, platform::SystemErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Appending to a directory, a pipe or a device is refused.
        return Fail(error, "non è un file normale");
    }
    char last = '\n';
    // A new or empty file gets the header first. A final byte other than a newline gets "#\n"
    // inserted before the records. If pread fails, last stays '\n' and nothing is inserted.
    if (st.st_size == 0)
        lines.insert(0, std::string(kHeader) + '\n');
    else if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        lines.insert(0, "#\n"); // a line cut short is closed by a mark no column takes
    const bool wrote = WriteAll(fd, lines);
    // The write's errno is saved before close can overwrite it.
    const int writeError = errno;
    // A close error is reported only when the write succeeded; otherwise the write's own error is
    // the one given.
    if (::close(fd) != 0 && wrote)
        return Fail(error, platform::SystemErrorText(errno));
    return wrote || Fail(error, platform::SystemErrorText(writeError));
}

std::vector<Record> ReadRecords(const fs::path& file, ReadTrouble* trouble) {
    std::vector<Record> records;
    bool truncated = false;
    const auto text = platform::ReadFilePrefix(file, kMaxReadBytes, &truncated);
    if (trouble) {
        // A missing file counts as no trouble and gives no records. A file that exists but cannot
        // be read is Unreadable, and a read stopped at kMaxReadBytes is Cut.
        std::error_code ec;
        if (text)
            *trouble = truncated ? ReadTrouble::Cut : ReadTrouble::None;
        else if (fs::status(file, ec).type() == fs::file_type::not_found)
            *trouble = ReadTrouble::None;
        else
            *trouble = ReadTrouble::Unreadable;
    }
    if (!text)
        return records;
    // After kMaxRecords, the remaining lines are still walked but none of them is kept.
    ForEachLine(*text, [&](std::string_view line) {
        if (records.size() >= kMaxRecords)
            return;
        if (auto record = ParseLine(line))
            records.push_back(std::move(*record));
    });
    return records;
}

namespace {

// A day's totals for one letter, together with the first-try times whose median becomes its ms.
struct DayFold {
    Record totals;
    std::vector<int> firstMs;
};

using DayKey = std::pair<LocalSeconds, char32_t>;

// Records are grouped by the day they fall on and their letter. Letter 0 collects the words
// finished that day.
void FoldInto(std::map<DayKey, DayFold>& days, const Record& r) {
    const LocalSeconds day = DayStart(r.when);
    auto fold = [&](char32_t letter) -> Record& {
        DayFold& d = days[{day, letter}];
        d.totals.kind = Record::Kind::Day;
        d.totals.when = day;
        d.totals.letter = letter;
        return d.totals;
    };
    if (r.kind == Record::Kind::LetterKey) {
        Record& t = fold(r.letter);
        // Only first tries add to shown and firstRight and record a time. Every wrong key press,
        // first try or not, adds one confusion for the key pressed.
        if (r.firstTry) {
            ++t.shown;
            t.firstRight += r.right ? 1 : 0;
            days[{day, r.letter}].firstMs.push_back(r.ms);
        }
        if (!r.right)
            AddConfusion(t.confusions, r.key, 1);
        return;
    }
    Record& t = fold(r.letter);
    ++t.wordCells;
    t.wordWrong += r.right ? 0 : 1;
    // A right answer whose cell equals the word's length in code points adds one finished word to
    // the day's letter-0 record.
    if (r.right && r.cell == platform::CodePointCount(r.word))
        ++fold(0).wordsFinished;
}

std::string DayLines(std::map<DayKey, DayFold>& days) {
    std::string out;
    for (auto& [key, d] : days) {
        if (!d.firstMs.empty()) {
            // The lower median: with 4 times, index (4 - 1) / 2 = 1 is the second smallest.
            auto middle = d.firstMs.begin() + std::ptrdiff_t((d.firstMs.size() - 1) / 2);
            std::nth_element(d.firstMs.begin(), middle, d.firstMs.end());
            d.totals.ms = *middle;
        }
        std::sort(d.totals.confusions.begin(), d.totals.confusions.end());
        // More keys than a line holds go on lines of their own, with nothing else counted.
        Confusions all = std::move(d.totals.confusions);
        Record part = d.totals;
        // The loop runs at least once, so a day without confusions still gets one line. If
        // kMaxConfusions were 10, 25 confusions would give 3 lines.
        for (std::size_t from = 0; from == 0 || from < all.size(); from += kMaxConfusions) {
            const auto to = std::min(all.size(), from + kMaxConfusions);
            part.confusions.assign(all.begin() + std::ptrdiff_t(from),
                                   all.begin() + std::ptrdiff_t(to));
            out += RecordLine(part);
            Record rest;
            rest.kind = Record::Kind::Day;
            rest.when = part.when;
            rest.letter = part.letter;
            // Lines after the first carry only the kind, the day and the letter, so the counts are
            // not added twice.
            part = std::move(rest);
        }
        // The confusions are put back, so a second call on the same map gives the same lines.
        // FoldedText relies on this when it first sizes a month and later writes it again from the
        // merged map.
        d.totals.confusions = std::move(all);
    }
    return out;
}

struct Line {
    std::string_view text;
    int month = -1; // of a key or a cell, which folding may take
    std::optional<Record> record;
};

} // namespace

// Key and cell records get their month. Day records and lines that do not parse keep -1, which
// means they are never folded and are always copied through unchanged.
std::string FoldedText(std::string_view text, std::size_t target) {
    std::vector<Line> lines;
    std::set<int> months;
    ForEachLine(text, [&](std::string_view line) {
        Line l{line, -1, ParseLine(line)};
        if (l.record && l.record->kind != Record::Kind::Day) {
            l.month = MonthIndex(l.record->when);
            months.insert(l.month);
        } else if (line.substr(0, 5) == "tipo;") {
            // The header is left out here because it is written again at the top of the output.
            return; // the header, written anew
        }
        lines.push_back(std::move(l));
    });
    if (!months.empty())
        months.erase(std::prev(months.end())); // the newest month stays as it is
    std::map<DayKey, DayFold> days;
    // size estimates the folded text. Each folded line, with its newline, is subtracted and its
    // day lines are added. Months are folded oldest first, since the set is ascending, until the
    // estimate is at most target.
    std::size_t size = text.size();
    int foldedUpTo = -1;
    for (const int month : months) {
        if (size <= target)
            break;
        std::map<DayKey, DayFold> monthDays;
        for (const Line& l : lines)
            if (l.month == month) {
                FoldInto(monthDays, *l.record);
                size -= l.text.size() + 1;
            }
        size += DayLines(monthDays).size();
        days.merge(monthDays);
        foldedUpTo = month;
    }
    // The output is the header, then every day total, then the lines that were not folded, in
    // their original order.
    std::string out = std::string(kHeader) + '\n' + DayLines(days);
    for (const Line& l : lines)
        if (l.month < 0 || l.month > foldedUpTo) {
            out += l.text;
            out += '\n';
        }
    return out;
}

// A quick size check is made without the lock, and the test is repeated under the lock.
FoldOutcome FoldIfLarge(const fs::path& file, std::string* error) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size <= kFoldAbove)
        return FoldOutcome::NotNeeded;
    platform::FileLock lock;
    if (!LockForWriting(file, lock, error))
        return FoldOutcome::Failed;
    // Again under the lock: another program may have added or folded since.
    bool truncated = false;
    const auto text = platform::ReadFilePrefix(file, kMaxReadBytes, &truncated);
    // Folding a partial read would drop the lines that were not read, so it is refused.
    if (!text || truncated) {
        Fail(error, "il file non si può leggere per intero");
        return FoldOutcome::Failed;
    }
    if (text->size() <= kFoldAbove)
        return FoldOutcome::NotNeeded;
    const std::string folded = FoldedText(*text);
    // The file is replaced only if folding makes it smaller.
    if (folded.size() >= text->size())
        return FoldOutcome::NotNeeded;
    return platform::ReplaceFileSafely(file, folded, error) ? FoldOutcome::Folded
                                                            : FoldOutcome::Failed;
}

bool DeleteRecords(const fs::path& file, std::string* error) {
    std::error_code ec;
    // When the check itself fails (ec set), the code goes on to the lock and lets that report the
    // problem.
    if (!fs::exists(file.parent_path(), ec) && !ec)
        return true; // no folder, no records, and nowhere for the lock
    platform::FileLock lock;
    if (!LockForWriting(file, lock, error))
        return false;
    const auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (status.type() != fs::file_type::regular)
        return Fail(error, "non è un file normale");
    // The file is removed while the lock is held, so no append can land between the check and the
    // removal.
    if (!fs::remove(file, ec))
        return Fail(error, ec ? platform::SystemErrorText(ec.value()) : "non si può togliere");
    return true;
}

} // namespace quirlano::progress
