// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/letters/letter_turn.h"

#include "fakes/scripted_random.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

using namespace quirlano;

namespace {

// The value that makes the draw pick `letter`.
double For(char letter) {
    // The half puts the value in the middle of the letter's 1/26 slice of [0, 1), away from both
    // edges: 'C' gives 2.5 / 26, about 0.096.
    return (letter - 'A' + 0.5) / 26.0;
}

// All draws go to the same turn, which keeps its pool between calls, and the set keeps each
// capital once, so the size is the number of different letters drawn.
std::set<QChar> Draw(LetterTurn& turn, int times, bool english, platform::Random& random) {
    std::set<QChar> drawn;
    for (int i = 0; i < times; ++i)
        drawn.insert(turn.DrawLetter(random, english, DefaultLetterTable(), false).capital);
    return drawn;
}

TEST(LetterTurn, ItalianCycleGivesEachOfTheTwentyOneLettersOnceThenStartsAgain) {
    platform::SystemRandom random;
    for (int round = 0; round < 20; ++round) {
        LetterTurn turn;
        // 26 letters less the five English ones leave 21, so 21 draws with the option off must
        // give 21 different letters.
        const std::set<QChar> drawn = Draw(turn, 21, false, random);
        EXPECT_EQ(drawn.size(), 21u);
        for (QChar c : drawn)
            EXPECT_FALSE(IsEnglishLetter(c)) << c.toLatin1();
        // Only J, K, W, X, Y are left: the 22nd draw refills instead of waiting for them.
        EXPECT_EQ(turn.pool().simplified().remove(' '), "JKWXY");
        const QChar next = turn.DrawLetter(random, false, DefaultLetterTable(), false).capital;
        EXPECT_FALSE(IsEnglishLetter(next));
        // A drawn letter shows as a space in the pool, so exactly one space after the 22nd draw
        // means the pool was refilled and then lost only the letter just drawn.
        EXPECT_EQ(turn.pool().count(' '), 1);
    }
}

TEST(LetterTurn, EnglishCycleGivesAllTwentySixLetters) {
    platform::SystemRandom random;
    LetterTurn turn;
    EXPECT_EQ(Draw(turn, 26, true, random).size(), 26u);
    // With the option on all 26 letters come out once, leaving 26 spaces; the next draw refills
    // and blanks one.
    EXPECT_EQ(turn.pool(), QString(26, ' '));
    turn.DrawLetter(random, true, DefaultLetterTable(), false);
    EXPECT_EQ(turn.pool().count(' '), 1);
}

TEST(LetterTurn, SwitchingTheEnglishLettersOffWithOnlyThemLeftStartsANewCycle) {
    fakes::ScriptedRandom random;
    LetterTurn turn;
    turn.setPool(QStringLiteral("         JK          W XY "));
    random.values = {For('J'), For('C')};
    const DrawnLetter d = turn.DrawLetter(random, false, DefaultLetterTable(), false);
    EXPECT_EQ(d.capital, 'C');
    // Both values were used: J was turned down as English, then C was taken from a pool that is
    // full again apart from C.
    EXPECT_EQ(turn.pool(), QStringLiteral("AB DEFGHIJKLMNOPQRSTUVWXYZ"));
}

TEST(LetterTurn, RejectsLettersAlreadyDrawnAndEnglishOnesUntilOneIsAccepted) {
    fakes::ScriptedRandom random;
    LetterTurn turn;
    random.values = {For('B')};
    EXPECT_EQ(turn.DrawLetter(random, false, DefaultLetterTable(), false).capital, 'B');
    // B is already drawn and K and W are English with the option off, so each is turned down; Z,
    // the fourth value, is the first taken.
    random.values = {For('B'), For('K'), For('W'), For('Z')};
    const DrawnLetter d = turn.DrawLetter(random, false, DefaultLetterTable(), false);
    EXPECT_EQ(d.capital, 'Z');
    EXPECT_EQ(d.small, 'z');
    EXPECT_EQ(d.figura, "Zebra");
    EXPECT_EQ(d.picture, "z.wmf");
    EXPECT_EQ(turn.currentLetter(), "Z");
    EXPECT_TRUE(random.values.empty());
    // Two reseeds for two calls to DrawLetter: the turn reseeds once per draw, not once for each
    // value it tries.
    EXPECT_EQ(random.reseeds, 2);
    // With the option on, K is taken at once.
    random.values = {For('K')};
    EXPECT_EQ(turn.DrawLetter(random, true, DefaultLetterTable(), false).capital, 'K');
}

TEST(LetterTurn, AGeneratorStuckOnARejectedLetterDoesNotHangTheGame) {
    fakes::ScriptedRandom random; // always 0: A
    LetterTurn turn;
    EXPECT_EQ(turn.DrawLetter(random, false, DefaultLetterTable(), false).capital, 'A');
    // The generator keeps giving A, which is now drawn; the draw still ends, here with B.
    EXPECT_EQ(turn.DrawLetter(random, false, DefaultLetterTable(), false).capital, 'B');
}

TEST(LetterTurn, SpokenTextNamesTheLetterAndItsObjectButHIsSilent) {
    const LetterTable& table = DefaultLetterTable();
    EXPECT_EQ(LetterSpeech(table, 'S', false), QStringLiteral("sè, come,   Semaforo"));
    // LetterRow takes the 1-based place in the alphabet: S is the 19th letter, H further down the
    // 8th; with the flag set the Nomelung text stands where "sè" was.
    EXPECT_EQ(LetterSpeech(table, 'S', true), table.Nomelung[LetterRow(19)] + ", come,   Semaforo");
    EXPECT_EQ(LetterSpeech(table, 'A', false), QStringLiteral("a, come,   Albero"));
    EXPECT_EQ(LetterSpeech(table, 'H', false), QStringLiteral("letteramuta,    acca"));
    EXPECT_EQ(LetterSpeech(table, 'H', true), QStringLiteral("letteramuta,    acca"));
    LetterTable edited = table;
    edited.Figura[LetterRow(8)] = QStringLiteral("Hotel");
    // Changing Figura for H changes what is said, so the silent-letter wording comes from the
    // table; the flag changes nothing for H.
    EXPECT_EQ(LetterSpeech(edited, 'H', false), QStringLiteral("Hotel,    acca"));
}

TEST(LetterTurn, UpperCaseKeepsOneCharacterPerCharacterTyped) {
    EXPECT_EQ(UpperCaseTyped("a"), "A");
    EXPECT_EQ(UpperCaseTyped("à"), "À");
    // ß stays as it is: its Unicode capital is the two letters SS, which would change the length.
    EXPECT_EQ(UpperCaseTyped("ß"), "ß");
    EXPECT_EQ(UpperCaseTyped("ab1"), "AB1");
}

TEST(LetterTurn, JudgesOneCharacterAgainstTheLetterAskedFor) {
    fakes::ScriptedRandom random;
    LetterTurn turn;
    // Before the first draw every key is wrong.
    random.values = {0.0};
    EXPECT_EQ(turn.JudgeKey("A", random).verdict, LetterTurn::Verdict::Wrong);

    random.values = {For('A')};
    turn.DrawLetter(random, false, DefaultLetterTable(), false);
    struct Case {
        QString typed;
        LetterTurn::Verdict verdict;
    };
    using V = LetterTurn::Verdict;
    // Only the exact capital is right: small a and accented À are wrong, while empty text or two
    // characters get no verdict.
    for (const Case& c : {Case{"A", V::Right}, Case{"B", V::Wrong}, Case{"1", V::Wrong},
                          Case{" ", V::Wrong}, Case{"À", V::Wrong}, Case{"a", V::Wrong},
                          Case{"", V::NotJudged}, Case{"AB", V::NotJudged}}) {
        const int reseeds = random.reseeds;
        EXPECT_EQ(turn.JudgeKey(c.typed, random).verdict, c.verdict) << c.typed.toStdString();
        // Reseeded only for a judgement.
        EXPECT_EQ(random.reseeds - reseeds, c.verdict == V::NotJudged ? 0 : 1);
    }
}

TEST(LetterTurn, APraiseOpensANewGroupAndAReproachIsAboutTheLetterAskedFor) {
    fakes::ScriptedRandom random;
    LetterTurn turn;
    EXPECT_EQ(turn.JudgeKey("A", random).cue, Cue::Reproach({}));
    for (char letter : {'A', 'B'}) {
        random.values = {For(letter)};
        turn.DrawLetter(random, false, DefaultLetterTable(), false);
        const QString asked(QChar::fromLatin1(letter));
        EXPECT_EQ(turn.JudgeKey(asked, random).cue, Cue::NewGroup());
        // Run for A and then B, the reproach names the letter asked now, not the first one.
        EXPECT_EQ(turn.JudgeKey("Z", random).cue, Cue::Reproach(asked));
    }
}

TEST(LetterTurn, PhraseNumberComesFromTheDraw) {
    fakes::ScriptedRandom random;
    LetterTurn turn;
    random.values = {For('A')};
    turn.DrawLetter(random, false, DefaultLetterTable(), false);
    for (int n = 0; n < 6; ++n) {
        // (n + 0.99) / 6 and n / 6 lie at the top and bottom of the n-th sixth of [0, 1), so both
        // ends of a slice pick phrase n: for n = 2, about 0.498 and 0.333.
        random.values = {(n + 0.99) / 6.0};
        EXPECT_EQ(turn.JudgeKey("A", random).phrase, kPraises[std::size_t(n)]);
        random.values = {n / 6.0};
        EXPECT_EQ(turn.JudgeKey("E", random).phrase, kReproaches[std::size_t(n)]);
    }
    random.values = {0.999999};
    EXPECT_EQ(turn.JudgeKey("A", random).phrase, QStringLiteral("Stai andando bene   "));
}

} // namespace
