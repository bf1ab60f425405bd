// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary manager's lists and rules, on small dictionary files written for each test.
#include "quirlano/manager/word_manager.h"

#include "fakes/file_bytes.h"
#include "fakes/print_qstring.h"
#include "fakes/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <utility>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// `n` different words of `length` capitals, in alphabetical order.
QStringList Words(int length, int n) {
    QStringList words;
    for (int i = 0; i < n; ++i) {
        QString word(length, QLatin1Char('A'));
        // Counts i in base 26 on a word of all A, with A as 0 and the last letter moving fastest:
        // i = 27 at length 3 sets the last letter to B, leaves 1, sets the middle to B, giving
        // ABB. Counted this way, same-length words come out in alphabetical order and stay
        // different while n is at most 26^length.
        for (int c = 0, rest = i; c < length && rest > 0; ++c, rest /= 26)
            word[length - 1 - c] = QChar('A' + rest % 26);
        words << word;
    }
    return words;
}

class ManagerTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, removed with the fixture; `table` is handed to
    // every write and read below.
    QTemporaryDir dir;
    fs::path folder{dir.path().toStdString()};
    SectionTable table;
    WordManager manager;

    // A new file: a rewrite would not replace a damaged one.
    void Write(const WordLists& lists) {
        fs::remove(folder / "ALESSICO.DAT");
        WriteProgress quiet;
        // An ASSERT in a void helper leaves only the helper; the failure is recorded and the test
        // goes on.
        ASSERT_EQ(WriteDictionary(folder, lists, quiet, table), WriteResult::Written);
    }
    // Everything the hooks were told, in order.
    struct Seen {
        QStringList calls;
        int stopAtYield = 0; // the yield that answers "stop", counting from 1; 0: never
        int stopAtBegin = 0; // the length whose start answers "stop"
    };
    WordManager::ReadHooks Hooks(Seen& seen) {
        WordManager::ReadHooks hooks;
        // Every hook captures `seen` by reference, so `seen` must outlive each read that uses
        // these hooks.
        hooks.sectionBegins = [&seen](int length) {
            seen.calls << QStringLiteral("begin %1").arg(length);
            // Answers false, meaning stop, only for the length in stopAtBegin; lengths run from 3
            // to 10, so 0 never stops.
            return length != seen.stopAtBegin;
        };
        hooks.progress = [&seen](int length, int k, int count) {
            seen.calls << QStringLiteral("progress %1 %2/%3").arg(length).arg(k).arg(count);
        };
        hooks.yield = [&seen](int length, int k) {
            seen.calls << QStringLiteral("yield %1 %2").arg(length).arg(k);
            // The count goes down before the test: 2 becomes 1 (go on) and then 0 (stop); 0
            // becomes -1 and keeps falling, never reaching 0.
            return --seen.stopAtYield != 0;
        };
        hooks.sectionDone = [&seen](int length, int count) {
            seen.calls << QStringLiteral("done %1 %2").arg(length).arg(count);
        };
        return hooks;
    }
    void Read(WordManager::ReadEnd expected = WordManager::ReadEnd::Complete) {
        WordManager::ReadHooks none;
        EXPECT_EQ(manager.ReadAllWords(folder, table, none), expected);
    }
};

TEST_F(ManagerTest, ReadingPutsEveryLengthInOrderInItsListAndCountsTheWords) {
    WordLists lists;
    // RE has 2 letters and ALBERO, below, 6: neither is stored anywhere, as the total of 9 (2 + 4
    // + 2 + 1) shows.
    ListOf(lists, 3) = {"SOL", "ARA", "RE"}; // a word of the wrong length is not in the file
    ListOf(lists, 5) = {"PALLA", "CASCO", "ZAINO", "ALBERO", "MELAA"};
    ListOf(lists, 9) = {"MONTAGNAA", "BICICLETT"};
    ListOf(lists, 10) = {"ELEFANTINO"};
    Write(lists);
    // Another opening starts from empty lists.
    manager.AddWord("gatto");
    Read();
    EXPECT_EQ(manager.list(3), (QStringList{"ARA", "SOL"}));
    EXPECT_EQ(manager.list(4), QStringList{});
    EXPECT_EQ(manager.list(5), (QStringList{"CASCO", "MELAA", "PALLA", "ZAINO"}));
    EXPECT_EQ(manager.list(9), (QStringList{"BICICLETT", "MONTAGNAA"}));
    EXPECT_EQ(manager.list(10), QStringList{"ELEFANTINO"});
    EXPECT_EQ(manager.total(), 9);
    // The word shown after reading is the entry at index length - 3.
    EXPECT_EQ(manager.ShownAfterReading(5), "PALLA");
    EXPECT_EQ(manager.ShownAfterReading(3), "ARA");
    EXPECT_EQ(manager.ShownAfterReading(9), "");
}

