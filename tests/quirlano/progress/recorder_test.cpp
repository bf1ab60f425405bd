// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/recorder.h"

#include "fakes/machine_test.h"
#include "fakes/print_qstring.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress/record_file.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using namespace quirlano::progress;

// A fixed local time that the recorder stamps on records until a test moves `local`.
const LocalSeconds kNoon = CivilSeconds(2026, 12, 13, 12);

class RecorderTest : public fakes::MachineTest {
protected:
    LocalSeconds local = kNoon;
    // The recorder gets the fixture's folder, the child "Anna", the fake clock and dialogs, and a
    // function returning `local`, so record times follow `local` and not the machine.
    ProgressRecorder recorder{folder, QStringLiteral("Anna"), clock, dialogs,
                              [this] { return local; }};

    // Reads back the records file that ChildRecordFile names for `child` in the fixture's folder.
    std::vector<Record> Kept(const QString& child = QStringLiteral("Anna")) const {
        return ReadRecords(ChildRecordFile(folder, child));
    }
    // The judged key `key`, `seconds` after what came before.
    void Judge(double seconds, QChar key, bool right) {
        // The fake clock times the key from its letter, while `local` dates the record; both move
        // by the same amount.
        clock.advance(seconds);
        local += LocalSeconds(seconds);
        recorder.Keep(recorder.LetterKey(key, right));
    }
};

// Durations run from when the letter was shown: B's second key comes 1.25 + 2.0 s after B, so 3250
// ms, and it is not a first try. Dates add whole seconds only: 1.25 moves `local` by 1 and 0.5 by
// none, so C is dated kNoon + 3 like the key before it.
TEST_F(RecorderTest, EachJudgedKeyIsOneLineTimedFromItsLetter) {
    recorder.LetterShown(QChar(u'B'));
    Judge(1.25, QChar(u'D'), false);
    Judge(2.0, QChar(u'B'), true);
    recorder.LetterShown(QChar(u'C'));
    Judge(0.5, QChar(u'C'), true);

    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 3u);
    struct Expected {
        char32_t letter, key;
        bool right, firstTry;
        int ms;
        LocalSeconds when;
    };
    const Expected expected[] = {{U'B', U'D', false, true, 1250, kNoon + 1},
                                 {U'B', U'B', true, false, 3250, kNoon + 3},
                                 {U'C', U'C', true, true, 500, kNoon + 3}};
    for (std::size_t n = 0; n < kept.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(kept[n].kind, Record::Kind::LetterKey);
        EXPECT_EQ(kept[n].letter, expected[n].letter);
        EXPECT_EQ(kept[n].key, expected[n].key);
        EXPECT_EQ(kept[n].right, expected[n].right);
        EXPECT_EQ(kept[n].firstTry, expected[n].firstTry);
        EXPECT_EQ(kept[n].ms, expected[n].ms);
        EXPECT_EQ(kept[n].when, expected[n].when);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// With no letter shown there is nothing to time the key from, so no record is written and the file
// is not even created.
TEST_F(RecorderTest, AKeyBeforeAnyLetterIsNotKept) {
    recorder.Keep(recorder.LetterKey(QChar(u'A'), false));
    EXPECT_FALSE(fs::exists(ChildRecordFile(folder, QStringLiteral("Anna"))));
}

// After setChild, records go to Luca's file and Anna's stays empty; the cell given as 2 is stored
// as 3, counting from one.
TEST_F(RecorderTest, WordCellsCountFromOneAndGoToTheChosenChild) {
    recorder.setChild(QStringLiteral("Luca"));
    recorder.Keep(recorder.WordCell("CASSETTA", 2, QChar(u'S'), QChar(u'X'), false));
    ASSERT_EQ(Kept(QStringLiteral("Luca")).size(), 1u);
    const Record r = Kept(QStringLiteral("Luca"))[0];
    EXPECT_EQ(r.kind, Record::Kind::WordCell);
    EXPECT_EQ(r.word, "CASSETTA");
    EXPECT_EQ(r.cell, 3);
    EXPECT_EQ(r.letter, U'S');
    EXPECT_EQ(r.key, U'X');
    EXPECT_FALSE(r.right);
    EXPECT_EQ(r.when, kNoon);
    EXPECT_TRUE(Kept().empty());
}

// A file where the records' folder should be stops every write, for root too.
TEST_F(RecorderTest, AFolderThatCannotBeWrittenIsSaidOnceAndTheRecordsAreStillTried) {
    // A regular file takes the progress folder's name, so every write of the recorder fails.
    fake.Store(kProgressFolder, "not a folder");
    recorder.LetterShown(QChar(u'A'));
    for (int n = 0; n < 3; ++n)
        Judge(1, QChar(u'A'), true);
    recorder.Keep(recorder.WordCell("CASSETTA", 0, QChar(u'C'), QChar(u'C'), true));
    // Four records fail (three keys and one word cell), yet only one message is shown.
    EXPECT_EQ(dialogs.messages, QStringList{kProgressNotKept});
    EXPECT_EQ(kProgressNotKept, "Non riesco a salvare i progressi del bambino: il gioco continua "
                                "senza salvarli.");
    // The folder can be made again: the keys that follow are kept, and nothing more is said.
    fs::remove(folder / kProgressFolder);
    // Removing the blocking file lets the recorder make the folder again on its next write.
    Judge(1, QChar(u'A'), true);
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

} // namespace
