// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quirlano {

// The words of the word game: the game draws them, and the dictionary manager takes them, from
// 5 to 8 letters.
inline constexpr int kShortestWord = 5, kLongestWord = 8;

} // namespace quirlano