TEST_F(ManagerTest, ProgressEveryTwoHundredWordsAndAtTheLastOneEventsEveryFourHundred) {
    WordLists lists;
    // 401 words report at 200, at 400 and once more at the last word, with the one yield at 400
    // just before that report; three 6-letter words give only the last-word report.
    ListOf(lists, 4) = Words(4, 401);
    ListOf(lists, 6) = Words(6, 3);
    Write(lists);
    Seen seen;
    EXPECT_EQ(manager.ReadAllWords(folder, table, Hooks(seen)), WordManager::ReadEnd::Complete);
    // Every length from 3 to 10 gets begin and done, the empty ones too, with a count of 0.
    EXPECT_EQ(seen.calls, (QStringList{
                              "begin 3",
                              "done 3 0",
                              "begin 4",
                              "progress 4 200/401",
                              "yield 4 400",
                              "progress 4 400/401",
                              "progress 4 401/401",
                              "done 4 401",
                              "begin 5",
                              "done 5 0",
                              "begin 6",
                              "progress 6 3/3",
                              "done 6 3",
                              "begin 7",
                              "done 7 0",
                              "begin 8",
                              "done 8 0",
                              "begin 9",
                              "done 9 0",
                              "begin 10",
                              "done 10 0",
                          }));
}

TEST_F(ManagerTest, AStopRequestEndsTheReadingAtTheNextCheck) {
    WordLists lists;
    // 300 three-letter words stay under 400, so the yields fall in the 5-letter section, at words
    // 400 and 800 of 1000.
    ListOf(lists, 3) = Words(3, 300);
    ListOf(lists, 5) = Words(5, 1000);
    ListOf(lists, 6) = Words(6, 10);
    Write(lists);
    {
        Seen seen;
        seen.stopAtYield = 2;
        EXPECT_EQ(manager.ReadAllWords(folder, table, Hooks(seen)), WordManager::ReadEnd::Stopped);
        // The first check lets the reading go on, the second stops it: nothing after it.
        EXPECT_EQ(seen.calls.filter("yield"), (QStringList{"yield 5 400", "yield 5 800"}));
        EXPECT_EQ(seen.calls.last(), "yield 5 800");
        EXPECT_EQ(manager.list(3).size(), 300);
        // The stopped length is left empty rather than half filled, while length 3, read whole
        // before it, keeps its 300 words.
        EXPECT_TRUE(manager.list(5).isEmpty());
        EXPECT_TRUE(manager.list(6).isEmpty());
        EXPECT_EQ(manager.total(), 300);
    }
    {
        // Leaving while a length is about to start.
        Seen seen;
        seen.stopAtBegin = 4;
        EXPECT_EQ(manager.ReadAllWords(folder, table, Hooks(seen)), WordManager::ReadEnd::Stopped);
        EXPECT_EQ(seen.calls.last(), "begin 4");
        // The second read stops as length 4 begins, after reading length 3's 300 words again.
        EXPECT_EQ(manager.total(), 300);
    }
}

TEST_F(ManagerTest, ALengthOfMoreThan32767WordsIsReadWhole) {
    WordLists lists;
    // 33000 is above 32767, the largest signed 16-bit value, and every word must still come back.
    ListOf(lists, 5) = Words(5, 33000);
    Write(lists);
    Read();
    EXPECT_EQ(manager.list(5), ListOf(lists, 5));
    EXPECT_EQ(manager.total(), 33000);
}

