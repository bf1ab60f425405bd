// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/letters/cue.h"
#include "quirlano/letters/letter_table.h"

#include <QString>

#include <array>

namespace platform {
class Random;
}

namespace quirlano {

inline const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// J, K, W, X and Y: drawn only when the English-letters option is on.
bool IsEnglishLetter(QChar capital);

// What the reproach (wrong key) and praise (right key) phrase n says; the trailing blanks
// lengthen the pause after it.
inline const std::array<QString, 6> kReproaches = {
    QStringLiteral("Sbagliato "),        QStringLiteral("Non va bene "),
    QStringLiteral("No, No   No "),      QStringLiteral("Prova ancora "),
    QStringLiteral("Dai, su riprova  "), QStringLiteral("ce la puoi fare "),
};
inline const std::array<QString, 6> kPraises = {
    QStringLiteral("Molto bene   "),        QStringLiteral("Sei proprio in gamba  "),
    QStringLiteral("Dai, vai così  "),      QStringLiteral("Giusto   "),
    QStringLiteral("Benissimo, perfetto "), QStringLiteral("Stai andando bene   "),
};

// What a drawn letter shows and says.
struct DrawnLetter {
    QChar capital;
    QChar small;
    QString picture; // the picture file, relative to the program folder
    QString figura;  // the object's name, under the picture
    QString speech;  // the text to speak
};

// The text spoken for a letter: its name, ", come,   " and the object; for the silent H the
// object (by default "letteramuta") and ",    acca".
QString LetterSpeech(const LetterTable& table, QChar capital, bool adultNames);

// The upper-case form of what the child typed, one character at a time, so that no character
// turns into two ("ß" stays as it is) and the box never holds more than was typed.
QString UpperCaseTyped(const QString& typed);

// The letter turn without its window: the letters of the cycle, the letter asked for, and the
// judgement of each key.
class LetterTurn {
public:
    enum class Verdict { NotJudged, Wrong, Right };
    struct Judgement {
        Verdict verdict = Verdict::NotJudged;
        QString phrase; // the reproach or praise to speak
        // A praise opens the group that names the next letter; a reproach is about the letter
        // asked for.
        Cue cue;
    };

    // Reseeds, refills the pool when no letter may be drawn from it, then draws a letter still
    // in the pool until one is accepted, and takes it out of the pool.
    DrawnLetter DrawLetter(platform::Random& random, bool englishLetters, const LetterTable& table,
                           bool adultNames);

    // The judgement of the answer box's text, already upper-cased: only a text of exactly one
    // character is judged, against the letter asked for (none before the first draw).
    Judgement JudgeKey(const QString& typed, platform::Random& random) const;

    // Empty until the first draw.
    const QString& currentLetter() const { return current_; }
    // One position per letter A to Z: the letter while it has not been drawn in this cycle, a
    // blank once it has.
    const QString& pool() const { return pool_; }
    void setPool(const QString& pool) { pool_ = pool; }
    void resetPool() { pool_ = kAlphabet; }

private:
    bool Drawable(int k, bool englishLetters) const;
    bool CanDraw(bool englishLetters) const;

    QString current_;
    QString pool_ = kAlphabet;
};

} // namespace quirlano
