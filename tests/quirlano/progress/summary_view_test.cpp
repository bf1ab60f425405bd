// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_fixture.h"

#include "fakes/print_qstring.h"

#include "quirlano/progress/summary_view.h"

#include <gtest/gtest.h>

namespace quirlano::progress {
// Lets gtest print a LetterBar when a check fails. kStates is indexed by the state's integer
// value, so its order must follow BarState's.
void PrintTo(const LetterBar& bar, std::ostream* os) {
    static const char* const kStates[] = {"known", "practising", "not seen"};
    *os << "{" << char(bar.letter) << " " << bar.percent << "% " << kStates[int(bar.state)] << "}";
}
} // namespace quirlano::progress

namespace {

using namespace quirlano::progress;

// The "now" used for the view built from SmallPlay.
const LocalSeconds kNow = CivilSeconds(2026, 12, 13, 18);
const QString kAnna = QStringLiteral("Anna");

// Each case sets only the lists, the finished words and whether any record exists. Together these
// choose between no records ever, none in the period, words only, and the known and to-practise
// sentences.
TEST(SummaryViewTest, TheSentencesForTheParents) {
    const struct {
        const char* what;
        QString known, toPractise;
        int wordsFinished;
        bool anyRecord;
        QStringList expected;
    } cases[] = {
        {"nothing recorded",
         "",
         "",
         0,
         false,
         {"Non c'è ancora niente da mostrare: quando Anna avrà giocato, qui si vedrà come va "
          "con le lettere."}},
        {"nothing in the period",
         "",
         "",
         0,
         true,
         {"In questo periodo Anna non ha giocato: scegli un periodo più lungo."}},
        {"words only", "", "", 2, true, {"In questo periodo Anna ha giocato solo con le parole."}},
        {"known and to practise",
         "ABC",
         "DF",
         0,
         true,
         {"Anna conosce: A, B, C.", "Da esercitare: D, F."}},
        {"none known yet",
         "",
         "D",
         0,
         true,
         {"Anna non conosce ancora bene nessuna lettera.", "Da esercitare: D."}},
        {"nothing to practise",
         "Z",
         "",
         0,
         true,
         {"Anna conosce: Z.", "Nessuna lettera da esercitare."}},
    };
    for (const auto& c : cases) {
        Summary s;
        s.known = c.known;
        s.toPractise = c.toPractise;
        s.wordsFinished = c.wordsFinished;
        EXPECT_EQ(SummarySentences(s, kAnna, c.anyRecord), c.expected) << c.what;
    }
}

// Milliseconds are rounded to tenths of a second, half up, with a decimal comma: 49 gives 0,0, 50
// gives 0,1 and 1850 gives 1,9. A negative value reads 0,0 and no median gives empty text.
TEST(SummaryViewTest, TheMedianInTenthsWithADecimalComma) {
    const struct {
        std::optional<int> ms;
        const char* text;
    } cases[] = {
        {std::nullopt, ""}, {0, "0,0 s"},
        {49, "0,0 s"},      {50, "0,1 s"},
        {1849, "1,8 s"},    {1850, "1,9 s"},
        {960, "1,0 s"},     {12345, "12,3 s"},
        {-5, "0,0 s"},      {kMaxCount, "1000000,0 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MedianText(c.ms).toStdString(), c.text) << c.ms.value_or(-1);
}

TEST(SummaryViewTest, TheBarsTheTableAndTheWordsOfAFewRecords) {
    const SummaryView view =
        ViewOf(progress_test::SmallPlay(kNow), Window::Everything, kNow, kAnna);
    // From SmallPlay: A is right at all three first tries, B at one of two (B, then D), and C is
    // missed once.
    EXPECT_EQ(view.sentences, (QStringList{"Anna conosce: A.", "Da esercitare: B, C."}));
    EXPECT_EQ(view.bars[0], (LetterBar{U'A', 100, BarState::Known}));
    EXPECT_EQ(view.bars[1], (LetterBar{U'B', 50, BarState::Practising}));
    EXPECT_EQ(view.bars[2], (LetterBar{U'C', 0, BarState::Practising}));
    EXPECT_EQ(view.bars[3], (LetterBar{U'D', 0, BarState::NotSeen}));
    EXPECT_EQ(view.bars[25].letter, U'Z');

    const LetterRow& b = view.rows[1];
    EXPECT_EQ(b.letter, "B");
    EXPECT_EQ(b.shown, "2");
    EXPECT_EQ(b.firstRight, "50%");
    // B's first keys took 1200 and 800 ms; with two values the median shown is the lower, 0,8 s.
    EXPECT_EQ(b.median, "0,8 s");
    // The three most frequent only.
    EXPECT_EQ(b.confusions, "d al posto di b: 3 volte; p al posto di b: 1 volta; "
                            "q al posto di b: 1 volta");
    // An unseen letter shows a count of 0 but leaves the percentage, median and confusions empty.
    const LetterRow& d = view.rows[3];
    EXPECT_EQ(d.shown, "0");
    EXPECT_EQ(d.firstRight, "");
    EXPECT_EQ(d.median, "");
    EXPECT_EQ(d.confusions, "");
    EXPECT_EQ(view.words, (QStringList{"Parole finite: 1.",
                                       "Lettere sbagliate più spesso nelle parole: S (1 volta)."}));
}

TEST(SummaryViewTest, NoWordsPlayed) {
    // An empty summary gives the two fixed sentences for no words played.
    EXPECT_EQ(WordLines(Summary{}),
              (QStringList{"Nessuna parola finita.", "Nessuna lettera sbagliata nelle parole."}));
}

} // namespace