// Files whose directory promises more than they hold: the lists get what is there, whole.
TEST_F(ManagerTest, BrokenFilesGiveTheWordsTheyHold) {
    WordLists lists;
    ListOf(lists, 5) = {"CASCO", "MELAA", "PALLA"};
    ListOf(lists, 6) = {"BANANA", "CAVOLO"};
    Write(lists);
    const fs::path file = folder / "ALESSICO.DAT";
    const auto size = fs::file_size(file);

    struct Case {
        const char* what;
        std::function<void()> damage;
        QStringList five, six;
    } cases[] = {
        {"cut in the middle of a word",
         [&] { fs::resize_file(file, size - 3); },
         {"CASCO", "MELAA", "PALLA"},
         {"BANANA"}},
        {"cut before the words", [&] { fs::resize_file(file, 300); }, {}, {}},
        {"a directory that says millions of words",
         [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // Directory entries are 16 bytes from offset 200, one per length from 3, an
             // 8-character start field and then an 8-character end field: 200 + 16 * 3 + 8 = 256.
             f.seekp(200 + 16 * (6 - 3) + 8); // the end field of 6 letters
             f << " 9999999";
         },
         {"CASCO", "MELAA", "PALLA"},
         {"BANANA", "CAVOLO"}},
        {"a section that starts past the end",
         [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // Offset 232 is the 5-letter entry; the 16 characters overwrite its start and end
             // fields together.
             f.seekp(200 + 16 * (5 - 3));
             f << " 5000000 5000015";
         },
         {},
         {"BANANA", "CAVOLO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written anew for each case, so one case's damage never reaches the next.
        Write(lists);
        c.damage();
        // The directory is loaded again from the damaged file, so the read works from what the
        // damage left.
        ASSERT_TRUE(LoadSectionTable(folder, table));
        Read();
        EXPECT_EQ(manager.list(5), c.five);
        EXPECT_EQ(manager.list(6), c.six);
        EXPECT_EQ(manager.total(), c.five.size() + c.six.size());
    }
}

TEST_F(ManagerTest, WithoutAFileTheListsAreEmpty) {
    // An entry is set on purpose: with no file the read must still end with NoFile and leave every
    // list empty.
    table[5] = {440, 100};
    Read(WordManager::ReadEnd::NoFile);
    EXPECT_EQ(manager.total(), 0);
    EXPECT_TRUE(manager.list(5).isEmpty());
}

// Something else in the file's place is named for what it is, not taken for a missing file.
TEST_F(ManagerTest, WhatIsNotADictionaryIsNamed) {
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(folder / "alessico.dat"); }, "è una cartella"},
        {"a text file", [&] { fakes::WriteBytes(folder / "ALESSICO.DAT", "caro diario\r\n"); },
         "non è un dizionario"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        Read(WordManager::ReadEnd::Unusable);
        EXPECT_TRUE(manager.unusableMessage().contains(QString::fromUtf8(c.said)))
            << manager.unusableMessage().toStdString();
        EXPECT_EQ(manager.total(), 0);
        // Both spellings are removed, so the next case starts from a folder holding neither.
        fs::remove_all(folder / "alessico.dat");
        fs::remove_all(folder / "ALESSICO.DAT");
    }
}

TEST_F(ManagerTest, AddingTakesWordsOfFiveToEightLettersInCapitalsOnce) {
    WordLists lists;
    // The file holds 'palla' in small letters, so adding PALLA later is not a repeat.
    ListOf(lists, 5) = {"CASCO", "palla", "ZAINO"};
    Write(lists);
    Read();
    struct Case {
        QString typed;
        AddOutcome outcome;
        QString word;
        int index;
        QString message;
    } cases[] = {
        {"palla", AddOutcome::Added, "PALLA", 1, AddedMessage("PALLA")},
        {"PALLA", AddOutcome::AlreadyThere, "PALLA", -1,
         "La parola 'PALLA' esiste già nel dizionario."},
        {"  gatto\t", AddOutcome::Added, "GATTO", 1, AddedMessage("GATTO")},
        {"AAAAA", AddOutcome::Added, "AAAAA", 0, AddedMessage("AAAAA")},
        {"ZZZZZ", AddOutcome::Added, "ZZZZZ", 5, AddedMessage("ZZZZZ")},
        {"casa", AddOutcome::WrongLength, "CASA", -1, kWrongLength},
        {"   casa   ", AddOutcome::WrongLength, "CASA", -1, kWrongLength},
        {"", AddOutcome::WrongLength, "", -1, kWrongLength},
        {"margherit", AddOutcome::WrongLength, "MARGHERIT", -1, kWrongLength},
        {"ippopotamo", AddOutcome::WrongLength, "IPPOPOTAMO", -1, kWrongLength},
        {"bambola", AddOutcome::Added, "BAMBOLA", 0, AddedMessage("BAMBOLA")},
        {"gelataio", AddOutcome::Added, "GELATAIO", 0, AddedMessage("GELATAIO")},
        // Pasted text is only put in capitals and trimmed.
        {"città", AddOutcome::Added, QString::fromUtf8("CITTÀ"), 2,
         AddedMessage(QString::fromUtf8("CITTÀ"))},
        {"pa la", AddOutcome::Added, "PA LA", 4, AddedMessage("PA LA")},
        // Windows-1252 has no byte for these: a rewrite could not keep the word.
        {QString::fromUtf8("łódźa"), AddOutcome::CannotStore, QString::fromUtf8("ŁÓDŹA"), -1,
         CannotStoreMessage(QString::fromUtf8("ŁÓDŹA"))},
    };
    // The count the manager should hold, raised only when a word is added.
    int total = manager.total();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const AddResult r = manager.AddWord(c.typed);
        // Text is trimmed before its length is checked, and only 5 to 8 letters are taken: 4, 9
        // and 10 are refused, yet the word comes back in capitals.
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.word, c.word);
        EXPECT_EQ(r.message, c.message);
        if (c.outcome == AddOutcome::Added) {
            ++total;
            EXPECT_EQ(r.length, c.word.size());
            EXPECT_EQ(r.index, c.index);
            // Indexes follow the growing list, capitals before small letters: after PALLA goes in
            // at 1 the list is CASCO, PALLA, ZAINO, palla, and ZZZZZ later lands at 5 behind
            // AAAAA, CASCO, GATTO, PALLA, ZAINO.
            EXPECT_EQ(manager.list(r.length).at(r.index), c.word);
        }
        EXPECT_EQ(manager.total(), total);
    }
    // 'PA LA' comes before PALLA because a space sorts below any capital.
    EXPECT_EQ(manager.list(5), (QStringList{"AAAAA", "CASCO", QString::fromUtf8("CITTÀ"), "GATTO",
                                            "PA LA", "PALLA", "ZAINO", "ZZZZZ", "palla"}));
    EXPECT_EQ(manager.list(4), QStringList{});
    EXPECT_EQ(manager.list(9), QStringList{});
}

