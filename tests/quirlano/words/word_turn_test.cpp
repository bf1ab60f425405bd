// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/words/word_turn.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace quirlano {
namespace {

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
        std::mt19937 engine(42);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::map<int, int> seen;
        const int draws = 40000;
        for (int i = 0; i < draws; ++i)
            ++seen[DrawWordLength(limit, uniform(engine))];
        ASSERT_EQ(int(seen.size()), limit - 4) << limit;
        for (const auto& [length, times] : seen) {
            EXPECT_GE(length, 5);
            EXPECT_LE(length, limit);
            EXPECT_NEAR(times, draws / (limit - 4), draws / 50) << limit << ": " << length;
        }
    }
}

// The edges of the draw: halves go to the even length, and 4 becomes the limit.
TEST(WordTurn, LengthDrawRoundsHalvesToEven) {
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

TEST(WordTurn, RowIsCentred) {
    EXPECT_EQ(RowLeft(720, 8), 0);
    EXPECT_EQ(RowLeft(1000, 5), 275);
    EXPECT_EQ(RowLeft(631, 6), 45); // 45.5 toward zero
    EXPECT_EQ(RowLeft(440, 5), -5); // a row wider than the window still starts centred
    EXPECT_EQ(RowLeft(439, 5), -5); // -5.5 toward zero
}

TEST(WordTurn, KeysAndJudgement) {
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
    for (const Case& c : cases)
        EXPECT_EQ(CellCue(c.verdict, c.cell, c.last), c.cue) << c.cell << " " << c.last;
}

} // namespace
} // namespace quirlano
