// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/records.h"

#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace quirlano::progress {

namespace {

// Fifteen columns, the same as the names in kHeader and the columns RecordLine writes.
constexpr int kColumns = 15;
constexpr std::size_t kMaxWordBytes = 256;

// Days are counted by Qt's calendar from the Julian day of 1970-01-01.
constexpr qint64 kJulianDay1970 = 2440588;

QDate DateOf(LocalSeconds when) {
    // DayStart rounds down to midnight even before 1970, so the division gives whole days, which
    // then become Qt's Julian day. For example, 86399 is day 0, which is 1970-01-01.
    return QDate::fromJulianDay(DayStart(when) / kSecondsPerDay + kJulianDay1970);
}

void Put2(std::string& out, unsigned v) {
    // Writes only the lowest two digits; the "/ 10 % 10" keeps one digit even when v is 100 or
    // more.
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}

void PutNumber(std::string& out, long long v) {
    // Negative values are written as 0 and larger ones as kMaxCount, so Number reads back anything
    // written here.
    v = std::clamp<long long>(v, 0, kMaxCount);
    std::array<char, 24> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
    out.append(buffer.data(), end);
}

std::optional<int> Number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars fails on empty text, so an empty column is no number rather than zero. Text left
    // over or a negative sign also rejects it.
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > kMaxCount)
        return std::nullopt;
    return v;
}

std::optional<int> Fixed(std::string_view text, std::size_t at, std::size_t length) {
    // from_chars would take a leading '-', so only digits are let through. For example, a month
    // written "-1" is refused here.
    if (at + length > text.size())
        return std::nullopt;
    const auto part = text.substr(at, length);
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return Number(part);
}

bool Unsafe(char32_t c) {
    // These are the separator, the quote and the control characters, which could end a column or a
    // line.
    return c < 0x20 || c == ';' || c == '"' || c == 0x7f;
}

void PutChar(std::string& out, char32_t c) {
    // 0 means no letter (a Day's word line) and is written as an empty column; ParseChar reads
    // that back as 0.
    if (c == 0)
        return;
    // Six characters, so never mistaken for a key written as itself (one character).
    if (Unsafe(c)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "U+";
        // Four hex digits are enough because every unsafe character is below 0x80; ';' (0x3B)
        // becomes "U+003B".
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(c >> shift) & 0xf];
        return;
    }
    platform::AppendUtf8(out, c);
}

std::optional<char32_t> ParseChar(std::string_view text) {
    // The empty column is the 0 that PutChar leaves out.
    if (text.empty())
        return char32_t(0);
    if (text.size() == 6 && text.substr(0, 2) == "U+") {
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + 6, v, 16);
        // Only what PutChar writes so, so that every key reads back as one UTF-8 character.
        if (ec != std::errc() || end != text.data() + 6 || !Unsafe(char32_t(v)))
            return std::nullopt;
        return char32_t(v);
    }
    const auto [c, length] = platform::DecodeUtf8(text);
    // The column must be exactly one UTF-8 character: "AB" decodes one character of length 1,
    // which is not 2, so it is refused.
    if (length == 0 || std::size_t(length) != text.size())
        return std::nullopt;
    return c;
}

void PutConfusions(std::string& out, const Confusions& confusions) {
    // Items are written as "key=times", separated by single blanks.
    bool first = true;
    for (const auto& [key, times] : confusions) {
        if (!first)
            out += ' ';
        first = false;
        PutChar(out, key);
        out += '=';
        PutNumber(out, times);
    }
}

// "D=3 P=1"
std::optional<Confusions> ParseConfusions(std::string_view text) {
    Confusions confusions;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const auto item = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // Splitting at the last '=' lets the key be '=' itself: "==3" reads as key "=" three
        // times.
        const auto equals = item.rfind('=');
        // More items than kMaxConfusions rejects the whole line, the same limit the writer keeps
        // per line.
        if (equals == std::string_view::npos || confusions.size() >= kMaxConfusions)
            return std::nullopt;
        const auto key = ParseChar(item.substr(0, equals));
        const auto times = Number(item.substr(equals + 1));
        // An empty key reads as 0, which would mean no key, so it is refused.
        if (!key || *key == 0 || !times)
            return std::nullopt;
        confusions.emplace_back(*key, *times);
    }
    return confusions;
}

const char* KindName(Record::Kind kind) {
    switch (kind) {
    case Record::Kind::LetterKey:
        return "lettera";
    case Record::Kind::WordCell:
        return "parola";
    case Record::Kind::Day:
        return "giorno";
    }
    // A value outside the three kinds gives an empty first column, which ParseRecordLine refuses.
    return "";
}

} // namespace

