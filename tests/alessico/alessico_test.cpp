// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary tool, run as a user would run it.
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/manager/word_manager.h"

#include <gtest/gtest.h>

#include "fakes/kill_harness.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/word_lists.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The result of one run of a program: exit code and both output streams, decoded as UTF-8.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Blocks for at most 60 seconds; the output is read only after the wait.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

ToolRun Alessico(const QStringList& args) {
    return RunTool(ALESSICO_EXE, args);
}

// Each test gets a fresh temporary folder, with `dat` as the dictionary path inside it.
class AlessicoTool : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This works only because `dir` is declared above, so it is constructed before `folder` reads
    // its path.
    fs::path folder = dir.path().toStdString();
    QString dat = dir.path() + "/parole.dat";

    QString Put(const std::string& name, const std::string& bytes) {
        // Bytes are written unchanged in binary mode, so CR LF and non-UTF-8 bytes reach the tool
        // as given.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return QString::fromStdString((folder / name).string());
    }
    std::string Get(const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // What `alessico list` prints for one length.
    QString List(int length) {
        // A non-zero exit is reported but does not stop the test, and the output is still returned
        // for comparison.
        const ToolRun run = Alessico({"--file", dat, "list", QString::number(length)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    }
};

using fakes::Lists;

} // namespace

TEST_F(AlessicoTool, ImportKeepsPlainWordsOf3To10LettersAndSaysWhatItSkips) {
    // Windows-1252 with CR LF, as an old word list would come.
    const QString words = Put("parole.txt", "palla\r\n"
                                            "Casa\r\n"
                                            "\xE0ncora\r\n" // àncora
                                            "ab\r\n"
                                            "abcdefghijk\r\n"
                                            "x1y\r\n"
                                            "CASA\r\n"
                                            "  gatto \r\n"
                                            "\r\n"
                                            "abcdefghij\r\n"
                                            "due parole\r\n"
                                            "ape\r\n");
    const ToolRun run = Alessico({"--file", dat, "import", words});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empty pieces are dropped, so a trailing newline adds no report.
    const QStringList reported = run.err.split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        QString::fromUtf8("riga 3, «àncora»: contiene caratteri diversi dalle lettere"),
        QString::fromUtf8("riga 4, «ab»: ha 2 lettere"),
        QString::fromUtf8("riga 5, «abcdefghijk»: ha 11 lettere"),
        QString::fromUtf8("riga 6, «x1y»: contiene caratteri diversi"),
        QString::fromUtf8("riga 7, «CASA»: ripetuta (è già alla riga 2)"),
        QString::fromUtf8("riga 11, «due parole»: contiene caratteri diversi")};
    ASSERT_EQ(reported.size(), expected.size()) << run.err.toStdString();
    // Only the start of each report is compared, so the tool may append more detail after these
    // texts.
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(reported[i].startsWith("alessico: " + expected[i]))
            << reported[i].toStdString();
    EXPECT_TRUE(run.out.contains("Parole aggiunte: 5, scartate: 6")) << run.out.toStdString();

    // Words are stored in capitals and listed in the order the import added them, per length.
    EXPECT_EQ(List(3), "APE\n");
    EXPECT_EQ(List(4), "CASA\n");
    EXPECT_EQ(List(5), "PALLA\nGATTO\n");
    EXPECT_EQ(List(10), "ABCDEFGHIJ\n");
    EXPECT_TRUE(Alessico({"--file", dat, "check"}).out.contains(QString::fromUtf8("in ordine")));

    // UTF-8 input, lines ending in CR, LF or both, into the existing file: old words keep their
    // place, new ones follow.
    const QString more = Put("altre.txt", "zuppa\rperch\xC3\xA9\npalla\r\nmela\n");
    const ToolRun again = Alessico({"--file", dat, "import", more});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QString::fromUtf8("riga 2, «perché»: contiene")))
        << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QString::fromUtf8("riga 3, «palla»: è già nel dizionario")));
    EXPECT_EQ(List(5), "PALLA\nGATTO\nZUPPA\n");
    EXPECT_EQ(List(4), "CASA\nMELA\n");
    // No temporary file may remain beside the dictionary after a successful import.
    EXPECT_FALSE(fs::exists(folder / "ALESSICO.new"));

    // Nothing new: the file is left as it is.
    const std::string before = Get(dat);
    const ToolRun nothing = Alessico({"--file", dat, "import", more});
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_TRUE(nothing.out.contains("Nessuna parola nuova")) << nothing.out.toStdString();
    EXPECT_EQ(Get(dat), before);
}

