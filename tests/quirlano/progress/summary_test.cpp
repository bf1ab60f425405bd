// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_fixture.h"

#include "fakes/file_bytes.h"
#include "fakes/print_qstring.h"
#include "quirlano/progress/summary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace quirlano::progress;
using progress_test::Cell;
using progress_test::Key;

// 18:00 on 13 December 2026, the "now" every summary here is taken at.
const LocalSeconds kNow = CivilSeconds(2026, 12, 13, 18);

// Whole days back at the same hour: DaysAgo(1) is 18:00 on 12 December.
LocalSeconds DaysAgo(int days) {
    return kNow - days * kSecondsPerDay;
}

// Letters are indexed from 'A', so only A–Z may be passed.
const LetterSummary& Of(const Summary& s, char letter) {
    return s.letters[std::size_t(letter - 'A')];
}

// Of the seven keys of D, three are first tries (typed B, D and P), so it was shown 3 times with 1
// right, 33%. The median 2000 is taken from 3000, 1000 and 2000. Confusions count every wrong key,
// not just first tries: B three times, P once.
TEST(SummaryTest, ALettersShowingsRightsMedianAndConfusions) {
    const std::vector<Record> records = {
        Key(DaysAgo(1), U'D', U'B', true, 3000), Key(DaysAgo(1), U'D', U'B', false, 500),
        Key(DaysAgo(1), U'D', U'D', false, 800), Key(DaysAgo(1), U'D', U'D', true, 1000),
        Key(DaysAgo(1), U'D', U'P', true, 2000), Key(DaysAgo(1), U'D', U'B', false, 100),
        Key(DaysAgo(1), U'D', U'D', false, 100),
    };
    const Summary s = Summarise(records, Window::Everything, kNow);
    const LetterSummary& d = Of(s, 'D');
    EXPECT_EQ(d.shown, 3);
    EXPECT_EQ(d.firstRight, 1);
    EXPECT_EQ(d.firstRightPercent, 33);
    EXPECT_EQ(d.medianMs, 2000); // of the first keys only
    EXPECT_EQ(d.confusions, (Confusions{{U'B', 3}, {U'P', 1}}));
    EXPECT_EQ(ConfusionText(U'B', U'D', 3), "b al posto di d: 3 volte");
    EXPECT_EQ(ConfusionText(U'È', U'E', 1), QString::fromUtf8("è al posto di e: 1 volta"));
    // A letter never shown has no median.
    EXPECT_FALSE(Of(s, 'A').medianMs);
}

// In these cases a letter is known exactly when at least three of its latest four first tries are
// right. For example, "+++--+" ends in "+--+", two right, so it is to practise, while "---+++"
// ends in "-+++", three right, so it is known.
TEST(SummaryTest, KnownToPractiseAndNotYetSeen) {
    // The first tries of a letter, oldest first: '+' right, '-' wrong.
    const struct {
        const char* tries;
        const char* expected; // "known", "practise" or "unseen"
    } cases[] = {
        {"", "unseen"},       {"+", "practise"},       {"++", "practise"},  {"+++", "known"},
        {"-+++", "known"},    {"+-++", "known"},       {"++-+", "known"},   {"+++-", "known"},
        {"++--", "practise"}, {"++++-+-", "practise"}, {"---+++", "known"}, {"+++--+", "practise"},
    };
    for (const auto& c : cases) {
        std::vector<Record> records;
        int minute = 0;
        for (const char* t = c.tries; *t; ++t)
            records.push_back(Key(DaysAgo(2) + 60 * minute++, U'M', *t == '+' ? U'M' : U'N', true));
        // Reversed so the summary has to order the tries by time itself.
        std::reverse(records.begin(), records.end()); // the file's order is not the time's
        const Summary s = Summarise(records, Window::Everything, kNow);
        const std::string where = s.known.contains('M')        ? "known"
                                  : s.toPractise.contains('M') ? "practise"
                                  : s.notSeen.contains('M')    ? "unseen"
                                                               : "nowhere";
        EXPECT_EQ(where, c.expected) << c.tries;
        // Every letter falls in exactly one of the three lists, so together they hold 26.
        EXPECT_EQ(s.known.size() + s.toPractise.size() + s.notSeen.size(), 26) << c.tries;
    }
}

// Windows count calendar days back from today, not hours from 18:00: Last7Days takes 7 December
// 00:00 but not 6 December 23:59:59.
TEST(SummaryTest, TheWindowCountsWholeDaysBackFromNow) {
    Record day;
    day.kind = Record::Kind::Day;
    day.when = CivilSeconds(2026, 11, 14); // 29 days before today
    day.letter = U'A';
    day.shown = 5;
    day.firstRight = 2;
    day.ms = 400;
    day.confusions = {{U'E', 3}};
    const std::vector<Record> records = {
        Key(CivilSeconds(2026, 12, 7, 0, 0, 0), U'A', U'A', true),        // 6 days before today
        Key(CivilSeconds(2026, 12, 6, 23, 59, 59), U'A', U'A', true),     // 7 days before
        day, Key(CivilSeconds(2026, 11, 13, 23, 0, 0), U'A', U'A', true), // 30 days before
    };
    EXPECT_EQ(Of(Summarise(records, Window::Last7Days, kNow), 'A').shown, 1);
    const Summary month = Summarise(records, Window::Last30Days, kNow);
    // The 30-day window takes the Day (5 showings, 2 right) and the two December keys: 7 shown, 4
    // right.
    EXPECT_EQ(Of(month, 'A').shown, 7);
    EXPECT_EQ(Of(month, 'A').firstRight, 4);
    // The day's 400 ms counts for each of its five showings, and the two keys add 900 each, so the
    // middle of the seven sorted values is 400.
    EXPECT_EQ(Of(month, 'A').medianMs, 400); // five of the seven first keys are the day's
    EXPECT_EQ(Of(month, 'A').confusions, (Confusions{{U'E', 3}}));
    EXPECT_EQ(Of(Summarise(records, Window::Everything, kNow), 'A').shown, 8);
}

