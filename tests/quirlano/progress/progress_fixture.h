// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records made briefly, for the progress tests.

#include "quirlano/progress/records.h"

#include <string>
#include <vector>

namespace progress_test {

using quirlano::progress::CivilSeconds;
using quirlano::progress::LocalSeconds;
using quirlano::progress::Record;

inline Record Key(LocalSeconds when, char32_t shown, char32_t typed, bool firstTry, int ms = 900) {
    Record r;
    r.kind = Record::Kind::LetterKey;
    r.when = when;
    r.letter = shown;
    r.key = typed;
    r.right = shown == typed;
    r.firstTry = firstTry;
    r.ms = ms;
    return r;
}

inline Record Cell(LocalSeconds when, const std::string& word, int cell, char32_t letter,
                   char32_t typed) {
    Record r;
    r.kind = Record::Kind::WordCell;
    r.when = when;
    r.word = word;
    r.cell = cell;
    r.letter = letter;
    r.key = typed;
    r.right = letter == typed;
    return r;
}

// An hour before `now`. A: right at the first try three times, known. B: right at one of two,
// to practise, with four different keys typed in its place (D three times). C: shown once and
// missed. The word game: one word finished, its S once wrong.
inline std::vector<Record> SmallPlay(LocalSeconds now) {
    const LocalSeconds t = now - 3600;
    return {
        Key(t, U'A', U'A', true, 1000),      Key(t + 1, U'A', U'A', true, 2000),
        Key(t + 2, U'A', U'A', true, 3000),  Key(t + 3, U'B', U'B', true, 1200),
        Key(t + 4, U'B', U'D', true, 800),   Key(t + 5, U'B', U'D', false),
        Key(t + 6, U'B', U'P', false),       Key(t + 7, U'B', U'Q', false),
        Key(t + 8, U'B', U'D', false),       Key(t + 8, U'B', U'V', false),
        Key(t + 9, U'C', U'O', true, 4000),  Cell(t + 10, "SOLE", 1, U'S', U'Z'),
        Cell(t + 11, "SOLE", 1, U'S', U'S'), Cell(t + 12, "SOLE", 4, U'E', U'E'),
    };
}

} // namespace progress_test
