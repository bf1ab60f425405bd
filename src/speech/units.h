// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace speech {

// Turns a text into the names of its sound units (UTF-8: "ci", "a", "spazio", ","), one at a
// time, so that a speaker who stops early leaves the rest of the text unconverted.
class TextToUnits {
public:
    // `romagnaE` is asked at each plain "e" that is reached, so a change while the text is
    // spoken affects only the "e"s still to come.
    TextToUnits(const QString& text, std::function<bool()> romagnaE);

    // The next unit, or nothing at the end of the text.
    std::optional<std::string> next();

private:
    std::u32string text_;
    std::size_t pos_ = 0;
    std::function<bool()> romagnaE_;
};

// The whole unit sequence at once, with a fixed Romagna E option.
std::vector<std::string> AllUnits(const QString& text, bool romagnaE);

} // namespace speech
