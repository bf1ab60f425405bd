// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/file_bytes.h"
#include "fakes/print_qstring.h"
#include "fakes/replace_fault.h"
#include "quirlano/progress/children.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;

namespace {

using namespace quirlano::progress;

TEST(ChildNameTest, LettersBlanksAndApostrophesOfAnyAlphabet) {
    // kept is the name as stored, or nullptr when it is refused.
    const struct {
        const char* typed;
        const char* kept; // nullptr: not a name
    } cases[] = {
        {"Anna", "Anna"},
        {"  Anna   Maria  ", "Anna Maria"},
        {"D'Angelo", "D'Angelo"},
        {"Nicolò", "Nicolò"},
        {"Nicolo\xCC\x80", "Nicolò"}, // the accent typed apart is the same name
        {"Ζωή", "Ζωή"},
        {"Алёна", "Алёна"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"'Anna", nullptr},
        {"../Anna", nullptr},
        {"Anna/..", nullptr},
        {"Anna2", nullptr},
        {"Anna;Bea", nullptr},
        {"Anna\nBea", "Anna Bea"},
    };
    for (const auto& c : cases) {
        const auto kept = ValidChildName(QString::fromUtf8(c.typed));
        if (c.kept) {
            // ASSERT, because the comparison below reads the value.
            ASSERT_TRUE(kept) << c.typed;
            EXPECT_EQ(*kept, QString::fromUtf8(c.kept));
        } else {
            EXPECT_FALSE(kept) << c.typed;
        }
    }
}

TEST(ChildNameTest, DistinctNamesGetDistinctFilesThatNameThemBack) {
    // Every name must give a file name not produced before.
    std::set<std::string> files;
    // Names that differ only in case, accent, script or apostrophe must still get distinct files.
    for (const char* name : {"anna", "Anna", "ANNA", "Anna Maria", "Anna'Maria", "Annà", "Ánna",
                             "Анна", "D’Angelo", "D'Angelo"}) {
        const QString n = QString::fromUtf8(name);
        const std::string file = ChildFileName(n);
        EXPECT_TRUE(files.insert(file).second) << name;
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_LT(file.size(), 255u);
        // Reading the file name back gives exactly the name again.
        EXPECT_EQ(ChildNameOfFile(file), n) << file;
    }
    // A capital is written as ^ before its small letter and a blank as _, followed by .csv.
    EXPECT_EQ(ChildFileName("Anna Maria"), "^anna_^maria.csv");
    // A letter outside plain ASCII is written as % and the six hex digits of its code point, f2
    // for ò.
    EXPECT_EQ(ChildFileName(QString::fromUtf8("Nicolò")), "^nicol%0000f2.csv");
    // Each of the 30 characters takes 7 bytes and ".csv" takes 4, 214 bytes in all, under the 255
    // checked above.
    EXPECT_EQ(ChildFileName(QString(30, QChar(0x4E2D))).size(), 30u * 7 + 4);
}

TEST(ChildNameTest, OnlyTheSpellingItGivesIsAChildsFile) {
    // The encoder never writes these spellings: capitals, a caret before a capital, malformed or
    // needless escapes, blanks, a caret with no letter, or a leading underscore. So none of them
    // names a child.
    for (const char* file : {"anna.txt", ".csv", "Anna.csv", "^Anna.csv", "%00004a.csv",
                             "%0000e.csv", "%00002f.csv", "ann a.csv", "^.csv", "_anna.csv"})
        EXPECT_FALSE(ChildNameOfFile(file)) << file;
}

class ChildrenFolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path folder{tmp.path().toStdString()};
};

TEST_F(ChildrenFolderTest, TheChildrenAreThoseWithARecordFile) {
    EXPECT_TRUE(ListChildren(folder).isEmpty());
    // Record files go into the progressi folder, as the other entries made there below show.
    for (const char* name : {"bea", "Anna", "Zoe", "anna"})
        fakes::WriteBytes(ChildRecordFile(folder, QString::fromUtf8(name)), "x");
    fakes::WriteBytes(folder / "progressi" / "note.txt", "x");
    fakes::WriteBytes(folder / "progressi" / ".^anna.csv.lock", "");
    fs::create_directories(folder / "progressi" / "^carlo.csv");
    // Only regular files whose names decode count; the note, the lock file and the folder are
    // skipped. Names are sorted ignoring case, with the capital first when two names tie.
    EXPECT_EQ(ListChildren(folder), (QStringList{"Anna", "anna", "bea", "Zoe"}));
}

TEST_F(ChildrenFolderTest, TheChosenChildIsRememberedAndAnythingElseGivesTheDefault) {
    EXPECT_EQ(ReadChosenChild(folder), kDefaultChild);
    // The name is trimmed before it is stored.
    ASSERT_TRUE(WriteChosenChild(folder, QString::fromUtf8("  Nicolò ")));
    EXPECT_EQ(fakes::ReadBytes(folder / kChosenChildFile), "Nicolò\n");
    EXPECT_EQ(ReadChosenChild(folder), QString::fromUtf8("Nicolò"));
    // A name that is not valid is refused and the stored one stays.
    EXPECT_FALSE(WriteChosenChild(folder, "../x"));
    EXPECT_EQ(ReadChosenChild(folder), QString::fromUtf8("Nicolò"));
    for (const std::string& bytes :
         {std::string(""), std::string("\xEF\xBB\xBFLuca\r\n"), std::string("Nicol\xF2\n"),
          std::string(5000, 'a'), std::string("Anna\0Bea", 8), std::string("12345\n")}) {
        fakes::WriteBytes(folder / kChosenChildFile, bytes);
        EXPECT_EQ(ReadChosenChild(folder),
                  bytes.find("Luca") != std::string::npos ? "Luca" : kDefaultChild)
            << bytes;
    }
    ASSERT_TRUE(WriteChosenChild(folder, "Luca"));
    {
        // The write fails while this object lives, and the name stored before stays.
        fakes::ReplaceFault full(
            [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Write; });
        EXPECT_FALSE(WriteChosenChild(folder, "Anna"));
    }
    EXPECT_EQ(ReadChosenChild(folder), "Luca");
    fs::remove(folder / kChosenChildFile);
    // A folder where the file should be gives the default too.
    fs::create_directories(folder / kChosenChildFile);
    EXPECT_EQ(ReadChosenChild(folder), kDefaultChild);
}

} // namespace
