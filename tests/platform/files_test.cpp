// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/file_bytes.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FindFileNoCase;

using fakes::ReadBytes;
using fakes::WriteBytes;

namespace {

// Each test gets its own empty temporary folder, removed with everything in it when the fixture
// ends.
class FolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Declared after tmp, so tmp is made first and its path is ready when this initializer runs.
    fs::path dir{tmp.path().toStdString()};
};

} // namespace

TEST_F(FolderTest, FindsFilesWhateverTheCaseAndSeparator) {
    WriteBytes(dir / "wav" / "a.wav", "a");
    WriteBytes(dir / "Wav" / "GN.WAV", "gn");
    WriteBytes(dir / "ALESSICO.DAT", "d");
    // A folder whose name looks like a file's, so the search can be shown never to return it.
    fs::create_directories(dir / "wav" / "folder.wav");

    // Names are searched as the game writes them, with backslashes; for example a doubled
    // separator still reaches wav/a.wav, while a name that climbs out with '..' and an empty name
    // find nothing.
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
        // Each failure is labelled with the name that was tried.
        SCOPED_TRACE(c.name);
        const auto found = FindFileNoCase(dir, c.name);
        if (!c.found) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // fs::equivalent compares the files named, not how the returned path is spelled.
        EXPECT_TRUE(fs::equivalent(*found, dir / c.found));
    }
}

TEST_F(FolderTest, ExactCaseWinsOverAnotherCase) {
    WriteBytes(dir / "A.WAV", "upper");
    WriteBytes(dir / "a.wav", "lower");
    // Both spellings exist, and the contents tell which file came back: each search returns the
    // one spelled exactly as asked.
    EXPECT_EQ(ReadBytes(*FindFileNoCase(dir, "a.wav")), "lower");
    EXPECT_EQ(ReadBytes(*FindFileNoCase(dir, "A.WAV")), "upper");
}

// A folder listed once answers as FindFileNoCase does for its plain names.
TEST_F(FolderTest, AListingFindsWhatFindFileNoCaseFinds) {
    WriteBytes(dir / "a.wav", "a");
    WriteBytes(dir / "GN.WAV", "gn");
    WriteBytes(dir / "X.WAV", "upper");
    WriteBytes(dir / "x.wav", "lower");
    fs::create_directories(dir / "folder.wav");
    // The folder is listed once; each find is then checked against a fresh FindFileNoCase on the
    // same name. That includes names that must find nothing: a folder, '..', an empty name and a
    // name with a separator.
    const platform::FolderListing listing(dir);
    for (const char* name : {"A.WAV", "a.wav", "gn.wav", "GN.WAV", "x.wav", "X.WAV", "Gn.Wav",
                             "folder.wav", "b.wav", "", "..", "sub\\a.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listing.find(name), FindFileNoCase(dir, name));
    }
    // Of x.wav and X.WAV, the listing also returns the exact spelling.
    EXPECT_EQ(ReadBytes(*listing.find("x.wav")), "lower");
    // Listing a missing folder finds nothing; it does not fail.
    EXPECT_FALSE(platform::FolderListing(dir / "missing").find("a.wav"));
}

// Names the system would read otherwise than we check them, and searches that would not end.
TEST_F(FolderTest, HostileNamesFindNothing) {
    WriteBytes(dir / "ALESSICO.DAT", "d");
    // The explicit length 30 keeps the NUL and what follows it inside the string. A system call
    // reads such a string only up to the NUL, so a match on that first part must not be returned.
    const std::string withNul("ALESSICO.DAT\0/../../etc/passwd", 30);
    EXPECT_FALSE(FindFileNoCase(dir, withNul));
    // PathForWriting gives an empty path for a name with a NUL and for one that climbs out with
    // '..'.
    EXPECT_TRUE(platform::PathForWriting(dir, withNul).empty());
    EXPECT_TRUE(platform::PathForWriting(dir, "..\\fuori.ini").empty());
    // An empty target path makes the replace fail.
    EXPECT_FALSE(platform::ReplaceFileSafely({}, "x"));
    // Names that are not UTF-8 match only themselves.
    WriteBytes(dir / "\xff.txt", "ff");
    // A name with a byte that is not UTF-8 matches the identical name but not a different byte.
    EXPECT_TRUE(FindFileNoCase(dir, "\xff.txt"));
    EXPECT_FALSE(FindFileNoCase(dir, "\xfe.txt"));
    // A folder that holds itself under another case: every level doubles the ways to try.
    fs::create_directory(dir / "x");
    // Two links back to x itself, spelled X and x, so a case-blind search of x\x\... has two
    // choices at every level.
    fs::create_directory_symlink(".", dir / "x" / "X");
    fs::create_directory_symlink(".", dir / "x" / "x");
    std::string deep = "x";
    // 41 levels of x and then a missing name. Trying every spelling would mean about 2 to the 41st
    // paths, so the test ends only if the search does not try them all.
    for (int level = 0; level < 40; ++level)
        deep += "\\x";
    EXPECT_FALSE(FindFileNoCase(dir, deep + "\\missing"));
}

// A folder with the settings file's name beside the file: reader and writer take the file.
TEST_F(FolderTest, ReaderAndWriterAgreeOnTheFile) {
    // The exact-case match is a folder and the file has another case, so both lookups must skip
    // the folder and settle on the file.
    fs::create_directory(dir / "vOCIMBOX.INI");
    WriteBytes(dir / "vocimbox.ini", "old");
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), *FindFileNoCase(dir, "vOCIMBOX.INI"));
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), dir / "vocimbox.ini");
}