TEST_F(ManagerTest, DeletingRemovesOneEntryAndCountsIt) {
    WordLists lists;
    ListOf(lists, 5) = {"CASCO", "PALLA"};
    Write(lists);
    Read();
    // Index 2 is past the two entries and 11 is no list length; each refusal leaves the total at
    // 2.
    EXPECT_FALSE(manager.DeleteWord(5, 2));
    EXPECT_FALSE(manager.DeleteWord(5, -1));
    EXPECT_FALSE(manager.DeleteWord(11, 0));
    EXPECT_EQ(manager.total(), 2);
    EXPECT_TRUE(manager.DeleteWord(5, 0));
    EXPECT_EQ(manager.list(5), QStringList{"PALLA"});
    EXPECT_EQ(manager.total(), 1);
}

TEST(ManagerTexts, CountsAndTotal) {
    EXPECT_EQ(ReadCountText(0), "(0) parole");
    EXPECT_EQ(ReadCountText(32767), "(32767) parole");
    // The two count texts differ only in the capital P.
    EXPECT_EQ(ChangedCountText(1234), "(1234) Parole");

    // The default locale is saved and put back at the end, since setDefault changes it for the
    // whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Zero shows as empty text, not as 0.
    EXPECT_EQ(TotalText(0), "");
    EXPECT_EQ(TotalText(7), "7");
    EXPECT_EQ(TotalText(1234), "1.234");
    EXPECT_EQ(TotalText(262136), "262.136");
    EXPECT_EQ(TotalText(1234567), "1.234.567");
    // Regional settings whose numbers leave the separator out by default still show it.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TotalText(1234), "1,234");
    QLocale::setDefault(saved);
}

TEST(ManagerKeys, OnlyLettersReachTheBoxInCapitals) {
    using K = KeyDecision;
    struct Case {
        int key;
        QString text;
        bool command;
        K::Kind kind;
        QChar letter;
    } cases[] = {
        {Qt::Key_P, "p", false, K::Accept, 'P'},
        {Qt::Key_P, "P", false, K::Accept, 'P'},
        {Qt::Key_Z, "z", false, K::Accept, 'Z'},
        {Qt::Key_J, "j", false, K::Accept, 'J'},
        {Qt::Key_5, "5", false, K::Drop, {}},
        {Qt::Key_Space, " ", false, K::Drop, {}},
        {Qt::Key_Minus, "-", false, K::Drop, {}},
        {Qt::Key_Egrave, QString::fromUtf8("è"), false, K::Drop, {}},
        {Qt::Key_unknown, QString::fromUtf8("ß"), false, K::Drop, {}},
        {Qt::Key_Return, "\r", false, K::Add, {}},
        {Qt::Key_Enter, "\r", false, K::Add, {}},
        {Qt::Key_Backspace, "\b", false, K::Pass, {}},
        {Qt::Key_Delete, QString(QChar(127)), false, K::Pass, {}},
        {Qt::Key_Left, "", false, K::Pass, {}},
        {Qt::Key_V, QString(QChar(22)), true, K::Pass, {}},
        {Qt::Key_V, "v", true, K::Pass, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Letters reach the box as capitals; digits, space, punctuation, è and ß are dropped;
        // Return and Enter add the word; editing keys and keys marked as commands, such as the
        // control character 22 that Ctrl+V types, pass through untouched.
        const KeyDecision d = FilterKey(c.key, c.text, c.command);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.letter, c.letter);
    }
}

} // namespace

