// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_fixture.h"

#include "fakes/file_bytes.h"
#include "fakes/kill_harness.h"
#include "fakes/print_qstring.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"
#include "quirlano/progress/record_file.h"
#include "quirlano/progress/summary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace quirlano::progress;
using progress_test::Cell;
using progress_test::Key;

// A fixed local time in December 2026, later than every record ThreeMonths makes; the day-folding
// test uses it for the key that must stay unfolded.
const LocalSeconds kNoon = CivilSeconds(2026, 12, 13, 12);

// Each test gets its own temporary folder, and the records file sits in a "progressi" subfolder
// that does not exist yet, so the first append has to create it.
class RecordFileTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path file = fs::path(tmp.path().toStdString()) / "progressi" / "^anna.csv";

    // The header as it opens the file, with its newline, so expected bytes can be built line by
    // line.
    std::string Header() const { return std::string(kHeader) + '\n'; }
};

// Exact bytes are compared: one header only, then one line per record in the order given, whether
// appended alone or in a batch.
TEST_F(RecordFileTest, AppendingMakesTheFolderAndTheHeaderOnce) {
    ASSERT_TRUE(AppendRecord(file, Key(kNoon, U'B', U'D', true)));
    ASSERT_TRUE(
        AppendRecords(file, {Key(kNoon, U'B', U'B', false), Cell(kNoon, "CASA", 1, U'C', U'C')}));
    EXPECT_EQ(fakes::ReadBytes(file), Header() + RecordLine(Key(kNoon, U'B', U'D', true)) +
                                          RecordLine(Key(kNoon, U'B', U'B', false)) +
                                          RecordLine(Cell(kNoon, "CASA", 1, U'C', U'C')));
    EXPECT_EQ(ReadRecords(file).size(), 3u);
}

// The torn line has no newline, so it must be dropped rather than parsed with "18" as its
// duration; the next append then has to start a new line, or C's record would be glued to it and
// lost.
TEST_F(RecordFileTest, ATornLastLineIsIgnoredAndTheNextRecordStartsALineOfItsOwn) {
    const std::string whole = Header() + RecordLine(Key(kNoon, U'A', U'A', true));
    // Cut short in its duration (1840 ms): it would read as a record of 18 ms.
    fakes::WriteBytes(file, whole + "lettera;2026-12-13T12:00:00;B;B;giusto;sì;18");
    EXPECT_EQ(ReadRecords(file).size(), 1u);
    ASSERT_TRUE(AppendRecord(file, Key(kNoon, U'C', U'C', true)));
    const auto records = ReadRecords(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].letter, U'C');
}

// A missing file, a folder at the file's path and an empty file must all read as no records rather
// than as an error.
TEST_F(RecordFileTest, NothingToReadGivesNoRecords) {
    EXPECT_TRUE(ReadRecords(file).empty()); // no folder
    fs::create_directories(file);
    EXPECT_TRUE(ReadRecords(file).empty()); // a folder in its place
    fs::remove(file);
    fakes::WriteBytes(file, "");
    EXPECT_TRUE(ReadRecords(file).empty());
    // Garbage around records: only the records are read; an overlong line is passed over, even
    // one that starts as a record.
    fakes::WriteBytes(file, std::string("\0\xff\n", 3) + RecordLine(Key(kNoon, U'A', U'A', true)) +
                                "lettera;2026-12-13T12:00:00;A;A;giusto;sì;9;" +
                                std::string(kMaxLineBytes, ';') + "\n" +
                                RecordLine(Key(kNoon, U'B', U'A', true)));
    // The "\0\xff" line is not a record, and the overlong line starts like a valid key but runs
    // past kMaxLineBytes, so only the two RecordLine records count.
    EXPECT_EQ(ReadRecords(file).size(), 2u);
}

TEST_F(RecordFileTest, AFolderThatCannotBeWrittenReportsFailure) {
    // A regular file named "file" stands where a folder would have to be made, so the folders
    // above `blocked` cannot be created.
    fakes::WriteBytes(file.parent_path().parent_path() / "file", "x");
    const fs::path blocked = file.parent_path().parent_path() / "file" / "progressi" / "a.csv";
    std::string error;
    EXPECT_FALSE(AppendRecord(blocked, Key(kNoon, U'A', U'A', true), &error));
    EXPECT_FALSE(error.empty());
    fs::create_directories(file); // a folder where the file should be
    error.clear();
    EXPECT_FALSE(AppendRecord(file, Key(kNoon, U'A', U'A', true), &error));
    EXPECT_FALSE(error.empty());
}

