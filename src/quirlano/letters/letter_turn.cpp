// SPDX-License-Identifier: GPL-3.0-or-later
#include "letter_turn.h"

#include "platform/random.h"

#include <algorithm>

namespace quirlano {

namespace {

// A uniform integer from 0 to `last`.
int Pick(platform::Random& random, int last) {
    // Scales a draw from uniform() by the number of choices and truncates it. With last 5, a draw
    // of 0.999 gives 5.994, so 5. The clamp keeps any draw at or above 1 on `last`.
    const int k = int(random.uniform() * (last + 1));
    return std::clamp(k, 0, last);
}

// Far more than a uniform draw ever needs for the last letter of a cycle (1 in 26).
constexpr int kMaxDraws = 10000;

} // namespace

bool IsEnglishLetter(QChar capital) {
    return QStringView(u"JKWXY").contains(capital);
}

QString LetterSpeech(const LetterTable& table, QChar capital, bool adultNames) {
    // Capitals map to their place in the alphabet, so 'A' (65) gives 1. Anything outside 1 to
    // kLetters, small letters included, gives an empty text.
    const int number = capital.unicode() - 64;
    if (number < 1 || number > kLetters)
        return {};
    if (capital == QLatin1Char('H'))
        return table.Figura[LetterRow(number)] + QStringLiteral(",    acca");
    return LetterName(table, capital, adultNames) + QStringLiteral(", come,   ") +
           table.Figura[LetterRow(number)];
}

QString UpperCaseTyped(const QString& typed) {
    QString upper = typed;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

bool LetterTurn::Drawable(int k, bool englishLetters) const {
    const QChar letter(char16_t(u'A' + k));
    // A position can be drawn only while it still holds its own letter. A blank there means the
    // letter was already drawn in this cycle.
    return pool_[k] == letter && (englishLetters || !IsEnglishLetter(letter));
}

bool LetterTurn::CanDraw(bool englishLetters) const {
    for (int k = 0; k < kLetters; ++k)
        if (Drawable(k, englishLetters))
            return true;
    return false;
}

DrawnLetter LetterTurn::DrawLetter(platform::Random& random, bool englishLetters,
                                   const LetterTable& table, bool adultNames) {
    random.reseed();
    // A new cycle starts when the pool has the wrong length, or when the only letters left are
    // English ones and the option is off. After this, at least one letter can be drawn, so both
    // loops below end.
    if (pool_.size() != kLetters || !CanDraw(englishLetters))
        resetPool();
    int k = -1;
    for (int tries = 0; k < 0 && tries < kMaxDraws; ++tries) {
        const int candidate = Pick(random, kLetters - 1);
        if (Drawable(candidate, englishLetters))
            k = candidate;
    }
    // A generator stuck on rejected numbers must not hang the game: the first letter left.
    for (int candidate = 0; k < 0; ++candidate)
        if (Drawable(candidate, englishLetters))
            k = candidate;
    // The blank keeps this letter out of later draws until the pool is refilled.
    pool_[k] = QLatin1Char(' ');
    DrawnLetter drawn;
    drawn.capital = QChar(char16_t(u'A' + k));
    drawn.small = QChar(char16_t(u'a' + k));
    // LetterRow takes the letter's number counted from 1, the same number LetterSpeech computes.
    drawn.picture = table.file[LetterRow(k + 1)];
    drawn.figura = table.Figura[LetterRow(k + 1)];
    drawn.speech = LetterSpeech(table, drawn.capital, adultNames);
    // JudgeKey compares the typed key against this.
    current_ = drawn.capital;
    return drawn;
}

LetterTurn::Judgement LetterTurn::JudgeKey(const QString& typed, platform::Random& random) const {
    if (typed.size() != 1)
        return {};
    random.reseed();
    // One number from 0 to 5 chooses the phrase from whichever of the two lists applies.
    const auto n = std::size_t(Pick(random, 5));
    // Before the first draw current_ is empty, so every single character is judged Wrong.
    if (typed != current_)
        return {Verdict::Wrong, kReproaches[n], Cue::Reproach(current_)};
    return {Verdict::Right, kPraises[n], Cue::NewGroup()};
}

} // namespace quirlano
