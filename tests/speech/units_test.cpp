// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/units.h"

#include <gtest/gtest.h>

using speech::AllUnits;
using speech::TextToUnits;

namespace {

// Gathers every unit of the text with AllUnits and joins them with single spaces, so "" gives ""
// and two blanks give "spazio spazio".
std::string Joined(const QString& text, bool romagnaE) {
    std::string out;
    for (const auto& unit : AllUnits(text, romagnaE))
        out += (out.empty() ? "" : " ") + unit;
    return out;
}

} // namespace

// The cases show these rules. c and g before e or i give "ci" or "gi", and the vowel is still
// spoken. A doubled c or g before e or i softens both letters. h is silent, k becomes c, j becomes
// gi, y becomes i and w becomes u. Grave vowels and é double. "gl" is formed only before i, and
// "sc" only before a plain e or i. A plain e becomes "ei" only with romagnaE on.
TEST(TextToUnits, ConvertsTextByTheLetterRules) {
    struct Case {
        const char* text;
        bool romagnaE;
        const char* units;
    } cases[] = {
        {"Ciao, sono io che parlo.", true,
         "ci i a o , spazio s o n o spazio i o spazio c ei spazio p a r l o ."},
        {"gnomo", true, "gn o m o"},
        {"figlio", true, "f i gl i o"},
        {"globo", true, "g l o b o"},
        {"scena", false, "sc e n a"},
        {"scuola", true, "s c u o l a"},
        {"oggi", true, "o gi gi i"},
        {"poiché", false, "p o i c ee"},
        {"città", true, "ci i t t aa"},
        {"funghi", true, "f u n g i"},
        {"kiwi", true, "c i u i"},
        {"jolly", true, "gi o l l i"},
        {"acqua", true, "a c q u a"},
        {"CENA", true, "ci ei n a"},
        {"cè", true, "ci ee"},
        {"x3", true, "x 3"},
        {"", true, ""},
        {"pacc", true, "p a c c"}, // the look-ahead finds nothing at the end
        {"lag", true, "l a g"},
        {"legn", false, "l e gn"},                // the "n" is consumed even at the end
        {"gl", true, "g l"},                      // "gl" needs a following "i"
        {"sci scè", true, "sc i spazio s ci ee"}, // accented vowels do not make "sc"
        {"ÈCCO È", false, "ee c c o spazio ee"},
        {"ecce", false, "e ci ci e"},
        {"òùìà", true, "oo uu ii aa"},
        {"ghe chi", true, "g ei spazio c i"},
        {"a\r\nb", true, "a \r \n b"},
        {"  ", true, "spazio spazio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // fromUtf8 is used because the cases carry accented letters.
        EXPECT_EQ(Joined(QString::fromUtf8(c.text), c.romagnaE), c.units);
    }
}

// 😀 takes two UTF-16 code units in a QString, yet it comes out as one unit, a UTF-8 string.
TEST(TextToUnits, CharactersBeyondTheBasicPlaneAreOneUnitEach) {
    const auto units = AllUnits(QString::fromUtf8("a😀日"), true);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1], "😀");
    EXPECT_EQ(units[2], "日");
}

TEST(TextToUnits, ConvertsOnlyAsFarAsTheConsumerTakes) {
    int asked = 0;
    // The callback decides whether a plain e becomes "ei". Counting its calls shows how many e's
    // have been converted.
    TextToUnits conversion(QStringLiteral("eeeeee"), [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(conversion.next(), "ei");
    EXPECT_EQ(conversion.next(), "ei");
    // Only two of the six e's were converted, so conversion goes one unit per next().
    EXPECT_EQ(asked, 2);
}

TEST(TextToUnits, TheRomagnaOptionIsAskedAtEachPlainE) {
    bool on = false;
    // The option is asked each time a plain e is converted, not once for the whole text.
    TextToUnits conversion(QStringLiteral("sera bella"), [&] { return on; });
    std::vector<std::string> units;
    while (auto unit = conversion.next()) {
        units.push_back(*unit);
        // "sera" was converted with the option off, so its e stays e. "bella", converted after the
        // blank, gets "ei".
        if (*unit == "spazio")
            on = true; // toggled between the two words
    }
    EXPECT_EQ(units,
              (std::vector<std::string>{"s", "e", "r", "a", "spazio", "b", "ei", "l", "l", "a"}));
}
