// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quirlano {

// Where a text stands among what the game says. The texts of one key press form a group; a
// group that shows a new letter or word makes the older ones pointless, and a reproach repeated
// while the last one is still being said only piles up.
struct Cue {
    enum class Kind {
        Follows,  // the next text of the group under way
        NewGroup, // opens a group that shows a new letter or word
        Reproach, // a wrong key about `about`
    };
    Kind kind = Kind::Follows;
    QString about; // a reproach's letter or cell

    static Cue Follows() { return {}; }
    static Cue NewGroup() { return {Kind::NewGroup, {}}; }
    static Cue Reproach(QString about) { return {Kind::Reproach, std::move(about)}; }
    friend bool operator==(const Cue&, const Cue&) = default;
};

} // namespace quirlano
