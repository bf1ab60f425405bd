#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FindFileNoCase;

namespace {

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path dir{tmp.path().toStdString()};
};

} // namespace

TEST_F(FolderTest, FindsFilesWhateverTheCaseAndSeparator) {
    Write(dir / "wav" / "a.wav", "a");
    Write(dir / "Wav" / "GN.WAV", "gn");
    Write(dir / "ALESSICO.DAT", "d");
    fs::create_directories(dir / "wav" / "folder.wav");

    struct Case {
        const char* name;
        const char* found; // relative to dir; nullptr when nothing must be found
    } cases[] = {
        {"wav\\A.WAV", "wav/a.wav"},        {"WAV/a.wav", "wav/a.wav"},
        {"Wav\\gn.wav", "Wav/GN.WAV"},      {"alessico.dat", "ALESSICO.DAT"},
        {"wav\\\\a.wav", "wav/a.wav"},      {"wav\\b.wav", nullptr},
        {"wav\\folder.wav", nullptr}, // a folder is not a file
        {"wav\\..\\ALESSICO.DAT", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = FindFileNoCase(dir, c.name);
        if (!c.found) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_TRUE(fs::equivalent(*found, dir / c.found));
    }
}

TEST_F(FolderTest, ExactCaseWinsOverAnotherCase) {
    Write(dir / "A.WAV", "upper");
    Write(dir / "a.wav", "lower");
    EXPECT_EQ(Read(*FindFileNoCase(dir, "a.wav")), "lower");
    EXPECT_EQ(Read(*FindFileNoCase(dir, "A.WAV")), "upper");
}

TEST_F(FolderTest, WritingGoesToTheExistingFileOfThatName) {
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), dir / "vOCIMBOX.INI");
    Write(dir / "vocimbox.ini", "old");
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), dir / "vocimbox.ini");
}

TEST_F(FolderTest, SafeReplaceWritesExactBytesAndLeavesNoTemporaryFile) {
    const fs::path file = dir / "settings.ini";
    const std::string binary("a\r\nb\0c\xFF", 7);
    for (const std::string& bytes : {std::string("old contents"), binary, std::string()}) {
        std::string error;
        ASSERT_TRUE(platform::ReplaceFileSafely(file, bytes, &error)) << error;
        EXPECT_EQ(Read(file), bytes);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderTest, FailedReplaceKeepsWhatWasThereAndSaysWhy) {
    fs::create_directories(dir / "taken");
    Write(dir / "taken" / "inside", "keep");
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileSafely(dir / "taken", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(dir / "taken" / "inside"), "keep");

    error.clear();
    EXPECT_FALSE(platform::ReplaceFileSafely(dir / "no-such-folder" / "f.ini", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FolderTest, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path sub = dir / "ro";
    Write(sub / "f.ini", "old");
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileSafely(sub / "f.ini", "new", &error));
    fs::permissions(sub, fs::perms::owner_all);
    EXPECT_EQ(Read(sub / "f.ini"), "old");
    EXPECT_FALSE(error.empty());
}

TEST_F(FolderTest, ReadPrefixStopsAtTheLimit) {
    Write(dir / "f", "0123456789");
    bool truncated = false;
    EXPECT_EQ(platform::ReadFilePrefix(dir / "f", 4, &truncated), "0123");
    EXPECT_TRUE(truncated);
    EXPECT_EQ(platform::ReadFilePrefix(dir / "f", 10, &truncated), "0123456789");
    EXPECT_FALSE(truncated);
    EXPECT_FALSE(platform::ReadFilePrefix(dir / "missing", 4));
    EXPECT_FALSE(platform::ReadFilePrefix(dir, 4));
}
