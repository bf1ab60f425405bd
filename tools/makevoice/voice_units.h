// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The units of the built-in voice and the carriers they are cut from.

#include <vector>

namespace makevoice {

// The class of a sound, which sets its loudness.
enum class Kind { Vowel, Sonorant, Plosive, Noise, Breath, Word };

struct Phone {
    const char* name; // Festival's Italian phone set; "#" is silence
    int ms;
};

// A carrier and where to cut it. The cut runs from the start of phone `from` plus fromMs to the
// start of phone `to` plus toMs; then quiet edges are trimmed (below trimDb under the unit's
// loudest 5 ms) and the ends faded.
struct Unit {
    const char* name;
    std::vector<Phone> phones;
    Kind kind;
    int from = 0, fromMs = 0;
    int to = -1, toMs = 0; // to < 0: up to the end of the carrier
    int fadeOutMs = 5;
    int pitch = 0;       // Hz at the start, 0 for the voice's even pitch; falls to the even pitch
    double trimDb = -30; // leading/trailing edge threshold relative to the loudest 5 ms
    int lengthMs = 0;    // time-compressed to this length (pitch kept) when longer
    int barMs = 0;       // voiced plosives and gi: the closure's voice bar, lowered by 10 dB
};

inline constexpr int kPitch = 215; // a bright, even pitch that suits the female voice

// Digits and accented letters get a fixed 0.2 s pause; this is the length that fits it.
inline constexpr int kWordMs = 190;

// A letter that sounds as another unit.
struct Accented {
    const char* name;
    const char* sameAs;
};

extern const std::vector<Unit> kUnits;
extern const std::vector<Accented> kAccented;

} // namespace makevoice
