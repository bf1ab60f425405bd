// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/words/word_turn.h"

#include "fakes/scripted_random.h"
#include "quirlano/texts/dictionary_texts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <random>

namespace quirlano {
namespace {

// The cases step one cell every 90 design pixels: 630 is the first width with room for 7, and 629
// still gives 6. Below 450 the limit stays at 5, so even a width of 0 keeps the shortest word's
// cells. From 720 up it stays at 8.
TEST(WordTurn, CellLimitFollowsTheClientWidth) {
    struct Case {
        int width, limit;
    } const cases[] = {
        {0, 5}, // minimised: the smallest word still has its cells
        {449, 5}, {540, 6}, {629, 6}, {630, 7}, {719, 7}, {720, 8}, {1920, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellLimit(c.width), c.limit) << c.width;
}

// Every length from 5 to the limit comes up about equally often.
TEST(WordTurn, LengthsAreEquallyLikely) {
    for (int limit : {8, 6}) {
        // A fixed seed keeps the 40000 draws, and so the counts, the same on every run.
        std::mt19937 engine(42);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::map<int, int> seen;
        const int draws = 40000;
        for (int i = 0; i < draws; ++i)
            ++seen[DrawWordLength(limit, uniform(engine))];
        // Exactly the lengths 5 to the limit appear: 4 of them for a limit of 8, and 2 for a limit
        // of 6.
        ASSERT_EQ(int(seen.size()), limit - 4) << limit;
        for (const auto& [length, times] : seen) {
            EXPECT_GE(length, 5);
            EXPECT_LE(length, limit);
            // Each length must get its equal share to within 2 percent of all draws: 10000 ± 800
            // for a limit of 8, and 20000 ± 800 for a limit of 6.
            EXPECT_NEAR(times, draws / (limit - 4), draws / 50) << limit << ": " << length;
        }
    }
}

// The edges of the draw: halves go to the even length, and 4 becomes the limit.
TEST(WordTurn, LengthDrawRoundsHalvesToEven) {
    // The cases follow 4 plus r times (limit − 4), rounded half to even, with 4 standing for the
    // limit. At a limit of 8, 0.625 gives 2.5, rounded to 2, so 6. 0.125 gives 0.5, rounded to 0,
    // so 4, which becomes 8. A limit of 3 draws as a limit of 5.
    struct Case {
        int limit;
        double r;
        int length;
    } const cases[] = {
        {8, 0.0, 8},   {8, 0.125, 8}, {8, 0.126, 5}, {8, 0.375, 6}, {8, 0.625, 6}, {8, 0.875, 8},
        {8, 0.999, 8}, {6, 0.25, 6},  {6, 0.26, 5},  {6, 0.75, 6},  {5, 0.7, 5},   {3, 0.5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawWordLength(c.limit, c.r), c.length) << c.limit << " " << c.r;
}

// The cases follow half of what a row of 90-pixel pitches leaves of the width, truncated toward
// zero: 1000 − 5 × 90 = 550, halved to 275.
TEST(WordTurn, RowIsCentred) {
    EXPECT_EQ(RowLeft(720, 8), 0);
    EXPECT_EQ(RowLeft(1000, 5), 275);
    EXPECT_EQ(RowLeft(631, 6), 45); // 45.5 toward zero
    EXPECT_EQ(RowLeft(440, 5), -5); // a row wider than the window still starts centred
    EXPECT_EQ(RowLeft(439, 5), -5); // -5.5 toward zero
}

TEST(WordTurn, KeysAndJudgement) {
    // Only a to z are raised to capitals; digits and accented letters come back unchanged.
    EXPECT_EQ(CellKey(QChar('a')), QChar('A'));
    EXPECT_EQ(CellKey(QChar('z')), QChar('Z'));
    EXPECT_EQ(CellKey(QChar('A')), QChar('A'));
    EXPECT_EQ(CellKey(QChar(0xe0)), QChar(0xe0)); // à passes as it is
    EXPECT_EQ(CellKey(QChar('1')), QChar('1'));

    struct Case {
        const char* shown;
        QString typed;
        CellVerdict verdict;
    } const cases[] = {
        {"A", "A", CellVerdict::Right},
        {"A", "a", CellVerdict::Right},
        {"A", "", CellVerdict::None},
        {"A", "AB", CellVerdict::None},
        {"A", "B", CellVerdict::Wrong},
        {"A", "1", CellVerdict::Wrong},
        {"A", " ", CellVerdict::Wrong},
        {"A", QString(QChar(0xe0)), CellVerdict::Wrong},
        {"\xc3\x80", QString(QChar(0xe0)), CellVerdict::Right}, // À in a pasted word
    };
    // A verdict needs exactly one typed character: none, or two, leave the cell undecided. Any
    // single character other than the shown letter in either case is wrong, a space or a digit
    // included. À against à counts as right although CellKey leaves à unchanged, while A against à
    // is wrong, so accents are not dropped.
    for (const Case& c : cases)
        EXPECT_EQ(JudgeCell(QString::fromUtf8(c.shown), c.typed), c.verdict)
            << c.shown << " " << c.typed.toStdString();
    EXPECT_EQ(WordForCells(QStringLiteral("palla")), QStringLiteral("PALLA"));
    EXPECT_EQ(WordForCells(QString::fromUtf8("stra\xc3\x9f")).size(), 5); // ß stays one cell
}

TEST(WordTurn, OnlyTheLastRightCellOpensAGroupAndAWrongOneIsAboutItsCell) {
    struct Case {
        CellVerdict verdict;
        int cell;
        bool last;
        Cue cue;
    } const cases[] = {
        {CellVerdict::Right, 0, false, Cue::Follows()},
        {CellVerdict::Right, 4, true, Cue::NewGroup()},
        {CellVerdict::Wrong, 0, false, Cue::Reproach("0")},
        {CellVerdict::Wrong, 7, true, Cue::Reproach("7")},
        {CellVerdict::None, 3, true, Cue::Follows()},
    };
    // A right letter in the last cell opens a new group, and one elsewhere gives Follows. A wrong
    // one reproaches with its cell's index as text, last or not. An undecided cell gives Follows
    // even when it is the last.
    for (const Case& c : cases)
        EXPECT_EQ(CellCue(c.verdict, c.cell, c.last), c.cue) << c.cell << " " << c.last;
}

// --- the turn ---

class WordTurnDraw : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::filesystem::path folder{dir.path().toStdString()};
    fakes::ScriptedRandom random;
    SectionTable sections;

    // Writes the given length lists as a dictionary into the shared folder, filling `sections`. An
    // empty vector must still come back as Written.
    void Dictionary(const std::vector<std::pair<int, QStringList>>& words) {
        WordLists lists;
        for (const auto& [length, list] : words)
            ListOf(lists, length) = list;
        WriteProgress quiet;
        ASSERT_EQ(WriteDictionary(folder, lists, quiet, sections), WriteResult::Written);
    }
};

// A drawn length without words gives way to the others, from the shortest; the cells keep the
// last word when none is read, in capitals.
TEST_F(WordTurnDraw, AWordOfTheDrawnLengthElseOfAnotherElseTheLastOneAgain) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, QStringList>> dictionary;
        int width;                  // design pixels: 450 allows 5 cells, 720 all 8
        std::vector<double> values; // the length's draw, then each word's
        const char* word;
        bool read;
    } const cases[] = {
        {"the drawn length", {{5, {"PALLA", "TRENO", "MUCCA"}}}, 450, {0.0, 0.5}, "TRENO", true},
        {"another length", {{5, {"PALLA"}}, {7, {"GIRAFFA"}}}, 720, {0.5, 0.0}, "PALLA", true},
        {"a longer one", {{8, {"ELEFANTE"}}}, 720, {0.2, 0.0}, "ELEFANTE", true},
        {"none within the cells", {{8, {"ELEFANTE"}}}, 450, {0.0, 0.0}, "TRENO", false},
        {"no words at all", {}, 720, {0.5, 0.0}, "TRENO", false},
    };
    // Each case writes its own dictionary into the same folder. Traced: at 720 pixels the limit is
    // 8, and 0.2 draws 4 + 0.8 rounded, so 5. No word has 5 letters, so the search moves on and
    // finds ELEFANTE. At 450 pixels only 5 cells fit, so that same dictionary gives nothing and
    // TRENO stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary(c.dictionary);
        // The last word starts in lower case, and the cases that read nothing expect TRENO, so it
        // comes back in capitals.
        WordTurn turn(QStringLiteral("treno"));
        random.values.assign(c.values.begin(), c.values.end());
        const DrawnWord drawn = turn.DrawWord(folder, sections, random, c.width);
        EXPECT_EQ(drawn.word, QString::fromLatin1(c.word));
        EXPECT_EQ(turn.currentWord(), drawn.word);
        EXPECT_EQ(drawn.read, c.read);
        EXPECT_TRUE(drawn.messages.isEmpty());
    }
}