// A write killed between creating its temporary file and the rename leaves it behind: the next
// write removes it, unless its process still runs.
TEST_F(FolderTest, TemporariesOfKilledWritersAreRemoved) {
    // The child exits at once, and waitpid reaps it before its pid is used in a name.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // a process that is surely gone
    // Three names shaped like the writer's temporaries (a dot, the file name, a pid, -0, .nuovo).
    // One carries the dead child's pid, one the pid of this process's parent, which is running,
    // and one belongs to another file, g.
    const std::string stale = ".f." + std::to_string(child) + "-0.nuovo";
    const std::string live = ".f." + std::to_string(::getppid()) + "-0.nuovo";
    WriteBytes(dir / stale, "half");
    WriteBytes(dir / live, "being written");
    WriteBytes(dir / ".g.1-0.nuovo", "another file's");
    // Replacing f removes only f's temporary whose process is gone; the live one and g's stay.
    ASSERT_TRUE(platform::ReplaceFileSafely(dir / "f", "new"));
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_TRUE(fs::exists(dir / live));
    EXPECT_TRUE(fs::exists(dir / ".g.1-0.nuovo"));
    EXPECT_EQ(ReadBytes(dir / "f"), "new");
}

TEST_F(FolderTest, WritingGoesToTheExistingFileOfThatName) {
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), dir / "vOCIMBOX.INI");
    WriteBytes(dir / "vocimbox.ini", "old");
    EXPECT_EQ(platform::PathForWriting(dir, "vOCIMBOX.INI"), dir / "vocimbox.ini");
}

TEST_F(FolderTest, SafeReplaceWritesExactBytesAndLeavesNoTemporaryFile) {
    const fs::path file = dir / "settings.ini";
    // The length 7 keeps the embedded NUL. CR LF and a high byte must come back unchanged, so no
    // text conversion may happen.
    const std::string binary("a\r\nb\0c\xFF", 7);
    // Old text, then binary, then empty: each replaces the one before and must read back byte for
    // byte, the empty file included.
    for (const std::string& bytes : {std::string("old contents"), binary, std::string()}) {
        std::string error;
        ASSERT_TRUE(platform::ReplaceFileSafely(file, bytes, &error)) << error;
        EXPECT_EQ(ReadBytes(file), bytes);
    }
    // Only settings.ini is left, so none of the three writes left a temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Each count comes once the new file holds that many bytes, before the rename: the old file is
// still there, whole, while they come.
TEST_F(FolderTest, SafeReplaceTellsHowManyBytesTheNewFileHolds) {
    const fs::path file = dir / "big.dat";
    WriteBytes(file, "old contents");
    std::string bytes(100000, 'x');
    // Every seventh byte becomes a letter, so the data is not one repeated byte.
    for (std::size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = char('a' + i % 26);
    std::vector<std::size_t> told;
    // At each call the target still reads as the old contents, and the .nuovo file's size on disk
    // equals the count passed. So a count is reported only once that many bytes are in the
    // temporary, and before the rename.
    const auto wrote = [&](std::size_t written) {
        told.push_back(written);
        EXPECT_EQ(ReadBytes(file), "old contents");
        std::uintmax_t size = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().ends_with(".nuovo"))
                size = e.file_size();
        EXPECT_EQ(size, written);
    };
    ASSERT_TRUE(platform::ReplaceFileSafely(file, bytes, nullptr, wrote));
    EXPECT_EQ(ReadBytes(file), bytes);
    // More than two calls, never decreasing, and the last one equals the whole size.
    ASSERT_GT(told.size(), 2u); // in pieces, not all at once
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), bytes.size());
}