// Finished words: MAMMA and CITTÀ have their last cell typed right, and the Day adds 2, making 4;
// PAPPA stops at cell 2. Wrong in words: M twice, A once, and P once from dayP's wordWrong.
TEST(SummaryTest, TheWordGameWordsFinishedAndLettersWrongInsideWords) {
    const LocalSeconds t = DaysAgo(1);
    Record day;
    day.kind = Record::Kind::Day;
    day.when = CivilSeconds(2026, 12, 1);
    day.wordsFinished = 2;
    Record dayP = day;
    dayP.letter = U'P';
    dayP.wordsFinished = 0;
    dayP.wordCells = 4;
    dayP.wordWrong = 1;
    const std::vector<Record> records = {
        Cell(t, "MAMMA", 1, U'M', U'N'),
        Cell(t, "MAMMA", 1, U'M', U'M'),
        Cell(t, "MAMMA", 2, U'A', U'A'),
        Cell(t, "MAMMA", 3, U'M', U'N'),
        Cell(t, "MAMMA", 3, U'M', U'M'),
        Cell(t, "MAMMA", 4, U'M', U'M'),
        Cell(t, "MAMMA", 5, U'A', U'E'),
        Cell(t, "MAMMA", 5, U'A', U'A'), // finished
        Cell(t, "PAPPA", 1, U'P', U'P'),
        Cell(t, "PAPPA", 2, U'A', U'A'), // not finished
        Cell(t, "CITTÀ", 5, U'À', U'À'), // finished
        day,
        dayP,
    };
    const Summary s = Summarise(records, Window::Everything, kNow);
    EXPECT_EQ(s.wordsFinished, 4);
    EXPECT_EQ(s.wrongInWords, (Confusions{{U'M', 2}, {U'A', 1}, {U'P', 1}}));
    // Word cells do not count as showings of a letter.
    EXPECT_EQ(Of(s, 'M').shown, 0); // the word game shows no letters on its own
}

// Three days each claiming kMaxCount would overflow int when summed; the totals stop at its
// largest value, and 100% follows from right equalling shown.
TEST(SummaryTest, CountsAFileClaimsBeyondAnyBoundStopAtTheLargest) {
    Record day;
    day.kind = Record::Kind::Day;
    day.when = DaysAgo(3);
    day.letter = U'A';
    day.shown = day.firstRight = kMaxCount;
    day.confusions = {{U'E', kMaxCount}};
    day.wordWrong = day.wordCells = kMaxCount;
    const std::vector<Record> records(3, day);
    const Summary s = Summarise(records, Window::Everything, kNow);
    EXPECT_EQ(Of(s, 'A').shown, std::numeric_limits<int>::max());
    EXPECT_EQ(Of(s, 'A').firstRightPercent, 100);
    EXPECT_EQ(Of(s, 'A').confusions, (Confusions{{U'E', std::numeric_limits<int>::max()}}));
    EXPECT_EQ(s.wrongInWords, (Confusions{{U'A', std::numeric_limits<int>::max()}}));
}

TEST(SummaryTest, TheLetterTableIsExportedWithTheSameSeparator) {
    QTemporaryDir tmp;
    const auto file = std::filesystem::path(tmp.path().toStdString()) / "tabella.csv";
    const Summary s = Summarise({Key(kNow, U'B', U'D', true, 1500), Key(kNow, U'B', U'P', false),
                                 Key(kNow, U'B', U'B', false)},
                                Window::Everything, kNow);
    ASSERT_TRUE(ExportLetterTable(file, s));
    const std::string csv = fakes::ReadBytes(file);
    // The export starts with its header row.
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              "lettera;mostrata;giusta_al_primo;percentuale;mediana_ms;confusioni\n");
    // An unseen letter gets zeros and empty median and confusions, and a row's confusions are
    // joined by ", ".
    EXPECT_NE(
        csv.find(
            "\nA;0;0;0;;\nB;1;0;0;1500;d al posto di b: 1 volta, p al posto di b: 1 volta\nC;"),
        std::string::npos);
    // One header plus 26 letter rows, each ending in a newline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 27);
    // The export does not create a missing folder; it reports failure.
    EXPECT_FALSE(ExportLetterTable(file.parent_path() / "no" / "x.csv", s));
}

} // namespace
