// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The word game without its window: how many letter cells fit, which word length is drawn,
// where the row stands, and the judgement of each typed letter.

#include "quirlano/dictionary/dictionary.h"
#include "quirlano/letters/cue.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/words/word_lengths.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace platform {
class Random;
}

namespace quirlano {

inline constexpr int kWordCells = 8;  // letter cells of the word window
inline constexpr int kCellPitch = 90; // pixels from one cell to the next

// The cells that fit a client area `clientWidth` pixels wide, at most 8. Below 5, which only a
// minimised window gives, it is 5: a word drawn then is laid out again when the window returns.
int CellLimit(int clientWidth);

// The word length for a random r in [0, 1): every length from 5 to `limit` equally likely
// (4 + r * (limit - 4), halves to the even length, 4 taken as the limit).
int DrawWordLength(int limit, double r);

// The left edge of a centred row of `cells` cells.
int RowLeft(int clientWidth, int cells);

// What a typing box takes for a typed character: a to z as capitals, anything else as it is.
QChar CellKey(QChar typed);

enum class CellVerdict {
    None,  // not one character: an emptied box, or more than one character
    Right, // the cell's letter
    Wrong,
};

// A typing box's text against the letter its cell shows.
CellVerdict JudgeCell(const QString& shownLetter, const QString& typed);

// Where the first text of a judged cell stands. The name of a right cell follows what is being
// said, but the last one opens the group whose "Bene" and new word follow it; a wrong one is a
// reproach about its cell.
Cue CellCue(CellVerdict verdict, int cell, bool lastCell);

// The word as the cells show it: capitals, one cell per character.
QString WordForCells(const QString& word);

// What the game says after the name of the last cell, before the next word, and for a wrong
// letter.
inline const QString kWordDone = QStringLiteral("Bene");
inline const QString kWrongCell = QStringLiteral("No");

// A new word for the cells.
struct DrawnWord {
    QString word;         // in capitals: the new word, or the last one again when none was read
    bool read = false;    // a new word was read
    QStringList messages; // to show before the row is built, in order
};

// The word turn without its window: the word drawn from the dictionary and the judgement of
// each typed letter.
class WordTurn {
public:
    struct Judgement {
        CellVerdict verdict = CellVerdict::None;
        QString say;           // the letter's name, or kWrongCell
        Cue cue;               // where `say` stands among what is being said
        bool lastCell = false; // right: kWordDone and a new word follow
    };

    // Starts from the word the game showed last (kept between two openings of the window).
    explicit WordTurn(QString word = {}) : word_(std::move(word)) {}

    // Reseeds and draws a length for a client area `clientWidth` design pixels wide, then a word
    // of it from folder's dictionary; a length without words gives way to every other one from
    // the shortest up, unless there is no dictionary at all, which is said once.
    DrawnWord DrawWord(const std::filesystem::path& folder, SectionTable& sections,
                       platform::Random& random, int clientWidth);

    // The text of the typing box of `cell` against the letter the cell shows.
    Judgement JudgeCell(int cell, const QString& shownLetter, const QString& typed,
                        const LetterTable& letters, bool adultNames) const;

    // Empty until the first word.
    const QString& currentWord() const { return word_; }

private:
    QString word_;
};

} // namespace quirlano