TEST_F(FolderTest, AFailureAtAnyStepKeepsTheOldFileWholeAndSaysWhyInItalian) {
    using platform::ReplaceStep;
    const fs::path file = dir / "settings.ini";
    // Each pass fails one step. The lambda records every step tried and answers true only for the
    // step meant to fail, so tried.back() shows where the replace stopped.
    for (ReplaceStep failing :
         {ReplaceStep::Create, ReplaceStep::Write, ReplaceStep::Flush, ReplaceStep::Rename}) {
        SCOPED_TRACE(int(failing));
        // Rewritten on each pass, so every step starts from the same old file.
        WriteBytes(file, "old contents");
        std::vector<ReplaceStep> tried;
        std::string error;
        {
            fakes::ReplaceFault fault([&](ReplaceStep step) {
                tried.push_back(step);
                return step == failing;
            });
            EXPECT_FALSE(platform::ReplaceFileSafely(file, "new", &error));
        }
        EXPECT_EQ(tried.back(), failing);
        EXPECT_EQ(ReadBytes(file), "old contents");
        // Whichever step fails, the message is the same Italian text.
        EXPECT_EQ(error, "errore di scrittura sul disco");
        // Only settings.ini remains, so the failed replace left no temporary.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "a temporary file was left";
    }
    // Without the fault the same replace goes through.
    ASSERT_TRUE(platform::ReplaceFileSafely(file, "new"));
    EXPECT_EQ(ReadBytes(file), "new");
}

// Locks are taken by other processes: the test forks one that holds a lock until it is killed.
TEST_F(FolderTest, ALockKeepsOtherProcessesOutUntilItsHolderEnds) {
    using platform::FileLock;
    using namespace std::chrono_literals;
    const fs::path file = dir / "ALESSICO.DAT"; // need not exist
    // Forks a child that takes the lock without waiting and then pauses. The one-byte read on the
    // pipe keeps the parent waiting until the child holds the lock.
    auto holdIn = [&](FileLock::Kind kind) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            FileLock held;
            if (FileLock::Take(file, kind, 0ms, held) != FileLock::Outcome::Locked)
                ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return child;
    };
    // SIGKILL gives the child no chance to release the lock itself; waitpid returns once it is
    // gone.
    auto end = [](pid_t child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    };

    // Only a shared lock beside a shared lock is granted. Every pair with an exclusive lock gives
    // Busy after the 50 ms wait.
    const struct {
        FileLock::Kind held, wanted;
        FileLock::Outcome outcome;
    } cases[] = {
        {FileLock::Kind::Shared, FileLock::Kind::Shared, FileLock::Outcome::Locked},
        {FileLock::Kind::Shared, FileLock::Kind::Exclusive, FileLock::Outcome::Busy},
        {FileLock::Kind::Exclusive, FileLock::Kind::Shared, FileLock::Outcome::Busy},
        {FileLock::Kind::Exclusive, FileLock::Kind::Exclusive, FileLock::Outcome::Busy},
    };
    for (const auto& c : cases) {
        // Combines the two kinds into one number, so a failure shows which pair it was.
        SCOPED_TRACE(int(c.held) * 2 + int(c.wanted));
        const pid_t holder = holdIn(c.held);
        FileLock mine;
        EXPECT_EQ(FileLock::Take(file, c.wanted, 50ms, mine), c.outcome);
        // held() is true exactly when the lock was granted.
        EXPECT_EQ(mine.held(), c.outcome == FileLock::Outcome::Locked);
        // This process lets go of its own lock first, so the exclusive retake below depends only
        // on the holder's death.
        mine.release();
        // A holder killed lets go of it.
        end(holder);
        EXPECT_EQ(FileLock::Take(file, FileLock::Kind::Exclusive, 0ms, mine),
                  FileLock::Outcome::Locked);
    }
    // The lock lives beside the file and outlives its replacement.
    EXPECT_TRUE(fs::is_regular_file(dir / ".ALESSICO.DAT.lock"));
    EXPECT_FALSE(fs::exists(file));
}

