// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include "fakes/kill_harness.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <clocale>
#include <fstream>

namespace fs = std::filesystem;
using namespace settings;
using namespace std::string_literals;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path dir{tmp.path().toStdString()};

    // Writes in binary mode, so the CR LF pairs and NUL bytes reach the file unchanged. The
    // default name keeps its mixed case.
    void Store(const std::string& bytes, const char* name = "vOCIMBOX.INI") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Stored(const char* name = "vOCIMBOX.INI") {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace

// Traced: in "Foo=7 VelocitaSuono=200" the only key is VelocitaSuono, but its value starts after
// the first "=", so it reads 7, which is too small and becomes 130. In "EdiRomagna=0
// PatchSpeaker=-1" PatchSpeaker comes first in search order and takes 0, so Romagna keeps its
// default. A speed that is empty, not a number, or too small becomes 130. One above 290, or
// infinite, becomes 290. Halves round to even, a comma ends the number, and a repeated key keeps
// its last value.
TEST_F(SettingsTest, BothProgramsReadTheFileByItsRules) {
    struct Case {
        std::string file;
        // vocimbox: patch, speed, Romagna E
        bool vPatch;
        int vSpeed;
        bool vRomagna;
        // quirlano: patch value, speed, Romagna value, English letters, adult names
        int qPatch;
        int qSpeed;
        int qRomagna;
        bool qEnglish;
        bool qAdult;
    } cases[] = {
        {"PatchSpeaker= 0 \r\nVelocitaSuono= 200 \r\nEdiRomagna=-1 \r\n", false, 200, true, 0, 200,
         -1, false, false},
        {"xVelocitaSuono= 200\r\n", false, 200, true, 0, 200, -1, false, false},
        {"VelocitaSuono=   175 km\r\n", false, 175, true, 0, 175, -1, false, false},
        {"VelocitaSuono=\r\n", false, 130, true, 0, 130, -1, false, false},
        {"VelocitaSuono=abc\r\n", false, 130, true, 0, 130, -1, false, false},
        {"VelocitaSuono= 999\r\n", false, 290, true, 0, 290, -1, false, false},
        {"VelocitaSuono=-5\r\n", false, 130, true, 0, 130, -1, false, false},
        {"VelocitaSuono= 150.5\r\n", false, 150, true, 0, 150, -1, false, false}, // half to even
        {"VelocitaSuono= 151.5\r\n", false, 152, true, 0, 152, -1, false, false},
        {"VelocitaSuono= 151,5\r\n", false, 151, true, 0, 151, -1, false, false},
        {"VelocitaSuono= 1e9999\r\n", false, 290, true, 0, 290, -1, false, false},
        {"VelocitaSuono= 160\r\nVelocitaSuono= 170\r\n", false, 170, true, 0, 170, -1, false,
         false},
        {"EdiRomagna= 1 \r\n", false, 150, true, 0, 150, 1, false, false},
        {"EdiRomagna= 0 \r\nPatchSpeaker=-1\r\n", true, 150, false, -1, 150, 0, false, false},
        {"LettereInglesi=-1\r\nLettereESSE= 1\r\n", false, 150, true, 0, 150, -1, true, true},
        // A line is applied to its first key in search order, its value after the first "=".
        {"EdiRomagna=0 PatchSpeaker=-1\r\n", false, 150, true, 0, 150, -1, false, false},
        {"Foo=7 VelocitaSuono=200\r\n", false, 130, true, 0, 130, -1, false, false},
        // Keys are case-sensitive; lines may end with CR LF, LF or CR alone.
        {"velocitasuono= 200\r\n", false, 150, true, 0, 150, -1, false, false},
        {"PatchSpeaker=-1\nVelocitaSuono= 210\rEdiRomagna= 0", true, 210, false, -1, 210, 0, false,
         false},
        {"", false, 150, true, 0, 150, -1, false, false},
        {"\0\xFF\x01garbage\r\n\r\n==\r\n"s, false, 150, true, 0, 150, -1, false, false},
    };
    // Every case starts both structures from default construction, so keys missing from the file
    // show the defaults: speed 150, patch 0, Romagna -1, and the letter flags off. Quirlano keeps
    // the raw -1, 0 or 1 where vocimbox keeps a bool.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Store(c.file);
        VocimboxSettings v;
        EXPECT_EQ(ReadSettings(dir, v), ReadResult::Read);
        EXPECT_EQ(v.patchSpeaker, c.vPatch);
        EXPECT_EQ(v.speed, c.vSpeed);
        EXPECT_EQ(v.romagnaE, c.vRomagna);
        QuirlanoSettings q;
        EXPECT_EQ(ReadSettings(dir, q), ReadResult::Read);
        EXPECT_EQ(q.patchSpeaker, c.qPatch);
        EXPECT_EQ(q.speed, c.qSpeed);
        EXPECT_EQ(q.romagnaE, c.qRomagna);
        EXPECT_EQ(q.englishLetters, c.qEnglish);
        EXPECT_EQ(q.adultNames, c.qAdult);
    }
}