LocalSeconds LocalSecondsOf(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    return CivilSeconds(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

LocalSeconds CivilSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Whole days since 1970 times 86400, plus the time: 1970-01-02 00:00:01 gives 86401. Fields
    // are not range-checked here; ParseLocalTime checks them first.
    return (QDate(year, month, day).toJulianDay() - kJulianDay1970) * kSecondsPerDay + hour * 3600 +
           minute * 60 + second;
}

LocalSeconds DayStart(LocalSeconds when) {
    // Floor modulo, so moments before 1970 go back to their own midnight: -1 gives (-1 % 86400 +
    // 86400) % 86400 = 86399, so -86400. A plain % would give -1.
    return when - (when % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
}

void AddConfusion(Confusions& confusions, char32_t key, int times) {
    // A linear search keeps one entry per key, adding up duplicates in place.
    auto it = std::find_if(confusions.begin(), confusions.end(),
                           [&](const auto& c) { return c.first == key; });
    if (it == confusions.end())
        confusions.emplace_back(key, times);
    else
        AddCount(it->second, times);
}

void AddCount(int& total, int more) {
    // The sum is done in long long and capped: 2147483000 + 1000 gives 2147483647.
    total = int(std::min<long long>(std::numeric_limits<int>::max(), (long long)total + more));
}

std::string DayText(LocalSeconds when) {
    const QDate date = DateOf(when);
    std::string out;
    out.reserve(20);
    // The year is kept to four digits, so the text is always the ten characters ParseLocalTime
    // expects; 2026 is written as "20" then "26".
    const auto year = unsigned(std::clamp(date.year(), 0, 9999));
    Put2(out, year / 100);
    Put2(out, year % 100);
    out += '-';
    Put2(out, unsigned(date.month()));
    out += '-';
    Put2(out, unsigned(date.day()));
    return out;
}

std::string DateTimeText(LocalSeconds when) {
    std::string out = DayText(when);
    // Seconds since midnight, 0 to 86399: 50709 gives 14:05:09.
    const auto s = unsigned(when - DayStart(when));
    out += 'T';
    Put2(out, s / 3600);
    out += ':';
    Put2(out, s / 60 % 60);
    out += ':';
    Put2(out, s % 60);
    return out;
}

std::optional<LocalSeconds> ParseLocalTime(std::string_view text) {
    // Ten characters is the date alone, nineteen the full date-time; every field is at a fixed
    // place.
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    const auto y = Fixed(text, 0, 4), m = Fixed(text, 5, 2), d = Fixed(text, 8, 2);
    if (!y || !m || !d || text[4] != '-' || text[7] != '-' || !QDate::isValid(*y, *m, *d))
        return std::nullopt; // 31 February among them
    const LocalSeconds midnight = CivilSeconds(*y, *m, *d);
    if (text.size() == 10)
        return midnight;
    const auto h = Fixed(text, 11, 2), mi = Fixed(text, 14, 2), s = Fixed(text, 17, 2);
    // A second of 60 (a leap second) is accepted and lands on the first second of the next minute.
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':' || !h || !mi || !s || *h > 23 ||
        *mi > 59 || *s > 60)
        return std::nullopt;
    return midnight + *h * 3600 + *mi * 60 + *s;
}

int MonthIndex(LocalSeconds when) {
    const QDate date = DateOf(when);
    // Consecutive months differ by one even across years: 2026-12 gives 24323 and 2027-01 gives
    // 24324.
    return date.year() * 12 + date.month() - 1;
}

std::string RecordLine(const Record& r) {
    std::string out;
    out.reserve(96);
    out += KindName(r.kind);
    out += ';';
    // Day lines carry only the date; ParseRecordLine uses this ten-versus-nineteen length to check
    // the kind.
    out += r.kind == Record::Kind::Day ? DayText(r.when) : DateTimeText(r.when);
    out += ';';
    PutChar(out, r.letter);
    out += ';';
    const bool day = r.kind == Record::Kind::Day;
    if (!day) {
        PutChar(out, r.key);
        out += r.right ? ";giusto;" : ";sbagliato;";
    } else {
        out += ";;";
    }
    if (r.kind == Record::Kind::LetterKey)
        out += r.firstTry ? "sì" : "no";
    out += ';';
    if (r.kind != Record::Kind::WordCell)
        PutNumber(out, r.ms);
    out += ';';
    if (r.kind == Record::Kind::WordCell) {
        std::size_t length = std::min(r.word.size(), kMaxWordBytes);
        // The cut at kMaxWordBytes steps back while it falls on a UTF-8 continuation byte
        // (10xxxxxx), so a two-byte letter is never split.
        while (length < r.word.size() && length > 0 && (r.word[length] & 0xc0) == 0x80)
            --length; // never half a character
        for (std::size_t i = 0; i < length; ++i)
            if (!Unsafe(char32_t(static_cast<unsigned char>(r.word[i]))))
                out += r.word[i];
        out += ';';
        PutNumber(out, r.cell);
        // Six empty columns bring a word line to fifteen.
        out += ";;;;;;\n";
        return out;
    }
    // Word and cell columns stay empty on letter and Day lines.
    out += ";;";
    if (day) {
        PutNumber(out, r.shown);
        out += ';';
        PutNumber(out, r.firstRight);
        out += ';';
        PutConfusions(out, r.confusions);
        out += ';';
        PutNumber(out, r.wordCells);
        out += ';';
        PutNumber(out, r.wordWrong);
        out += ';';
        PutNumber(out, r.wordsFinished);
    } else {
        // A letter line leaves columns 9 to 14 empty.
        out += ";;;;;";
    }
    out += '\n';
    return out;
}

namespace {

std::optional<bool> Flag(std::string_view text, std::string_view yes, std::string_view no) {
    if (text == yes)
        return true;
    if (text == no)
        return false;
    return std::nullopt;
}

bool ParseDayTotals(const std::array<std::string_view, kColumns>& f, Record& r) {
    // Column numbers follow kHeader: 6 is ms, 9 to 14 are the Day totals, and 11 holds the
    // confusions.
    const auto shown = Number(f[9]), firstRight = Number(f[10]), ms = Number(f[6]);
    const auto cells = Number(f[12]), wrong = Number(f[13]), finished = Number(f[14]);
    auto confusions = ParseConfusions(f[11]);
    if (!shown || !firstRight || !ms || !cells || !wrong || !finished || !confusions ||
        *firstRight > *shown || *wrong > *cells)
        return false;
    r.shown = *shown;
    r.firstRight = *firstRight;
    r.ms = *ms;
    r.wordCells = *cells;
    r.wordWrong = *wrong;
    r.wordsFinished = *finished;
    r.confusions = std::move(*confusions);
    return true;
}

} // namespace

std::optional<Record> ParseRecordLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1); // a spreadsheet that saved the file again
    std::array<std::string_view, kColumns> f{};
    int n = 0;
    // At most fifteen columns are taken, and whatever follows the fifteenth ';' is dropped. A
    // shorter line leaves the later columns empty, which a letter line survives but a Day line
    // does not.
    while (n < kColumns) {
        const auto semi = line.find(';');
        f[std::size_t(n++)] = line.substr(0, semi);
        if (semi == std::string_view::npos)
            break;
        line.remove_prefix(semi + 1);
    }
    Record r;
    if (f[0] == "lettera")
        r.kind = Record::Kind::LetterKey;
    else if (f[0] == "parola")
        r.kind = Record::Kind::WordCell;
    else if (f[0] == "giorno")
        r.kind = Record::Kind::Day;
    else
        return std::nullopt; // the header, a kind of a newer version, garbage
    const auto when = ParseLocalTime(f[1]);
    const auto letter = ParseChar(f[2]);
    // Day lines must have the ten-character date, and the other kinds the nineteen-character
    // date-time.
    if (!when || !letter || (r.kind == Record::Kind::Day) != (f[1].size() == 10))
        return std::nullopt;
    r.when = *when;
    r.letter = *letter;
    if (r.kind == Record::Kind::Day)
        return ParseDayTotals(f, r) ? std::optional<Record>(std::move(r)) : std::nullopt;
    const auto key = ParseChar(f[3]);
    const auto right = Flag(f[4], "giusto", "sbagliato");
    // Only a Day line may have no letter.
    if (!key || !right || r.letter == 0)
        return std::nullopt;
    r.key = *key;
    r.right = *right;
    if (r.kind == Record::Kind::LetterKey) {
        const auto first = Flag(f[5], "sì", "no");
        const auto ms = Number(f[6]);
        if (!first || !ms)
            return std::nullopt;
        r.firstTry = *first;
        r.ms = *ms;
        return r;
    }
    const auto cell = Number(f[8]);
    // The word limit matches what RecordLine writes.
    if (!cell || f[7].size() > kMaxWordBytes)
        return std::nullopt;
    r.word = std::string(f[7]);
    r.cell = *cell;
    return r;
}

} // namespace quirlano::progress
