// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the tests that link the dictionary's library.

#include "quirlano/dictionary/dictionary.h"

#include <initializer_list>
#include <utility>

namespace fakes {

// Word lists with these words for these lengths, and none for the others.
inline quirlano::WordLists Lists(std::initializer_list<std::pair<int, QStringList>> entries) {
    quirlano::WordLists lists;
    for (const auto& [length, words] : entries)
        quirlano::ListOf(lists, length) = words;
    return lists;
}

} // namespace fakes