TEST_F(SettingsTest, KeysMissingFromTheFileKeepTheirValues) {
    Store("VelocitaSuono= 200 \r\n");
    // Starts from values unlike the defaults, in the field order patch, speed, Romagna, so
    // untouched fields show that they were left alone.
    VocimboxSettings v{true, 250, false};
    ReadSettings(dir, v);
    EXPECT_TRUE(v.patchSpeaker);
    EXPECT_EQ(v.speed, 200);
    EXPECT_FALSE(v.romagnaE);

    QuirlanoSettings q{-1, 250, 0, true, true};
    ReadSettings(dir, q);
    EXPECT_EQ(q.patchSpeaker, -1);
    EXPECT_EQ(q.romagnaE, 0);
    EXPECT_TRUE(q.englishLetters);
    EXPECT_TRUE(q.adultNames);
}

// A missing file leaves vocimbox's values as they were, but sets every quirlano field back to its
// default.
TEST_F(SettingsTest, MissingFileLeavesVocimboxAloneAndResetsQuirlano) {
    VocimboxSettings v{true, 250, false};
    EXPECT_EQ(ReadSettings(dir, v), ReadResult::Missing);
    EXPECT_TRUE(v.patchSpeaker);
    EXPECT_EQ(v.speed, 250);
    EXPECT_FALSE(v.romagnaE);

    QuirlanoSettings q{-1, 250, 0, true, true};
    EXPECT_EQ(ReadSettings(dir, q), ReadResult::Missing);
    EXPECT_FALSE(q.patchOn());
    EXPECT_EQ(q.speed, 150);
    EXPECT_TRUE(q.romagnaOn());
    EXPECT_FALSE(q.englishLetters);
    EXPECT_FALSE(q.adultNames);
}

// Found under its lowercase name, the file is also written back under that name, not beside it as
// a second file.
TEST_F(SettingsTest, FileIsFoundWhateverTheCaseOfItsName) {
    Store("VelocitaSuono= 222 \r\n", "vocimbox.ini");
    VocimboxSettings v;
    ReadSettings(dir, v);
    EXPECT_EQ(v.speed, 222);
    ASSERT_TRUE(WriteSettings(dir, v));
    EXPECT_EQ(Stored("vocimbox.ini"), FormatSettings(v));
    EXPECT_FALSE(fs::exists(dir / "vOCIMBOX.INI"));
}

// The folder reads as a missing file. Writing fails with a message and leaves the folder in place.
TEST_F(SettingsTest, AFolderInPlaceOfTheFileIsUnreadable) {
    fs::create_directory(dir / "vOCIMBOX.INI");
    VocimboxSettings v{true, 250, false};
    EXPECT_EQ(ReadSettings(dir, v), ReadResult::Missing);
    QuirlanoSettings q{-1, 250, 0, true, true};
    ReadSettings(dir, q);
    EXPECT_EQ(q.speed, 150);
    std::string error;
    EXPECT_FALSE(WriteSettings(dir, v, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "vOCIMBOX.INI"));
}

TEST_F(SettingsTest, HugeFileReadsWithoutTroubleUpToItsFirstMegabyte) {
    std::string bytes = "VelocitaSuono= 180\r\n";
    // The 3 MiB of filler, 3145728 bytes, pushes the second key past the first megabyte. Since a
    // repeated key keeps its last value, reading that far would give 250.
    bytes += std::string(3u << 20, 'z');
    bytes += "\r\nVelocitaSuono= 250\r\n"; // past what is read
    Store(bytes);
    VocimboxSettings v;
    EXPECT_EQ(ReadSettings(dir, v), ReadResult::Read);
    EXPECT_EQ(v.speed, 180);
}

