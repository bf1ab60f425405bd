// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/file_bytes.h"
#include "platform/files.h"
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using platform::ResolveProgramFolders;
using platform::UserDirs;

using fakes::ReadBytes;
using fakes::WriteBytes;

namespace {

// Passed to ResolveProgramFolders as the check of whether a folder can be written: this one
// answers yes for every folder, ReadOnly answers no.
bool Writable(const fs::path&) {
    return true;
}

bool ReadOnly(const fs::path&) {
    return false;
}

// An installed program folder as the package lays it out, and a home for the user.
class InstalledFolderTest : public ::testing::Test {
protected:
    // Lays out the installed folder: an executable with owner permissions, the audio library, data
    // files and the installed mark. The mark is written empty, so only its presence can matter.
    void SetUp() override {
        WriteBytes(installed / "quirlano", "ELF");
        fs::permissions(installed / "quirlano", fs::perms::owner_all);
        WriteBytes(installed / "libquirlano_audio.so", "ELF");
        WriteBytes(installed / "wav" / "a.wav", "RIFF a");
        WriteBytes(installed / "a.wmf", "wmf");
        WriteBytes(installed / "quirlano.htm", "<html>");
        WriteBytes(installed / "ALESSICO.DAT", "dizionario");
        WriteBytes(installed / platform::kInstalledMark, "");
    }

    // Resolves with every folder treated as writable.
    platform::ProgramFolders Start() const {
        return ResolveProgramFolders(installed, dirs, Writable);
    }

    QTemporaryDir tmp;
    fs::path root{tmp.path().toStdString()};
    fs::path installed = root / "usr" / "lib" / "quirlano";
    // No XDG data home and a home under root, so the user folder is home/.local/share/quirlano, as
    // spelled out in user.
    UserDirs dirs{"", (root / "home").string()};
    fs::path user = root / "home" / ".local" / "share" / "quirlano";
};

} // namespace

TEST(ProgramFolderTest, APortableFolderIsUsedInPlace) {
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    const fs::path home = folder / "home";
    // A writable folder without the mark is used for both data and programs, and nothing is made
    // in home.
    const auto folders = ResolveProgramFolders(folder, {"", home.string()}, Writable);
    EXPECT_EQ(folders.data, folder);
    EXPECT_EQ(folders.programs, folder);
    EXPECT_TRUE(folders.problem.empty());
    EXPECT_FALSE(fs::exists(home));
}