TEST_F(WordTurnDraw, WithoutADictionaryItSaysSoOnceAndKeepsTheWord) {
    WordTurn turn(QStringLiteral("PALLA"));
    random.values = {0.5};
    const DrawnWord drawn = turn.DrawWord(folder, sections, random, 720);
    EXPECT_EQ(drawn.messages, QStringList{kNoDictionaryToRead});
    EXPECT_EQ(drawn.word, "PALLA");
    EXPECT_FALSE(drawn.read);
    EXPECT_EQ(random.reseeds, 1); // the length's draw: no file, no word to draw
}

TEST(WordTurn, EachCellIsJudgedAgainstTheLetterItShows) {
    struct Case {
        int cell;
        const char* shown;
        QString typed;
        CellVerdict verdict;
        QString say;
        Cue cue;
        bool last;
    } const cases[] = {
        {0, "P", "p", CellVerdict::Right, LetterName(DefaultLetterTable(), QChar('P'), false),
         Cue::Follows(), false},
        {4, "A", "A", CellVerdict::Right, LetterName(DefaultLetterTable(), QChar('A'), false),
         Cue::NewGroup(), true},
        {2, "L", "X", CellVerdict::Wrong, kWrongCell, Cue::Reproach("2"), false},
        {1, "A", "", CellVerdict::None, {}, Cue::Follows(), false},
        // A letter beyond A to Z, from a word put in by hand, is said as it is.
        {3, "\xc3\x80", QString(QChar(0xe0)), CellVerdict::Right, QString(QChar(0xc0)),
         Cue::Follows(), false},
    };
    // PALLA has 5 letters, so cell 4 is the last cell; that is why only that case expects lastCell
    // and NewGroup.
    const WordTurn turn(QStringLiteral("PALLA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto j = turn.JudgeCell(c.cell, QString::fromUtf8(c.shown), c.typed,
                                      DefaultLetterTable(), false);
        EXPECT_EQ(j.verdict, c.verdict);
        EXPECT_EQ(j.say, c.say);
        EXPECT_EQ(j.cue, c.cue);
        EXPECT_EQ(j.lastCell, c.last);
    }
    // The final flag goes through to LetterName: the said name must equal LetterName called with
    // the same flag.
    EXPECT_EQ(turn.JudgeCell(0, "P", "p", DefaultLetterTable(), true).say,
              LetterName(DefaultLetterTable(), QChar('P'), true));
}

} // namespace
} // namespace quirlano