// Each line is the key, "=", then the number with a space where a minus would go, a trailing space
// and CR LF. True is written as -1 and false as 0.
TEST_F(SettingsTest, WritesThreeLinesByteForByte) {
    struct Case {
        VocimboxSettings s;
        const char* bytes;
    } cases[] = {
        {{false, 150, true}, "PatchSpeaker= 0 \r\nVelocitaSuono= 150 \r\nEdiRomagna=-1 \r\n"},
        {{true, 290, false}, "PatchSpeaker=-1 \r\nVelocitaSuono= 290 \r\nEdiRomagna= 0 \r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteSettings(dir, c.s));
        EXPECT_EQ(Stored(), c.bytes);
        // Starts from the opposite of every field, so the read-back must set each one.
        VocimboxSettings back{!c.s.patchSpeaker, 200, !c.s.romagnaE};
        ReadSettings(dir, back);
        EXPECT_EQ(back.patchSpeaker, c.s.patchSpeaker);
        EXPECT_EQ(back.speed, c.s.speed);
        EXPECT_EQ(back.romagnaE, c.s.romagnaE);
    }
}

// The letter-game keys survive in the QuirlanoSettings object because missing keys keep their
// values; only the speed is read anew from the rewritten file.
TEST_F(SettingsTest, RewriteDropsTheLetterGameKeysWhichQuirlanoThenKeeps) {
    Store("LettereInglesi=-1\r\nLettereESSE=-1\r\nVelocitaSuono= 140\r\n");
    QuirlanoSettings q;
    ReadSettings(dir, q);
    ASSERT_TRUE(q.englishLetters && q.adultNames);
    ASSERT_TRUE(WriteSettings(dir, VocimboxSettings{false, 160, true}));
    EXPECT_EQ(Stored().find("Lettere"), std::string::npos);
    ReadSettings(dir, q);
    EXPECT_TRUE(q.englishLetters);
    EXPECT_TRUE(q.adultNames);
    EXPECT_EQ(q.speed, 160);
}

TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
    Store("VelocitaSuono= 140 \r\n");
    std::string error;
    {
        // Only the flush step of the file replacement fails, and only while this scope lasts. The
        // old bytes must still be there afterwards.
        fakes::ReplaceFault diskFull(
            [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Flush; });
        EXPECT_FALSE(WriteSettings(dir, VocimboxSettings{}, &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Stored(), "VelocitaSuono= 140 \r\n");
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{" 150 ", 150}, {"-1", -1},    {"+7x", 7},  {"  12.5kg", 12.5},
                 {".5", 0.5},    {"1e3", 1000}, {"1e", 1},   {"abc", 0},
                 {"", 0},        {"-", 0},      {"\t42", 42}};
    // Leading blanks and tabs are skipped. Then a sign, digits, a point and an exponent are taken
    // as far as they form a number: "1e" stops before the e. Text with no number, or a lone sign,
    // gives 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// An Italian desktop reads numbers with a decimal comma; the file's numbers have a point.
TEST_F(SettingsTest, ReadingDoesNotDependOnTheLocale) {
    // Copied into a string, since the buffer setlocale returns may be overwritten by the next
    // call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(std::setlocale(LC_ALL, "it_IT.UTF-8")) << "the it_IT.UTF-8 locale is missing";
    Store("VelocitaSuono= 151.5\r\nEdiRomagna= -1.0\r\n");
    QuirlanoSettings q;
    ReadSettings(dir, q);
    // Taken while the Italian locale is still set, like the file read above.
    const double half = LeadingNumber("0.5");
    std::setlocale(LC_ALL, before.c_str());
    // 151.5 rounds half to even to 152; a parse that stopped at the point, as a comma-decimal one
    // would, would give 151.
    EXPECT_EQ(q.speed, 152);
    EXPECT_EQ(q.romagnaE, -1);
    EXPECT_DOUBLE_EQ(half, 0.5);
}

// A write killed at any moment leaves the old file or the new one, whole; the next start reads
// it.
TEST_F(SettingsTest, AWriteKilledAnywhereLeavesAWholeFile) {
    // The two settings differ in every field, so no mix of their bytes matches either one.
    const VocimboxSettings slow{false, 150, true}, fast{true, 290, false};
    const std::string a = FormatSettings(slow), b = FormatSettings(fast);
    ASSERT_TRUE(WriteSettings(dir, slow));
    const int landed = fakes::KillWhileWriting(
        200, 3000, [&](int n) { WriteSettings(dir, n % 2 ? fast : slow); },
        [&](int) {
            const std::string now = Stored();
            // Between kills the file must be exactly one of the two formatted files, never a blend
            // or a truncation, and must read back as one of the two settings.
            EXPECT_TRUE(now == a || now == b) << now;
            VocimboxSettings read;
            EXPECT_EQ(ReadSettings(dir, read), ReadResult::Read);
            EXPECT_TRUE(read == slow || read == fast);
        });
    EXPECT_GT(landed, 100);
    // At most the temporary files of writers killed mid-write, which the next write removes.
    ASSERT_TRUE(WriteSettings(dir, slow));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// vocimbox rewrites the settings while quirlano reads them before every spoken text: every read
// sees one whole file or the other.
TEST_F(SettingsTest, ReadsWhileAnotherProcessWritesSeeWholeFiles) {
    const VocimboxSettings slow{false, 150, true}, fast{true, 290, false};
    ASSERT_TRUE(WriteSettings(dir, slow));
    const pid_t writer = ::fork();
    // The child writes 500 times, alternating, and leaves through _exit, so it never returns into
    // the test framework or runs exit handlers.
    if (writer == 0) {
        for (int n = 0; n < 500; ++n)
            WriteSettings(dir, n % 2 ? fast : slow);
        ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    int reads = 0, torn = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so the parent keeps
    // reading for as long as the writes go on.
    while (::waitpid(writer, nullptr, WNOHANG) == 0) {
        VocimboxSettings read;
        QuirlanoSettings game;
        // A read counts as torn when either program's read fails or gives values from neither
        // file; the quirlano check looks at the speed alone.
        const bool whole =
            ReadSettings(dir, read) == ReadResult::Read && (read == slow || read == fast) &&
            ReadSettings(dir, game) == ReadResult::Read && (game.speed == 150 || game.speed == 290);
        torn += whole ? 0 : 1;
        ++reads;
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 100);
}
