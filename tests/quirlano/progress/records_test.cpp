// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/print_qstring.h"
#include "progress_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace quirlano::progress;
using progress_test::Cell;
using progress_test::Key;

// The seconds and minutes are not zero, so each written time shows every field.
const LocalSeconds kNoon = CivilSeconds(2026, 12, 13, 14, 5, 9);

// Compares every field a record line can carry, the Day totals included.
bool Same(const Record& a, const Record& b) {
    return a.kind == b.kind && a.when == b.when && a.letter == b.letter && a.key == b.key &&
           a.right == b.right && a.firstTry == b.firstTry && a.ms == b.ms && a.word == b.word &&
           a.cell == b.cell && a.shown == b.shown && a.firstRight == b.firstRight &&
           a.confusions == b.confusions && a.wordCells == b.wordCells &&
           a.wordWrong == b.wordWrong && a.wordsFinished == b.wordsFinished;
}

// A folded day for B whose confusions include ';', which must be written as U+003B to keep the
// line's columns apart.
Record Day() {
    Record r;
    r.kind = Record::Kind::Day;
    r.when = CivilSeconds(2026, 10, 1);
    r.letter = U'B';
    r.ms = 1200;
    r.shown = 7;
    r.firstRight = 4;
    r.confusions = {{U'D', 3}, {U';', 1}};
    r.wordCells = 5;
    r.wordWrong = 2;
    return r;
}

// Each record must be written as its exact line and read back equal. From the cases: right is
// "giusto" or "sbagliato", a first try is "sì" or "no", ';' and '"' are written as code points,
// and a Day carries only a date.
TEST(RecordLineTest, EveryKindReadsBackAsWritten) {
    const struct {
        Record record;
        std::string line;
    } cases[] = {
        {Key(kNoon, U'B', U'D', true, 1840),
         "lettera;2026-12-13T14:05:09;B;D;sbagliato;sì;1840;;;;;;;;\n"},
        {Key(kNoon, U'E', U'È', false, 0),
         "lettera;2026-12-13T14:05:09;E;È;sbagliato;no;0;;;;;;;;\n"},
        {Key(kNoon, U'U', U'U', true, 5), "lettera;2026-12-13T14:05:09;U;U;giusto;sì;5;;;;;;;;\n"},
        {Key(kNoon, U'A', U';', true),
         "lettera;2026-12-13T14:05:09;A;U+003B;sbagliato;sì;900;;;;;;;;\n"},
        {Key(kNoon, U'A', U'"', true),
         "lettera;2026-12-13T14:05:09;A;U+0022;sbagliato;sì;900;;;;;;;;\n"},
        {Cell(kNoon, "CASSETTA", 3, U'S', U'S'),
         "parola;2026-12-13T14:05:09;S;S;giusto;;;CASSETTA;3;;;;;;\n"},
        {Day(), "giorno;2026-10-01;B;;;;1200;;;7;4;D=3 U+003B=1;5;2;0\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordLine(c.record), c.line);
        // ParseRecordLine takes a line without its newline, so the last character is cut off.
        const std::string_view line(c.line.data(), c.line.size() - 1);
        const auto back = ParseRecordLine(line);
        ASSERT_TRUE(back) << c.line;
        EXPECT_TRUE(Same(*back, c.record)) << c.line;
    }
}

TEST(RecordLineTest, AWordCannotBreakItsLine) {
    // The ';', newline and '"' in the word are dropped, leaving CASA, so the word cannot add
    // columns or lines.
    const std::string line = RecordLine(Cell(kNoon, "CA;S\nA\"", 1, U'C', U'C'));
    EXPECT_EQ(line, "parola;2026-12-13T14:05:09;C;C;giusto;;;CASA;1;;;;;;\n");
}

TEST(RecordLineTest, DurationsOutsideTheBoundsAreWrittenAtTheBound) {
    // The bound is applied on writing: the line for -5 ms holds 0, while a line that literally
    // says -5 fails to parse.
    EXPECT_EQ(ParseRecordLine(RecordLine(Key(kNoon, U'A', U'A', true, -5)))->ms, 0);
    EXPECT_EQ(ParseRecordLine(RecordLine(Key(kNoon, U'A', U'A', true, 2'000'000'000)))->ms,
              kMaxCount);
}

TEST(RecordLineTest, ANewerVersionsExtraColumnsAreIgnoredAndACarriageReturnToo) {
    // Columns past the known ones and a trailing carriage return are both accepted.
    const auto r = ParseRecordLine("lettera;2026-12-13T14:05:09;B;B;giusto;sì;700;;;;;;;;;x;y\r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ms, 700);
    EXPECT_TRUE(r->right);
}

// Each line must be rejected; U+0042 fails because B has a plain form, and a Day whose right first
// tries outnumber its showings fails.
TEST(RecordLineTest, GarbageAndUnknownKindsAreNotRecords) {
    for (const char* line : {
             "", "tipo;quando;lettera;tasto;esito",
             "suono;2026-12-13T14:05:09;B;B;giusto;sì;700",           // a kind of a newer version
             "lettera;2026-02-31T14:05:09;B;B;giusto;sì;700",         // no such date
             "lettera;2026-12-13T24:05:09;B;B;giusto;sì;700",         // no such hour
             "lettera;2026-12-13;B;B;giusto;sì;700",                  // a key with no time
             "lettera;2026-12-13T14:05:09;B;B;giusto;sì;-5",          // negative duration
             "lettera;2026-12-13T14:05:09;B;B;giusto;sì;99999999999", // beyond every bound
             "lettera;2026-12-13T14:05:09;BB;B;giusto;sì;700",        // two letters
             "lettera;2026-12-13T14:05:09;B;B;forse;sì;700",
             "lettera;2026-12-13T14:05:09;B;\xC3;giusto;sì;700",   // half a character
             "lettera;2026-12-13T14:05:09;B;U+D800;giusto;sì;700", // half a UTF-16 pair
             "lettera;2026-12-13T14:05:09;B;U+0042;giusto;sì;700", // B, written as itself
             "lettera;2026-12-13T14:05:09;B;B;giusto;sì",          // cut short
             "giorno;2026-10-01;B;;;;1200;;;3;4;;0;0;0",           // more right than shown
             "giorno;2026-10-01;B;;;;1200;;;7;4;D=x;0;0;0",
             "giorno;2026-10-01T10:00:00;B;;;;1200;;;7;4;;0;0;0", // a day at a time
         })
        EXPECT_FALSE(ParseRecordLine(line)) << line;
}

TEST(LocalTimeTest, DatesAcrossCenturiesAndLeapDays) {
    // Times round-trip through ParseLocalTime and DateTimeText, including before 1970 and in 2100,
    // which is not a leap year.
    for (const char* text : {"1970-01-01T00:00:00", "2024-02-29T23:59:59", "2100-03-01T00:00:00",
                             "1969-12-31T12:00:00"}) {
        const auto when = ParseLocalTime(text);
        ASSERT_TRUE(when) << text;
        EXPECT_EQ(DateTimeText(*when), text);
    }
    EXPECT_FALSE(ParseLocalTime("2100-02-29"));
    // Consecutive months get consecutive indexes, here across the end of January.
    EXPECT_EQ(MonthIndex(CivilSeconds(2026, 1, 31, 23, 59, 59)) + 1,
              MonthIndex(CivilSeconds(2026, 2, 1)));
}

} // namespace
