// SPDX-License-Identifier: GPL-3.0-or-later
#include "units.h"

#include "platform/utf8.h"
#include <QList>

namespace speech {

namespace {

// A c or g before one of these letters takes the soft unit "ci" or "gi".
bool IsFrontVowel(char32_t c) {
    return c == U'e' || c == U'i' || c == U'è' || c == U'é' || c == U'ì';
}

} // namespace

TextToUnits::TextToUnits(const QString& text, std::function<bool()> romagnaE)
    : romagnaE_(std::move(romagnaE)) {
    // Per-character lower-casing: also lowers accented capitals ("È" to "è"), and plain ASCII,
    // nearly all of any text, takes the quick path.
    const QList<uint> codes = text.toUcs4();
    // text_ gets one lower-cased code point per character, and pos_ indexes into it.
    text_.resize(std::size_t(codes.size()));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        text_[std::size_t(i)] =
            c < 0x80 ? (c >= U'A' && c <= U'Z' ? c + 32 : c) : char32_t(QChar::toLower(c));
    }
}

// Looks up to two characters ahead, reading 0 past the end. step is how many characters the unit
// uses up.
std::optional<std::string> TextToUnits::next() {
    const std::size_t n = text_.size();
    if (pos_ >= n)
        return std::nullopt;
    const char32_t ch = text_[pos_];
    const char32_t n1 = pos_ + 1 < n ? text_[pos_ + 1] : 0;
    const char32_t n2 = pos_ + 2 < n ? text_[pos_ + 2] : 0;
    std::size_t step = 1;
    const char* unit = nullptr;

    if (ch == U' ') {
        unit = "spazio";
    } else if (ch == U'k') {
        unit = "c";
    } else if (ch == U'w') {
        unit = "u";
    } else if (ch == U'j') {
        unit = "gi";
    } else if (ch == U'y') {
        unit = "i";
    } else if (ch == U'g' && n1 == U'n') {
        unit = "gn", step = 2;
    } else if (ch == U'g' && n1 == U'l' && n2 == U'i') {
        unit = "gl", step = 2;
    } else if ((ch == U'c' || ch == U'g') && n1 == U'h') {
        unit = ch == U'c' ? "c" : "g", step = 2;
    } else if ((ch == U'c' || ch == U'g') && (IsFrontVowel(n1) || (n1 == ch && IsFrontVowel(n2)))) {
        unit = ch == U'c' ? "ci" : "gi";
    } else if (ch == U's' && n1 == U'c' && (n2 == U'e' || n2 == U'i')) {
        unit = "sc", step = 2;
    } else if (ch == U'à') {
        unit = "aa";
    } else if (ch == U'è' || ch == U'é') {
        unit = "ee";
    } else if (ch == U'ì') {
        unit = "ii";
    } else if (ch == U'ò') {
        unit = "oo";
    } else if (ch == U'ù') {
        unit = "uu";
    } else if (ch == U'e' && romagnaE_ && romagnaE_()) {
        unit = "ei";
    }

    pos_ += step;
    if (unit)
        return std::string(unit);
    // Any other character becomes its own unit in UTF-8, such as "b" or ",".
    std::string own;
    platform::AppendUtf8(own, ch);
    return own;
}

std::vector<std::string> AllUnits(const QString& text, bool romagnaE) {
    std::vector<std::string> units;
    TextToUnits conversion(text, [romagnaE] { return romagnaE; });
    while (auto unit = conversion.next())
        units.push_back(std::move(*unit));
    return units;
}

} // namespace speech