// Words another program adds while the manager is open survive its rewrite; what the adult
// added and deleted here is applied to the file as it is then.
TEST_F(ManagerTest, ARewriteKeepsWhatAnotherProgramWroteMeanwhile) {
    WordLists lists;
    ListOf(lists, 5) = {"PALLA", "GATTO", "MELAA"};
    Write(lists);
    Read();
    ASSERT_EQ(manager.AddWord("zuppa").outcome, AddOutcome::Added);
    // GATTO is looked up by name, since its index depends on the sorted list.
    ASSERT_TRUE(manager.DeleteWord(5, int(manager.list(5).indexOf("GATTO"))));

    // Another program, as alessico import would.
    SectionTable theirs;
    WriteProgress quiet;
    fakes::ScriptedDialogs dialogs;
    // ZUPPA is added on both sides and must end up once.
    ListOf(lists, 5) << "CASCO"
                     << "ZUPPA";
    ListOf(lists, 6) = {"ALBERO"};
    // Written through a separate directory, `theirs`, so the manager's `table` knows nothing of
    // this write; the file now also holds CASCO, ZUPPA, ALBERO and still GATTO.
    ASSERT_EQ(WriteDictionaryFile(folder / "ALESSICO.DAT", lists, quiet, theirs),
              WriteResult::Written);

    const WordManager::Rebuilt r = manager.RebuildDictionary(folder, quiet, table, dialogs);
    EXPECT_EQ(r.result, WriteResult::Written);
    EXPECT_TRUE(r.changedMeanwhile);
    // CASCO and ALBERO come from the other program, ZUPPA from both once, and GATTO is gone
    // because the manager deleted it.
    const QStringList five{"CASCO", "MELAA", "PALLA", "ZUPPA"};
    EXPECT_EQ(manager.list(5), five);
    EXPECT_EQ(manager.list(6), QStringList{"ALBERO"});
    EXPECT_EQ(manager.total(), 5);
    // Reading through `table` after the rebuild finds the same words on disk.
    const std::vector<QString> onDisk = ReadSection(folder, table, 5);
    EXPECT_EQ(QStringList(onDisk.begin(), onDisk.end()), five);
    EXPECT_EQ(ReadSection(folder, table, 6), std::vector<QString>{"ALBERO"});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The next rewrite starts from what this one wrote: nothing changed meanwhile.
    ASSERT_EQ(manager.AddWord("torta").outcome, AddOutcome::Added);
    const WordManager::Rebuilt again = manager.RebuildDictionary(folder, quiet, table, dialogs);
    EXPECT_EQ(again.result, WriteResult::Written);
    // The file is as the last rebuild left it, so nothing counts as changed meanwhile, and TORTA
    // makes five 5-letter words.
    EXPECT_FALSE(again.changedMeanwhile);
    EXPECT_EQ(ReadSection(folder, table, 5).size(), 5u);
}

// A damaged directory is not rewritten: the lists and the file stay as they are.
TEST_F(ManagerTest, ADamagedDirectoryIsNotRewritten) {
    WordLists lists;
    ListOf(lists, 4) = {"CASA"};
    ListOf(lists, 5) = {"PALLA", "GATTO"};
    Write(lists);
    const fs::path file = folder / "ALESSICO.DAT";
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200 + 16 * (5 - 3)); // the start field of 5 letters
        // Text that is no number goes into the start field of 5 letters, offset 232.
        f << "  ??    ";
    }
    const std::string before = fakes::ReadBytes(file);
    Read();
    ASSERT_TRUE(manager.list(5).isEmpty()); // the game cannot find them either
    ASSERT_EQ(manager.AddWord("zuppa").outcome, AddOutcome::Added);
    WriteProgress quiet;
    fakes::ScriptedDialogs dialogs;
    // The rebuild refuses: the file's bytes stay the same, the added ZUPPA stays only in memory,
    // and one message points to alessico check.
    EXPECT_EQ(manager.RebuildDictionary(folder, quiet, table, dialogs).result, WriteResult::Failed);
    EXPECT_EQ(fakes::ReadBytes(file), before);
    EXPECT_EQ(manager.list(5), QStringList{"ZUPPA"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("alessico check"));
}