TEST_F(AlessicoTool, ImportFailuresLeaveTheDictionaryAsItWas) {
    // The starting dictionary holds one word; every failing run below must leave exactly these
    // bytes.
    Put("parole.dat", FormatDictionary(Lists({{5, {"PALLA"}}})));
    const std::string before = Get(dat);

    const ToolRun missing = Alessico({"--file", dat, "import", dir.path() + "/nessuno.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("non riesco a leggere il file di parole"));

    // An embedded NUL byte makes the word file count as binary, which is a failure with exit 1.
    const QString binary = Put("binario.txt", std::string("ab\0cd\n", 6));
    EXPECT_EQ(Alessico({"--file", dat, "import", binary}).exitCode, 1);

    // A folder where the file should be written.
    const QString words = Put("parole.txt", "gatto\n");
    // A directory with the dictionary's name: the import must refuse to write there.
    fs::create_directory(folder / "cartella.dat");
    const ToolRun folderRun = Alessico({"--file", dir.path() + "/cartella.dat", "import", words});
    EXPECT_EQ(folderRun.exitCode, 1);
    EXPECT_TRUE(folderRun.err.contains(QString::fromUtf8("cartella.dat è una cartella")))
        << folderRun.err.toStdString();
    // None of the three failures touched the real dictionary.
    EXPECT_EQ(Get(dat), before);
}

TEST_F(AlessicoTool, StatsListExportAndCheckDescribeTheFile) {
    // Written by the library, with a 12-letter section added by hand after the others.
    std::string bytes =
        FormatDictionary(Lists({{3, {"UNO", "DUE"}}, {5, {"PALLA"}}, {10, {"ABCDEFGHIJ"}}}));
    ASSERT_EQ(bytes.size(), 460u); // words end at 461: 440 + 6 + 5 + 10
    bytes += "CASAMATTAXYZ";
    // Judging by the offsets used here, each section has a 16-byte table entry at 200 + 16 ×
    // (length − 3). Index 9 is therefore the 12-letter entry: it now spans bytes 461 to 473,
    // exactly the 12 bytes just appended.
    bytes.replace(200 + 16 * 9, 16, "     461     473");
    Put("parole.dat", bytes);

    const ToolRun stats = Alessico({"--file", dat, "stats"});
    EXPECT_EQ(stats.exitCode, 0);
    // Lengths 3 to 10 are always listed, even when empty. Length 12 appears because its section
    // holds a word, and a singular "parola" is used for a count of one.
    EXPECT_EQ(stats.out, " 3 lettere: 2 parole\n"
                         " 4 lettere: 0 parole\n"
                         " 5 lettere: 1 parola\n"
                         " 6 lettere: 0 parole\n"
                         " 7 lettere: 0 parole\n"
                         " 8 lettere: 0 parole\n"
                         " 9 lettere: 0 parole\n"
                         "10 lettere: 1 parola\n"
                         "12 lettere: 1 parola\n"
                         "totale: 5 parole\n");

    EXPECT_EQ(Alessico({"--file", dat, "list"}).out, "UNO\nDUE\nPALLA\nABCDEFGHIJ\nCASAMATTAXYZ\n");
    EXPECT_EQ(List(3), "UNO\nDUE\n");
    // An empty section lists as empty output, not as an error.
    EXPECT_EQ(List(4), "");
    // Export stops at 10 letters: the hand-added 12-letter word is listed and counted but not
    // exported.
    EXPECT_EQ(Alessico({"--file", dat, "export"}).out, "UNO\nDUE\nPALLA\nABCDEFGHIJ\n");

    const ToolRun check = Alessico({"--file", dat, "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_EQ(check.out, QString::fromUtf8("parole.dat: il dizionario è in ordine (5 parole)\n"));

    // Words are printed as UTF-8 whatever the locale.
    Put("parole.dat", FormatDictionary(Lists({{5, {QString::fromUtf8("CAFFÈ")}}})));
    // Compared as bytes, so the test fails if the tool encodes È in the locale's charset instead
    // of UTF-8.
    EXPECT_EQ(Alessico({"--file", dat, "list", "5"}).out.toUtf8(), "CAFF\xC3\x88\n");
}

TEST_F(AlessicoTool, CheckPrintsWhatIsWrong) {
    std::string bytes = FormatDictionary(Lists({{3, {"UNO"}}, {5, {"PALLA"}}}));
    // Index 2 is the 5-letter entry. Its start is moved one byte past the 443 where the 3-letter
    // section ends, and its 7-byte span is not a multiple of 5, so check reports two separate
    // faults.
    bytes.replace(200 + 16 * 2, 16, "     444     451"); // 5 letters after a gap, 7 bytes long
    Put("parole.dat", bytes);
    const ToolRun check = Alessico({"--file", dat, "check"});
    // Check reports problems on stdout and signals them with exit 1.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out,
              QString::fromUtf8("parole.dat: 5 lettere: la sezione comincia alla posizione 444 "
                                "invece che alla 443, dove finisce la sezione precedente\n"
                                "parole.dat: 5 lettere: la sezione è lunga 7 byte, che non sono un "
                                "multiplo di 5\n"));
}

TEST_F(AlessicoTool, WithoutFileOptionItUsesTheDictionaryBesideIt) {
    // A program folder of our own: the tool and a dictionary whose name is in small letters.
    fs::copy_file(ALESSICO_EXE, folder / "alessico");
    const QString tool = QString::fromStdString((folder / "alessico").string());
    // No dictionary sits beside the copy yet, so stats must fail.
    EXPECT_EQ(RunTool(tool, {"stats"}).exitCode, 1);

    Put("alessico.dat", FormatDictionary(Lists({{5, {"PALLA"}}})));
    EXPECT_EQ(RunTool(tool, {"list", "5"}).out, "PALLA\n");
    const QString words = Put("nuove.txt", "gatto\r\n");
    ASSERT_EQ(RunTool(tool, {"import", words}).exitCode, 0);
    EXPECT_EQ(RunTool(tool, {"list", "5"}).out, "PALLA\nGATTO\n");
    // The import wrote to the existing lowercase `alessico.dat`; it did not create an uppercase
    // file beside it.
    EXPECT_FALSE(fs::exists(folder / "ALESSICO.DAT"));
    EXPECT_FALSE(fs::exists(folder / "ALESSICO.new"));

    // Without any dictionary, import makes one.
    fs::remove(folder / "alessico.dat");
    ASSERT_EQ(RunTool(tool, {"import", words}).exitCode, 0);
    // With no dictionary present, import creates one under the uppercase name.
    EXPECT_TRUE(fs::is_regular_file(folder / "ALESSICO.DAT"));
    EXPECT_EQ(RunTool(tool, {"export"}).out, "GATTO\n");
}

TEST_F(AlessicoTool, AMissingFileIsAFailure) {
    // Every reading command fails with exit 1 and the same message when the file is absent.
    for (const char* command : {"stats", "list", "export", "check"}) {
        SCOPED_TRACE(command);
        const ToolRun run = Alessico({"--file", dat, command});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("non trovo il file di vocabolario")) << run.err.toStdString();
    }
}

TEST_F(AlessicoTool, ExplainsItselfAndRefusesBadArguments) {
    const ToolRun help = Alessico({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Uso: alessico")) << help.out.toStdString();

    // Each of these is an argument error: exit 2 and a pointer to `alessico --help`. Covered cases
    // include no command, an unknown command, lengths outside the accepted range, a non-number,
    // extra or missing operands, `--file` without a path, and an unknown option.
    const QStringList bad[] = {{},
                               {"parla"},
                               {"list", "2"},
                               {"list", "16"},
                               {"list", "cinque"},
                               {"list", "5", "6"},
                               {"import"},
                               {"stats", "x"},
                               {"--file"},
                               {"stats", "--loud"}};
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = Alessico(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("alessico --help")) << run.err.toStdString();
    }
}

// An import killed at any moment leaves the dictionary as it was or with every word added.
TEST_F(AlessicoTool, AnImportKilledAnywhereLeavesAWholeDictionary) {
    auto read = [](const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(folder / "prime.txt", std::ios::binary) << "palla\r\ncasa\r\n";
    std::string words;
    // Each word spells i in base 26, lowest digit first, over seven letters. For example, i = 27
    // gives "bbaaaaa". Because 26^7 far exceeds 20000, all 20000 words differ.
    for (int i = 0; i < 20000; ++i) {
        std::string word = "aaaaaaa";
        for (int k = 0, n = i; k < 7; ++k, n /= 26)
            word[std::size_t(k)] = char('a' + n % 26);
        words += word + "\r\n";
    }
    std::ofstream(folder / "nuove.txt", std::ios::binary) << words;
    const QString prime = dir.path() + "/prime.txt", list = dir.path() + "/nuove.txt";
    // First a small dictionary is made. `before` and `after` are then the only two file contents a
    // killed import may leave.
    ASSERT_EQ(Alessico({"--file", dat, "import", prime}).exitCode, 0);
    const std::string before = read(dat);
    ASSERT_EQ(Alessico({"--file", dat, "import", list}).exitCode, 0);
    const std::string after = read(dat);
    ASSERT_NE(before, after);
    const std::string exe = ALESSICO_EXE, file = dat.toStdString(), source = list.toStdString();
    // The full import above left `after` in place, so the file is reset before the killed runs
    // start.
    std::ofstream(file, std::ios::binary) << before;
    const int landed = fakes::KillWhileWriting(
        60, 60000,
        [&](int) {
            ::execl(exe.c_str(), "alessico", "--file", file.c_str(), "import", source.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        },
        [&](int) {
            // Each observed state must be one of the two whole files and must also pass the
            // library's own check.
            const std::string now = read(dat);
            EXPECT_TRUE(now == before || now == after) << now.size();
            EXPECT_TRUE(CheckDictionaryFile(file).empty());
            std::ofstream(file, std::ios::binary) << before; // the next run starts from here
        });
    // More than ten runs must have been interrupted in a way that counts, or the test proved
    // little.
    EXPECT_GT(landed, 10);
}

// Two imports and the dictionary manager's rewrite, each in a process of its own, started
// together again and again: whatever reports success is whole in the result, and the words
// that were there stay.
TEST_F(AlessicoTool, ImportsAndTheManagerRacingLoseNothingTheyReportWritten) {
    // The first letter is fixed and the six others spell i in base 26. Lists with different first
    // letters therefore never share a word, which keeps the count at the end exact.
    auto wordList = [](char first, int n) {
        QStringList list;
        for (int i = 0; i < n; ++i) {
            QString word(7, first);
            for (int k = 1, v = i; k < 7; ++k, v /= 26)
                word[k] = QChar('A' + v % 26);
            list << word;
        }
        return list;
    };
    const QStringList base = wordList('B', 500);
    const QStringList mine[2] = {wordList('I', 3000), wordList('J', 3000)};
    const QString lists[2] = {
        Put("prima.txt", mine[0].join("\r\n").toStdString()),
        Put("seconda.txt", mine[1].join("\r\n").toStdString()),
    };
    const fs::path file = folder / "ALESSICO.DAT";
    const QString path = QString::fromStdString(file.string());
    int landed[3] = {};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from a freshly written dictionary of only the 500 base words.
        fs::remove(file);
        SectionTable table;
        WriteProgress quiet;
        ASSERT_EQ(WriteDictionaryFile(file, Lists({{7, base}}), quiet, table),
                  WriteResult::Written);

        // The manager: reads, adds a word, rewrites; its exit status tells whether it wrote.
        const pid_t manager = ::fork();
        if (manager == 0) {
            WordManager words;
            SectionTable sections;
            words.ReadAllWords(folder, sections, {});
            words.AddWord("GESTORE");
            ::usleep(useconds_t(round * 3000));
            fakes::ScriptedDialogs said;
            WriteProgress none;
            const auto r = words.RebuildDictionary(folder, none, sections, said);
            ::_exit(r.result == WriteResult::Written ? 0 : 3);
        }
        QProcess imports[2];
        for (int i = 0; i < 2; ++i)
            imports[i].start(ALESSICO_EXE, {"--file", path, "import", lists[i]});
        bool written[3] = {};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(imports[i].waitForFinished(60000));
            written[i] = imports[i].exitCode() == 0;
            if (!written[i]) {
                // An import may lose the race, but only by reporting that the file is in use.
                EXPECT_TRUE(imports[i].readAllStandardError().contains("in uso"));
            }
        }
        int status = 0;
        ::waitpid(manager, &status, 0);
        // A crash of the manager would make its exit status meaningless, so it must have exited
        // normally.
        ASSERT_TRUE(WIFEXITED(status));
        written[2] = WEXITSTATUS(status) == 0;
        for (int i = 0; i < 3; ++i)
            landed[i] += written[i];

        EXPECT_TRUE(CheckDictionaryFile(file).empty());
        const DictionaryContents now = ReadDictionaryFile(file);
        const QStringList seven = ListOf(now.lists, 7);
        const QSet<QString> there(seven.begin(), seven.end());
        // A set smaller than the list means some word is stored twice.
        EXPECT_EQ(there.size(), seven.size()) << "a word written twice";
        auto all = [&](const QStringList& expected) {
            return std::all_of(expected.begin(), expected.end(),
                               [&](const QString& w) { return there.contains(w); });
        };
        EXPECT_TRUE(all(base));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(all(mine[i]), written[i]) << "import " << i;
        EXPECT_EQ(there.contains("GESTORE"), written[2]);
        // The total confirms it: 500 base words, plus 3000 for each successful import and 1 for
        // the manager.
        EXPECT_EQ(seven.size(), base.size() + (written[0] ? 3000 : 0) + (written[1] ? 3000 : 0) +
                                    (written[2] ? 1 : 0));
    }
    // On an idle machine every writer gets its turn within the lock's wait.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(landed[i], 0) << i;
}

// What import must not replace: it says why, names the file and exits 1, the file as it was.
TEST_F(AlessicoTool, ImportReplacesOnlyADictionaryItMayWrite) {
    const QString words = Put("nuove.txt", "gatto\r\n");
    QTemporaryDir elsewhere;
    const fs::path outside = fs::path(elsewhere.path().toStdString()) / "passwd";
    // A file outside the test folder whose bytes must survive; the symlink case points at it.
    std::ofstream(outside, std::ios::binary) << "root:x:0:0:root:/root:/bin/bash\n";
    const struct {
        const char* what;
        std::function<fs::path()> make;
        const char* said;
    } cases[] = {
        {"a text file",
         [&] { return fs::path(Put("diario.txt", "caro diario\r\n").toStdString()); },
         "non è un dizionario"},
        {"a link out of its folder",
         [&] {
             // The link sits where the dictionary belongs but leads outside its folder.
             fs::create_symlink(outside, folder / "ALESSICO.DAT");
             return folder / "ALESSICO.DAT";
         },
         "fuori dalla cartella"},
        {"a read-only dictionary",
         [&] {
             const fs::path file =
                 Put("sola.dat", FormatDictionary(Lists({{5, {"PALLA"}}}))).toStdString();
             // The dictionary is valid, but its permissions forbid writing.
             fs::permissions(file, fs::perms::owner_read);
             return file;
         },
         "sola lettura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = c.make();
        const std::string before = Get(QString::fromStdString(file.string()));
        // Read in every case, so no case may write through to the outside file.
        const std::string target = Get(QString::fromStdString(outside.string()));
        const ToolRun run =
            Alessico({"--file", QString::fromStdString(file.string()), "import", words});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromStdString(file.string())));
        EXPECT_FALSE(run.out.contains("Parole aggiunte"));
        // The refused target and the outside file both keep their bytes.
        EXPECT_EQ(Get(QString::fromStdString(file.string())), before);
        EXPECT_EQ(Get(QString::fromStdString(outside.string())), target);
    }
}
