// SPDX-License-Identifier: GPL-3.0-or-later
#include "word_turn.h"

#include "quirlano/letters/letter_turn.h"

#include <algorithm>
#include <cmath>

namespace quirlano {

int CellLimit(int clientWidth) {
    return std::clamp(clientWidth / kCellPitch, kShortestWord, kWordCells);
}

int DrawWordLength(int limit, double r) {
    limit = std::clamp(limit, kShortestWord, kWordCells);
    // nearbyint rounds halves to the even number in the default rounding mode.
    const int n = int(std::nearbyint(4 + r * (limit - 4)));
    return n <= 4 ? limit : std::min(n, limit);
}

int RowLeft(int clientWidth, int cells) {
    return (clientWidth - kCellPitch * cells) / 2; // C++ division rounds toward zero
}

QChar CellKey(QChar typed) {
    const char16_t c = typed.unicode();
    return c >= u'a' && c <= u'z' ? QChar(char16_t(c - 32)) : typed;
}

CellVerdict JudgeCell(const QString& shownLetter, const QString& typed) {
    if (typed.size() != 1)
        return CellVerdict::None;
    return UpperCaseTyped(typed) == shownLetter ? CellVerdict::Right : CellVerdict::Wrong;
}

Cue CellCue(CellVerdict verdict, int cell, bool lastCell) {
    switch (verdict) {
    case CellVerdict::None:
        break;
    case CellVerdict::Right:
        return lastCell ? Cue::NewGroup() : Cue::Follows();
    case CellVerdict::Wrong:
        return Cue::Reproach(QString::number(cell));
    }
    return Cue::Follows();
}

QString WordForCells(const QString& word) {
    return UpperCaseTyped(word);
}

} // namespace quirlano
