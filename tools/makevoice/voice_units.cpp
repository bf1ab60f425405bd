// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice_units.h"

namespace makevoice {

// Plosives start from silence so that nothing precedes their burst, and end 8-12 ms after the
// vowel starts: enough transition to tell p from t from c, no vowel of their own. The voiced
// ones keep only the last few milliseconds of their voice bar. Fricatives and affricates start
// on their noise and stop as the vowel starts. Sonorants keep their murmur and a short
// transition. Vowel endings are faded over 30 ms so that a vowel dies away instead of stopping.
// clang-format off
const std::vector<Unit> kUnits = {
    {"a", {{"#", 60}, {"a", 135}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"e", {{"#", 60}, {"e", 135}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"i", {{"#", 60}, {"i", 135}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"o", {{"#", 60}, {"o", 135}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"u", {{"#", 60}, {"u", 135}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"aa", {{"#", 60}, {"a1", 200}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"ee", {{"#", 60}, {"E1", 200}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"ii", {{"#", 60}, {"i1", 200}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"oo", {{"#", 60}, {"O1", 200}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"uu", {{"#", 60}, {"u1", 200}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"ei", {{"#", 60}, {"E1", 90}, {"i", 55}, {"#", 60}}, Kind::Vowel, 0, 0, -1, 0, 30, 0, -25},
    {"b", {{"#", 60}, {"b", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -7, 2, 15, 12, 0, -30, 0, 3},
    {"c", {{"#", 60}, {"k", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -32, 2, 2, 20},
    {"d", {{"#", 60}, {"d", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -7, 2, 17, 12, 0, -30, 0, 3},
    {"f", {{"#", 60}, {"f", 70}, {"a", 100}, {"#", 60}}, Kind::Noise, 1, 0, 2, -9},
    {"g", {{"#", 60}, {"g", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -7, 2, 15, 12, 0, -30, 0, 3},
    {"h", {{"#", 60}, {"f", 90}, {"a", 100}, {"#", 60}}, Kind::Breath, 1, 20, 1, 67},
    {"l", {{"#", 60}, {"l", 70}, {"a", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 12},
    {"m", {{"#", 60}, {"m", 70}, {"a", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 12},
    {"n", {{"#", 60}, {"n", 70}, {"a", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 12},
    {"p", {{"#", 60}, {"p", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -10, 2, 12, 20},
    {"q", {{"#", 60}, {"k", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -32, 2, 2, 20},
    {"r", {{"#", 60}, {"r", 70}, {"a", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 5},
    {"s", {{"#", 60}, {"s", 70}, {"a", 100}, {"#", 60}}, Kind::Noise, 1, 0, 2, -9},
    {"t", {{"#", 60}, {"t", 70}, {"a", 100}, {"#", 60}}, Kind::Plosive, 2, -21, 2, 2, 28},
    {"v", {{"#", 60}, {"v", 80}, {"a", 100}, {"#", 60}}, Kind::Noise, 1, 0, 2, 5},
    {"x", {{"#", 60}, {"k", 50}, {"s", 80}, {"a", 100}, {"#", 60}}, Kind::Noise, 2, -18, 3, -9},
    {"z", {{"#", 60}, {"ts", 70}, {"a", 100}, {"#", 60}}, Kind::Noise, 2, -40, 2, 2},
    {"ci", {{"#", 60}, {"tS", 70}, {"i", 100}, {"#", 60}}, Kind::Noise, 2, -44, 2, -3},
    {"gi", {{"#", 60}, {"dZ", 70}, {"i", 100}, {"#", 60}}, Kind::Noise, 2, -10, 2, -4, 5, 0, -30, 0, 5},
    {"gl", {{"#", 60}, {"L", 70}, {"i", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 12},
    {"gn", {{"#", 60}, {"J", 70}, {"a", 100}, {"#", 60}}, Kind::Sonorant, 1, 0, 2, 12},
    {"sc", {{"#", 60}, {"S", 70}, {"a", 100}, {"#", 60}}, Kind::Noise, 1, 0, 2, -5},
    // Digit names, time-compressed to fit the fixed 0.2 s a digit is given.
    {"0", {{"#", 60}, {"dz", 70}, {"E1", 90}, {"r", 40}, {"o", 90}, {"#", 60}}, Kind::Word},
    {"1", {{"#", 60}, {"u1", 90}, {"n", 60}, {"o", 90}, {"#", 60}}, Kind::Word},
    {"2", {{"#", 60}, {"d", 55}, {"u1", 90}, {"e", 90}, {"#", 60}}, Kind::Word},
    {"3", {{"#", 60}, {"t", 60}, {"r", 40}, {"e1", 130}, {"#", 60}}, Kind::Word},
    {"4", {{"#", 60}, {"k", 60}, {"w", 40}, {"a1", 90}, {"t", 90}, {"r", 40}, {"o", 80}, {"#", 60}}, Kind::Word},
    {"5", {{"#", 60}, {"tS", 70}, {"i1", 80}, {"n", 50}, {"k", 60}, {"w", 40}, {"e", 80}, {"#", 60}}, Kind::Word},
    {"6", {{"#", 60}, {"s", 80}, {"E1", 100}, {"i", 70}, {"#", 60}}, Kind::Word},
    {"7", {{"#", 60}, {"s", 80}, {"E1", 80}, {"t", 90}, {"e", 80}, {"#", 60}}, Kind::Word},
    {"8", {{"#", 60}, {"O1", 90}, {"t", 90}, {"o", 90}, {"#", 60}}, Kind::Word},
    {"9", {{"#", 60}, {"n", 60}, {"O1", 90}, {"v", 60}, {"e", 80}, {"#", 60}}, Kind::Word},
};
// clang-format on

// Accented letters sound as the long vowels.
const std::vector<Accented> kAccented = {
    {"\xc3\xa1", "aa"}, {"\xc3\xad", "ii"}, {"\xc3\xb3", "oo"}, {"\xc3\xba", "uu"}};

} // namespace makevoice