// The game reads through the user's link; a writer follows it to the file: one lock for both.
TEST_F(FolderTest, ALockTakenThroughALinkIsTheLockOfItsFile) {
    using platform::FileLock;
    using namespace std::chrono_literals;
    fs::create_directory(dir / "mio");
    WriteBytes(dir / "mio" / "parole.dat", "x");
    // ALESSICO.DAT is a link to mio/parole.dat. The parent locks through the link, and the child
    // asks for an exclusive lock on the real path.
    fs::create_symlink("mio/parole.dat", dir / "ALESSICO.DAT");
    FileLock reader;
    ASSERT_EQ(FileLock::Take(dir / "ALESSICO.DAT", FileLock::Kind::Shared, 0ms, reader),
              FileLock::Outcome::Locked);
    const pid_t child = ::fork();
    // The child's exit status carries the answer: 0 only when its exclusive lock is Busy.
    if (child == 0) {
        FileLock writer;
        ::_exit(FileLock::Take(dir / "mio" / "parole.dat", FileLock::Kind::Exclusive, 0ms,
                               writer) == FileLock::Outcome::Busy
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The lock file sits beside the link's target, not beside the link.
    EXPECT_TRUE(fs::is_regular_file(dir / "mio" / ".parole.dat.lock"));
}

TEST_F(FolderTest, ALockInPlaceOfWhichStandsSomethingElseFails) {
    using platform::FileLock;
    // A folder takes the lock file's name, so Take reports Failed with a reason and holds nothing.
    fs::create_directory(dir / ".f.lock");
    FileLock lock;
    std::string error;
    EXPECT_EQ(FileLock::Take(dir / "f", FileLock::Kind::Shared, std::chrono::milliseconds(0), lock,
                             &error),
              FileLock::Outcome::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(error.empty());
}

TEST_F(FolderTest, OnlyARegularFileIsReplaced) {
    fs::create_directories(dir / "taken");
    WriteBytes(dir / "taken" / "inside", "keep");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Each target is refused with its own Italian reason: a folder, a fifo, and a path whose
    // folder is missing.
    struct Case {
        fs::path target;
        const char* error;
    } cases[] = {
        {dir / "taken", "al suo posto c'è una cartella"},
        {dir / "fifo", "al suo posto c'è qualcosa che non è un file normale"},
        {dir / "no-such-folder" / "f.ini", "la cartella non esiste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        std::string error;
        EXPECT_FALSE(platform::ReplaceFileSafely(c.target, "new", &error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(ReadBytes(dir / "taken" / "inside"), "keep");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    // Only taken and fifo remain, so the refusals created nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    // Nor through a link: the settings file may be one.
    fs::create_symlink(dir / "fifo", dir / "link.ini");
    EXPECT_FALSE(platform::ReplaceFileSafely(dir / "link.ini", "new"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
}

TEST_F(FolderTest, ALinkIsKeptAndItsFileReplaced) {
    WriteBytes(dir / "real.ini", "old");
    // Mode 0640 is set on the target, so the test can see that the new file keeps the old file's
    // mode.
    fs::permissions(dir / "real.ini", fs::perms(0640));
    fs::create_symlink("real.ini", dir / "link.ini");
    ASSERT_TRUE(platform::ReplaceFileSafely(dir / "link.ini", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real.ini"), "new");
    EXPECT_EQ(fs::status(dir / "real.ini").permissions(), fs::perms(0640));
}

TEST_F(FolderTest, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path sub = dir / "ro";
    WriteBytes(sub / "f.ini", "old");
    // Read and search only: nothing can be created in sub, so no temporary can be made there.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileSafely(sub / "f.ini", "new", &error));
    // Write permission is given back before the checks, which also lets QTemporaryDir remove sub
    // afterwards.
    fs::permissions(sub, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(sub / "f.ini"), "old");
    EXPECT_FALSE(error.empty());
}

TEST_F(FolderTest, ReadPrefixStopsAtTheLimit) {
    WriteBytes(dir / "f", "0123456789");
    bool truncated = false;
    // A limit of 4 on 10 bytes returns the first four and sets truncated. A limit equal to the
    // size returns all of it and clears truncated.
    EXPECT_EQ(platform::ReadFilePrefix(dir / "f", 4, &truncated), "0123");
    EXPECT_TRUE(truncated);
    EXPECT_EQ(platform::ReadFilePrefix(dir / "f", 10, &truncated), "0123456789");
    EXPECT_FALSE(truncated);
    // A missing file and a folder both give nothing.
    EXPECT_FALSE(platform::ReadFilePrefix(dir / "missing", 4));
    EXPECT_FALSE(platform::ReadFilePrefix(dir, 4));
    // A pipe with no writer would block the open for ever: only regular files are read.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(platform::ReadFilePrefix(dir / "pipe", 4));
    // /dev/zero is a device, not a regular file, so it is refused as well.
    EXPECT_FALSE(platform::ReadFilePrefix("/dev/zero", 4));
    // Nor is a link to one.
    fs::create_symlink(dir / "pipe", dir / "link");
    EXPECT_FALSE(platform::ReadFilePrefix(dir / "link", 4));
}