TEST(ProgramFolderTest, UserFolderFollowsXdgDataHomeWhenItIsAbsolute) {
    struct Case {
        UserDirs dirs;
        fs::path expected;
    };
    // An absolute XDG data home is used. A relative one is ignored in favour of home, and with no
    // absolute home the result is empty.
    const Case cases[] = {
        {{"/dati", "/home/bimbo"}, "/dati/quirlano"},
        {{"", "/home/bimbo"}, "/home/bimbo/.local/share/quirlano"},
        {{"relativa/dati", "/home/bimbo"}, "/home/bimbo/.local/share/quirlano"},
        {{"", ""}, ""},
        {{"", "relativa"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::UserProgramFolder(c.dirs), c.expected)
            << c.dirs.xdgDataHome << " | " << c.dirs.home;
}

TEST_F(InstalledFolderTest, FirstStartMakesTheUserFolderWithLinksAndACopyOfTheDictionary) {
    const auto folders = Start();
    EXPECT_TRUE(folders.problem.empty()) << folders.problem;
    EXPECT_EQ(folders.programs, installed);
    ASSERT_EQ(folders.data, user);

    // The read-only data are links into the installed folder, and read through them.
    for (const char* name : {"wav", "a.wmf", "quirlano.htm"}) {
        EXPECT_TRUE(fs::is_symlink(user / name)) << name;
        EXPECT_EQ(fs::read_symlink(user / name), installed / name) << name;
    }
    // A Windows-style path in another case, searched through the link, comes back as the path
    // under the user folder.
    EXPECT_EQ(platform::FindFileNoCase(user, "WAV\\A.WAV"), user / "wav" / "a.wav");
    // The dictionary is the user's own, so rewriting it leaves the installed one alone.
    EXPECT_FALSE(fs::is_symlink(user / "ALESSICO.DAT"));
    EXPECT_EQ(ReadBytes(user / "ALESSICO.DAT"), "dizionario");
    // Programs, the audio module and the mark stay where they are.
    for (const char* name : {"quirlano", "libquirlano_audio.so", platform::kInstalledMark})
        EXPECT_FALSE(fs::exists(fs::symlink_status(user / name))) << name;
}

// After the first start the user rewrites, replaces and removes entries, and points wav at a place
// that does not exist.
TEST_F(InstalledFolderTest, LaterStartsKeepWhatTheUserChangedAndMendWhatIsMissing) {
    ASSERT_EQ(Start().data, user);
    WriteBytes(user / "ALESSICO.DAT", "le mie parole");
    fs::remove(user / "a.wmf");
    WriteBytes(user / "a.wmf", "il mio albero");
    fs::remove(user / "quirlano.htm");
    fs::remove(user / "wav");
    fs::create_symlink(root / "non-c-e", user / "wav");
    // Added after the first start, so only a later start can bring it in.
    WriteBytes(installed / "b.wmf", "nuova");
    WriteBytes(user / "vOCIMBOX.INI", "impostazioni");

    // The second start keeps every file the user wrote, brings back what was removed, repoints the
    // broken link and adds the new file.
    const auto folders = Start();
    EXPECT_TRUE(folders.problem.empty()) << folders.problem;
    EXPECT_EQ(ReadBytes(user / "ALESSICO.DAT"), "le mie parole");
    EXPECT_EQ(ReadBytes(user / "a.wmf"), "il mio albero");
    EXPECT_EQ(ReadBytes(user / "vOCIMBOX.INI"), "impostazioni");
    EXPECT_EQ(ReadBytes(user / "quirlano.htm"), "<html>");
    EXPECT_EQ(fs::read_symlink(user / "wav"), installed / "wav");
    EXPECT_EQ(ReadBytes(user / "b.wmf"), "nuova");
}

TEST_F(InstalledFolderTest, AnyCaseOfANameCountsAsTheUsersFile) {
    // A lower-case copy counts as the dictionary, so no upper-case copy is added beside it.
    WriteBytes(user / "alessico.dat", "mie");
    Start();
    EXPECT_EQ(ReadBytes(user / "alessico.dat"), "mie");
    EXPECT_FALSE(fs::exists(user / "ALESSICO.DAT"));
}

TEST_F(InstalledFolderTest, AFolderWithoutTheMarkIsUsedInPlaceOnlyWhenWritable) {
    fs::remove(installed / platform::kInstalledMark);
    // Without the mark, only a writable folder is used in place; a read-only one sends the data to
    // the user folder.
    EXPECT_EQ(ResolveProgramFolders(installed, dirs, Writable).data, installed);
    EXPECT_EQ(ResolveProgramFolders(installed, dirs, ReadOnly).data, user);
}

TEST_F(InstalledFolderTest, WithoutAUserFolderTheInstalledOneIsUsedAndTheReasonGiven) {
    // A plain file stands where the user folder must go: the installed folder is used, and the
    // problem names that path.
    WriteBytes(user, "un file, non una cartella");
    auto folders = Start();
    EXPECT_EQ(folders.data, installed);
    EXPECT_NE(folders.problem.find(user.string()), std::string::npos) << folders.problem;

    // With no home at all, the problem mentions HOME.
    dirs = {};
    folders = Start();
    EXPECT_EQ(folders.data, installed);
    EXPECT_NE(folders.problem.find("HOME"), std::string::npos) << folders.problem;
}

// Both programs may make the user's folder at the same moment (started together at a first
// login): neither may report the other's work as a failure.
TEST_F(InstalledFolderTest, TwoProgramsMakingTheUserFolderAtOnceBothSucceed) {
    // Twenty-six more files to link give each start more work, so the two starts are more likely
    // to overlap.
    for (int k = 0; k < 26; ++k)
        WriteBytes(installed / (std::string(1, char('a' + k)) + ".emf"), "emf");
    for (int round = 0; round < 40; ++round) {
        // A new home each round, so every round begins with no user folder.
        dirs.home = (root / ("home" + std::to_string(round))).string();
        platform::ProgramFolders first, second;
        // One start runs on another thread while the other runs here, both making the same folder.
        std::thread other([&] { second = Start(); });
        first = Start();
        other.join();
        EXPECT_EQ(first.problem, "");
        EXPECT_EQ(second.problem, "");
        EXPECT_EQ(first.data, second.data);
    }
}
