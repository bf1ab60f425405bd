// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One child's progress records and their lines in the record file: plain UTF-8, ';' between
// columns (Italian spreadsheets open it without asking), times as local ISO 8601 date-times,
// durations as whole milliseconds, so that no decimal separator is ever written. One line of
// each kind, after the header:
//   lettera;2026-12-13T14:05:09;B;D;sbagliato;sì;1840;;;;;;;;
//   parola;2026-12-13T14:06:12;S;S;giusto;;;CASSETTA;3;;;;;;
//   giorno;2026-10-01;B;;;;1200;;;7;4;D=3 P=1;5;2;0
// A Day line totals one letter on one date: first-try median ms, shown, right at the first try,
// the keys typed in its place, word-game cells and of them wrong; the date's line with no
// letter holds the words finished.

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirlano::progress {

// A local date-time as seconds since 1970-01-01T00:00:00 on the local calendar, with no time
// zone: what the child's clock showed, compared as written.
using LocalSeconds = std::int64_t;
inline constexpr LocalSeconds kSecondsPerDay = 86400;

LocalSeconds LocalSecondsOf(const QDateTime& local);
LocalSeconds CivilSeconds(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0);
// "2026-12-13T14:05:09"; DayText gives "2026-12-13".
std::string DateTimeText(LocalSeconds when);
std::string DayText(LocalSeconds when);
// Either form; nothing for anything else or an impossible date.
std::optional<LocalSeconds> ParseLocalTime(std::string_view text);
// Year * 12 + month - 1 of a moment.
int MonthIndex(LocalSeconds when);
// The midnight that starts a moment's day.
LocalSeconds DayStart(LocalSeconds when);

using Confusions = std::vector<std::pair<char32_t, int>>; // key typed, times
// Adds without overflow, stopping at INT_MAX: a file may claim counts of any size.
void AddCount(int& total, int more);
// Counts `times` more of `key`.
void AddConfusion(Confusions& confusions, char32_t key, int times);
// Every count and duration read is at most kMaxCount (one written larger is written as that);
// a Day line holds at most kMaxConfusions keys, more go on further lines of the same day.
inline constexpr int kMaxCount = 1'000'000'000;
inline constexpr std::size_t kMaxConfusions = 64;

struct Record {
    enum class Kind { LetterKey, WordCell, Day };
    Kind kind = Kind::LetterKey;
    LocalSeconds when = 0; // a Day: its midnight
    char32_t letter = 0;   // the letter shown or the cell's letter; 0 on a Day's word line
    char32_t key = 0;      // the key typed
    bool right = false;
    bool firstTry = false; // the first key at this showing of the letter
    int ms = 0;            // from the letter shown to the key; a Day: the median first key
    std::string word;      // UTF-8, a word cell's word
    int cell = 0;          // a word cell's position, from 1
    // A Day: the totals of one letter on one date.
    int shown = 0;
    int firstRight = 0;
    Confusions confusions; // keys typed in the letter's place in the letter game
    int wordCells = 0;     // word-game cells of this letter judged
    int wordWrong = 0;     // of which wrong
    int wordsFinished = 0; // on the Day line with no letter
};

inline constexpr std::string_view kHeader =
    "tipo;quando;lettera;tasto;esito;primo_tentativo;ms;parola;cella;mostrata;giusta_al_primo;"
    "confusioni;celle_parole;celle_sbagliate;parole_finite";

// The line of a record, with its line end. A key or letter that could break the line (the
// separator, a quote, a control character) is written as "U+XXXX"; such characters are dropped
// from a word.
std::string RecordLine(const Record& record);
// The record of one line without its end; nothing for the header, an unknown kind or garbage.
// Columns past the last known one are ignored.
std::optional<Record> ParseRecordLine(std::string_view line);

} // namespace quirlano::progress
