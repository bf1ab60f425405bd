// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records made briefly, for the progress tests.

#include "quirlano/progress/records.h"

#include <string>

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

} // namespace progress_test