// Two forked processes each append 400 keys to the same file at once; afterwards there must be a
// single header at the very start and all 800 lines must parse, so no two lines were interleaved.
TEST_F(RecordFileTest, TwoProgramsAppendingAtOnceNeverMixTheirLines) {
    constexpr int kEach = 400;
    std::vector<pid_t> children;
    for (const char32_t letter : {U'A', U'Z'}) {
        const pid_t child = ::fork();
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok = AppendRecord(file, Key(kNoon + i, letter, letter, true, i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        // `_exit` above ends the child without running the exit handlers it inherited from the
        // test process.
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child exits with 0 only if each of its 400 appends succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string bytes = fakes::ReadBytes(file);
    // `rfind` from position 0 returns 0 only when the bytes begin with the header.
    EXPECT_EQ(bytes.rfind(std::string(kHeader), 0), 0u);
    EXPECT_EQ(bytes.find(std::string(kHeader), 1), std::string::npos);
    EXPECT_EQ(ReadRecords(file).size(), std::size_t(2 * kEach));
}

// Three months of play, larger than the fold threshold, with words and a line of a newer kind.
std::vector<Record> ThreeMonths() {
    std::vector<Record> records;
    for (int month = 9; month <= 11; ++month)
        for (int i = 0; i < 9000; ++i) {
            // For each of September to November: days 1–28, hours 9–18 and minutes 0–59 cycle with
            // i. Every fifth key types the letter three places later (i = 0: A shown, D typed),
            // and every third is not a first try. The key's ms runs from 300.
            const LocalSeconds when = CivilSeconds(2026, month, 1 + i % 28, 9 + i % 10, i % 60);
            const char32_t shown = char32_t('A' + i % 26);
            const char32_t typed = i % 5 == 0 ? char32_t('A' + (i + 3) % 26) : shown;
            records.push_back(Key(when, shown, typed, i % 3 != 2, 300 + i % 2000));
            // Inside this branch i is a multiple of four, so the cell is always 1 and i % 8
            // alternates between B typed (wrong) and P typed (right).
            if (i % 4 == 0)
                records.push_back(Cell(when, "PANE", 1 + i % 4, U'P', i % 8 ? U'P' : U'B'));
        }
    return records;
}

// Compares counts and confusions for all 26 letters plus the word totals; medians are not
// compared.
void ExpectSameTotals(const Summary& a, const Summary& b) {
    for (std::size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(a.letters[i].shown, b.letters[i].shown);
        EXPECT_EQ(a.letters[i].firstRight, b.letters[i].firstRight);
        EXPECT_EQ(a.letters[i].confusions, b.letters[i].confusions);
    }
    EXPECT_EQ(a.wordsFinished, b.wordsFinished);
    EXPECT_EQ(a.wrongInWords, b.wrongInWords);
}

TEST_F(RecordFileTest, FoldingKeepsEveryTotalAndTheNewestMonthAsItWas) {
    ASSERT_TRUE(AppendRecords(file, ThreeMonths()));
    // A line of an unknown kind is added by hand, and the fold must carry it over unchanged.
    fakes::WriteBytes(file, fakes::ReadBytes(file) + "suono;2026-09-01T10:00:00;A\n");
    const auto before = ReadRecords(file);
    const auto size = fs::file_size(file);
    ASSERT_GT(size, kFoldAbove);
    EXPECT_EQ(FoldIfLarge(file), FoldOutcome::Folded);
    const std::string after = fakes::ReadBytes(file);
    EXPECT_LT(after.size(), size / 2);
    EXPECT_NE(after.find("suono;2026-09-01T10:00:00;A\n"), std::string::npos);
    const auto folded = ReadRecords(file);
    ExpectSameTotals(Summarise(before, Window::Everything, kNoon),
                     Summarise(folded, Window::Everything, kNoon));
    // November, the newest month, is still key by key.
    const auto keys = [](const std::vector<Record>& records) {
        return std::count_if(records.begin(), records.end(), [](const Record& r) {
            // Day records are left out, so this counts the keys and cells dated November 2026;
            // equal counts before and after mean that month was not folded into days.
            return r.kind != Record::Kind::Day && MonthIndex(r.when) == 2026 * 12 + 10;
        });
    };
    EXPECT_EQ(keys(folded), keys(before));
    // The folded file is below the threshold, so a second fold has nothing to do.
    EXPECT_EQ(FoldIfLarge(file), FoldOutcome::NotNeeded);
}

// One October day holds 2 × kMaxConfusions + 5 keys of A, each typed as a different character, so
// its confusions need three Day lines; the December key stays as it is, giving four records.
TEST_F(RecordFileTest, ADayWithMoreConfusionsThanALineHoldsIsFoldedWhole) {
    std::vector<Record> records;
    for (int i = 0; i < int(kMaxConfusions) * 2 + 5; ++i)
        records.push_back(Key(CivilSeconds(2026, 10, 2, 10) + i, U'A', char32_t(0x400 + i), i < 3));
    records.push_back(Key(kNoon, U'B', U'B', true)); // the newest month, which stays
    std::string text(kHeader);
    text += '\n';
    for (const Record& r : records)
        text += RecordLine(r);
    fakes::WriteBytes(file, FoldedText(text, 0));
    const auto folded = ReadRecords(file);
    EXPECT_EQ(folded.size(), 4u); // three lines of one day, and the key of December
    ExpectSameTotals(Summarise(records, Window::Everything, kNoon),
                     Summarise(folded, Window::Everything, kNoon));
}

TEST_F(RecordFileTest, AFoldThatCannotBeWrittenLeavesTheFileAsItWas) {
    ASSERT_TRUE(AppendRecords(file, ThreeMonths()));
    const std::string old = fakes::ReadBytes(file);
    // Each pass makes a different step of the platform file replacement fail. The fold must report
    // Failed with an error text and leave the bytes as they were.
    for (const auto step : {platform::ReplaceStep::Create, platform::ReplaceStep::Write,
                            platform::ReplaceStep::Flush, platform::ReplaceStep::Rename}) {
        // The predicate picks the one failing step, and the fault object lasts only for this pass.
        fakes::ReplaceFault full([&](platform::ReplaceStep at) { return at == step; });
        std::string error;
        EXPECT_EQ(FoldIfLarge(file, &error), FoldOutcome::Failed);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fakes::ReadBytes(file), old);
    }
    // Only the records file and its lock remain, so no failed pass left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 2); // and its lock
}

TEST_F(RecordFileTest, FoldingKilledAnywhereLeavesTheOldFileOrTheNewOneWhole) {
    ASSERT_TRUE(AppendRecords(file, ThreeMonths()));
    const std::string old = fakes::ReadBytes(file);
    // The folded text is computed without touching the file; it is the one other content the check
    // accepts.
    const std::string folded = FoldedText(old);
    ASSERT_LT(folded.size(), old.size());
    const int landed = fakes::KillWhileWriting(
        60, 30000,
        [&](int) {
            // A run whose fold went through leaves the folded file, so it is put back first and
            // each kill interrupts a fold of the same old bytes.
            if (fakes::ReadBytes(file) != old)
                platform::ReplaceFileSafely(file, old);
            FoldIfLarge(file);
        },
        [&](int) {
            const std::string now = fakes::ReadBytes(file);
            EXPECT_TRUE(now == old || now == folded) << now.size();
        });
    EXPECT_GT(landed, 30);
}

// Deleting a file that was never there succeeds, while a folder at the path is refused and left in
// place.
TEST_F(RecordFileTest, DeletingRemovesOnlyARegularFile) {
    EXPECT_TRUE(DeleteRecords(file)); // never there
    ASSERT_TRUE(AppendRecord(file, Key(kNoon, U'A', U'A', true)));
    EXPECT_TRUE(DeleteRecords(file));
    EXPECT_FALSE(fs::exists(file));
    fs::create_directories(file);
    EXPECT_FALSE(DeleteRecords(file));
    EXPECT_TRUE(fs::is_directory(file));
}

} // namespace
