// SPDX-License-Identifier: GPL-3.0-or-later
#include "word_turn.h"

#include "platform/files.h"
#include "platform/random.h"
#include "quirlano/letters/letter_turn.h"
#include "quirlano/texts/dictionary_texts.h"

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

DrawnWord WordTurn::DrawWord(const std::filesystem::path& folder, SectionTable& sections,
                             platform::Random& random, int clientWidth) {
    DrawnWord drawn;
    const auto read = [&](int length) {
        auto word = ReadRandomWord(folder, sections, length, random);
        if (!word && word.error() == WordError::NoDictionary)
            drawn.messages.push_back(kNoDictionaryToRead);
        if (word)
            word_ = std::move(*word);
        return bool(word);
    };
    random.reseed();
    const int limit = CellLimit(clientWidth);
    const int length = DrawWordLength(limit, random.uniform());
    drawn.read = read(length);
    // No word of that length: another length will do, so the child can go on. A missing
    // dictionary has said so once already.
    if (!drawn.read && platform::FindFileNoCase(folder, std::string(kDictionaryFile))) {
        for (int n = kShortestWord; n <= limit && !drawn.read; ++n)
            drawn.read = n != length && read(n);
    }
    // The cells follow the word really shown: after a failed read, the earlier one again.
    word_ = WordForCells(word_);
    drawn.word = word_;
    return drawn;
}

WordTurn::Judgement WordTurn::JudgeCell(int cell, const QString& shownLetter, const QString& typed,
                                        const LetterTable& letters, bool adultNames) const {
    Judgement j;
    j.verdict = quirlano::JudgeCell(shownLetter, typed);
    j.lastCell = cell + 1 >= int(word_.size()) || cell + 1 >= kWordCells;
    j.cue = CellCue(j.verdict, cell, j.lastCell);
    switch (j.verdict) {
    case CellVerdict::None:
        break;
    case CellVerdict::Right: {
        const QChar letter = shownLetter.front();
        j.say = LetterName(letters, letter, adultNames);
        // A character that is not A to Z (from a word pasted in by hand) has no name: said as
        // it is.
        if (j.say.isEmpty())
            j.say = QString(letter);
        break;
    }
    case CellVerdict::Wrong:
        j.say = kWrongCell;
        break;
    }
    return j;
}

} // namespace quirlano
