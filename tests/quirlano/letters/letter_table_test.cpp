// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/letters/letter_table.h"

#include "fakes/kill_harness.h"
#include "fakes/replace_fault.h"
#include "fakes/scripted_dialogs.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The message expected when the table file is absent; tests compare the recorded dialog text
// against it exactly.
const QString kMissing = QStringLiteral(
    "Errore - Non trovato file datiquirlano.txt! verra' ora ricostruito con i valori di default!");

// Each test gets its own temporary folder, a dialog fake that records messages, and a table that
// Load fills in place.
class LetterTableTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Initialised from tmp, so tmp must stay declared above it: members are constructed in
    // declaration order.
    fs::path dir{tmp.path().toStdString()};
    fakes::ScriptedDialogs dialogs;
    // Starts out equal to DefaultLetterTable(), as the Unreadable test relies on when nothing is
    // ever loaded.
    LetterTable table;

    // Binary mode keeps CR LF and single bytes above 127 exactly as given.
    void Store(const std::string& bytes, const char* name = "datiquirlano.txt") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Stored(const char* name = "datiquirlano.txt") {
        std::ifstream in(dir / name, std::ios::binary);
        // Reads the whole file back byte for byte; a missing file gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every call reloads into the same table and dialogs, so messages accumulate across calls
    // within a test.
    LetterTableLoad Load() { return LoadLetterTable(dir, table, dialogs); }
};

// The 26 default rows with row `a` and row `b` swapped, as an adult might edit them.
std::string DefaultWithRowsSwapped(int a, int b) {
    std::string bytes = DefaultLetterTableBytes();
    // Row n starts at byte (n − 1) × 45, so row 19 begins at 810 and row 20 at 855.
    const std::size_t row = 45; // 43 characters and CR LF
    std::string ra = bytes.substr(std::size_t(a - 1) * row, row);
    std::string rb = bytes.substr(std::size_t(b - 1) * row, row);
    // Both rows are copied before either is replaced, so the second replace does not read already
    // swapped bytes.
    bytes.replace(std::size_t(a - 1) * row, row, rb);
    bytes.replace(std::size_t(b - 1) * row, row, ra);
    return bytes;
}

} // namespace

TEST(DefaultLetterTable, IsWrittenByteForByte) {
    const std::string bytes = DefaultLetterTableBytes();
    EXPECT_EQ(bytes.substr(0, 45), "A , a       , a       , Albero      , a.wmf\r\n");
    EXPECT_EQ(bytes.substr(45, 45), "B , BI      , b\xE8      , Barca       , b.wmf\r\n");
    EXPECT_EQ(bytes.substr(16 * 45, 45), "Q , qu      , qu      , Quadrifoglio, q.wmf\r\n");
    EXPECT_EQ(bytes.substr(22 * 45, 45), "w , vudoppio, vudoppio, Windsurf    , w.wmf\r\n");
    // 37 lines, each ending in CR LF, the data rows 43 characters long.
    std::vector<std::string> lines;
    // Splits on CR LF only; text after the last CR LF would be dropped, which is why the file's
    // ending is checked separately below.
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    ASSERT_EQ(lines.size(), 37u);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(lines[std::size_t(i)].size(), 43u) << i;
    // After the 26 data rows comes a separator of 44 dashes, then the explanatory lines.
    EXPECT_EQ(lines[26], std::string(44, '-'));
    EXPECT_EQ(lines[27], "L , Nomelung, nomecor, Figura, file");
    EXPECT_EQ(lines[29], "L minuscolo x quirlano inglese jkxyw");
    EXPECT_EQ(lines[30], "");
    EXPECT_EQ(lines[36], "La quinta riporta il nome del file vettoriale da caricare .wmf o .emf");
    // The last CR LF is the final two bytes, so the file ends with a line break.
    EXPECT_EQ(bytes.size() - bytes.rfind("\r\n"), 2u);
    // Reading the default file gives the default table.
    EXPECT_EQ(ParseLetterTable(platform::FromCp1252(bytes)), DefaultLetterTable());
}

TEST(LetterTableFields, FollowTheCommasAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<QString> fields;
    } cases[] = {
        {"A , a       , a  ,Albero, a.wmf\r\nB,BI", {"A", "a", "a", "Albero", "a.wmf", "B", "BI"}},
        {"x,,y\n\nz\r", {"x", "", "y", "", "z"}},
        {"  \"Uno, due\" , tre", {"Uno, due", "tre"}},
        {"\"aperto, mai chiuso", {"aperto, mai chiuso"}},
        {"\"ab\"cd, e", {"ab", "e"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LetterTableFields(QString::fromUtf8(c.text)), c.fields);
    }
    // The second argument caps how many fields are returned.
    EXPECT_EQ(LetterTableFields(QStringLiteral("a,b,c,d"), 2), (std::vector<QString>{"a", "b"}));
}

TEST(LetterTableFields, KeepTheFirst200CharactersOfALongField) {
    const QString a200(200, QLatin1Char('a'));
    // Two UTF-16 units, so a cut at 200 must not split it: 199 + 2 would be 201, and the whole
    // pair is dropped.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // a surrogate pair
    struct Case {
        const char* what;
        QString text;
        std::vector<QString> fields;
    } cases[] = {
        {"exactly 200", a200 + ",b", {a200, "b"}},
        {"201", a200 + "a,b", {a200, "b"}},
        {"blanks around",
         "  " + QString(300, 'c') + QString(50, ' ') + "\r\nd",
         {QString(200, 'c'), "d"}},
        {"quoted, with commas", "\"" + QString(300, ',') + "\" x\nf", {QString(200, ','), "f"}},
        {"open quote", "\"" + QString(5000, 'g'), {QString(200, 'g')}},
        {"pair across the cut", QString(199, 'a') + smile + "z,h", {QString(199, 'a'), "h"}},
        {"pair before the cut",
         QString(198, 'a') + smile + "z,h",
         {QString(198, 'a') + smile, "h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LetterTableFields(c.text), c.fields);
    }
}

TEST(ParseLetterTable, PositionDecidesTheLetterAndBlanksAreDropped) {
    // Rows of S (19) and T (20) swapped: S now shows the train.
    const LetterTable swapped =
        ParseLetterTable(platform::FromCp1252(DefaultWithRowsSwapped(19, 20)));
    EXPECT_EQ(swapped.Figura[LetterRow(19)], "Treno");
    EXPECT_EQ(swapped.file[LetterRow(19)], "t.wmf");
    EXPECT_EQ(swapped.Nomelung[LetterRow(20)], "ESSE");
    EXPECT_EQ(swapped.Nomelung[LetterRow(1)], "a"); // "a       " used as "a"
    EXPECT_EQ(swapped.Figura[LetterRow(17)], "Quadrifoglio");

    // Editing the letter column changes nothing; a comma inside a name shifts what follows.
    std::string bytes = DefaultLetterTableBytes();
    bytes[0] = 'Z';
    // The replacement keeps the row at 45 bytes but adds a comma, so one extra field enters the
    // stream.
    bytes.replace(bytes.find("Barca   "), 8, "Bar,ca  ");
    const LetterTable shifted = ParseLetterTable(platform::FromCp1252(bytes));
    EXPECT_EQ(shifted.Figura[LetterRow(1)], "Albero");
    EXPECT_EQ(shifted.Figura[LetterRow(2)], "Bar");
    // Fields are taken five per row in order, so B's picture file becomes "ca" and "b.wmf" moves
    // into C's letter column.
    EXPECT_EQ(shifted.file[LetterRow(2)], "ca");
    // Everything after moves one field on: C's row now starts with B's picture.
    EXPECT_EQ(shifted.Nomelung[LetterRow(3)], "C");
    EXPECT_EQ(shifted.nomecor[LetterRow(3)], "CI");
}

TEST(ParseLetterTable, AShortFileKeepsTheDefaultsOfWhatItLacks) {
    // Only row A is complete; B gets its first name, and every field the text never reaches keeps
    // its default.
    const LetterTable t = ParseLetterTable(QStringLiteral("A, alfa, al, Ape, ape.png\r\nB, bi"));
    EXPECT_EQ(t.Figura[LetterRow(1)], "Ape");
    EXPECT_EQ(t.Nomelung[LetterRow(2)], "bi");
    EXPECT_EQ(t.nomecor[LetterRow(2)], "bè");
    EXPECT_EQ(t.Figura[LetterRow(26)], "Zebra");
    EXPECT_EQ(ParseLetterTable(QString()), DefaultLetterTable());
}

TEST(ParseLetterTable, ReadsUtf8AsWellAsWindows1252) {
    // The same letter as one byte and as its two-byte UTF-8 form; both must load as è.
    for (const std::string& bytes :
         {std::string("A, a, \xE8, Albero, a.wmf"), std::string("A, a, \xC3\xA8, Albero, a.wmf")}) {
        LetterTable t;
        fakes::ScriptedDialogs dialogs;
        QTemporaryDir tmp;
        std::ofstream(tmp.path().toStdString() + "/datiquirlano.txt", std::ios::binary) << bytes;
        // The helper takes a plain path; Read means the file existed and was parsed.
        ASSERT_EQ(LoadLetterTable(tmp.path().toStdString(), t, dialogs), LetterTableLoad::Read);
        EXPECT_EQ(t.nomecor[LetterRow(1)], "è");
    }
}

TEST_F(LetterTableTest, AMissingFileIsWrittenAgainWithAMessage) {
    EXPECT_EQ(Load(), LetterTableLoad::Rewritten);
    EXPECT_EQ(dialogs.messages, QStringList{kMissing});
    EXPECT_EQ(Stored(), DefaultLetterTableBytes());
    EXPECT_EQ(table, DefaultLetterTable());

    // Present now: read quietly. Deleted meanwhile: the message comes back.
    EXPECT_EQ(Load(), LetterTableLoad::Read);
    EXPECT_EQ(dialogs.messages.size(), 1);
    fs::remove(dir / "datiquirlano.txt");
    EXPECT_EQ(Load(), LetterTableLoad::Rewritten);
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// Names of hundreds of kilobytes, or one line longer than the part of the file that is read,
// leave 200 characters a field; the rows after them are read as usual.
TEST_F(LetterTableTest, HugeFieldsAreCut) {
    std::string name;
    // About 250,000 bytes, far beyond the 200-character field limit.
    while (name.size() < 250'000)
        name += "Elefante bianco \xE8 ";
    // The expected value is the converted text truncated to kLetterTableFieldChars characters.
    const QString cut = platform::FromCp1252(name).left(kLetterTableFieldChars);
    const std::string rowsBToZ = DefaultLetterTableBytes().substr(45);

    // Row A holds four huge fields, then rows B to Z follow unchanged to show reading resumes
    // after them.
    Store("A, " + name + ", " + name + ", " + name + ", " + name + "\r\n" + rowsBToZ);
    ASSERT_EQ(Load(), LetterTableLoad::Read);
    EXPECT_EQ(table.Nomelung[LetterRow(1)], cut);
    EXPECT_EQ(table.nomecor[LetterRow(1)], cut);
    EXPECT_EQ(table.Figura[LetterRow(1)], cut);
    EXPECT_EQ(table.file[LetterRow(1)], cut);
    EXPECT_EQ(table.Figura[LetterRow(2)], "Barca");
    EXPECT_EQ(table.file[LetterRow(26)], "z.wmf");

    // Past the end of what is read: the rest of the file is as good as missing.
    std::string endless = "A, a, a, ";
    // Grows past 8 MiB (8 << 20 bytes), beyond what the loader reads.
    while (endless.size() < (8u << 20))
        endless += name;
    Store(endless + ", ape.png\r\nB, bi, bi, Bruco, bruco.png");
    ASSERT_EQ(Load(), LetterTableLoad::Read);
    EXPECT_EQ(table.Figura[LetterRow(1)], cut);
    // ", ape.png" lies past the part that is read, so A's file and all of row B keep their
    // defaults.
    EXPECT_EQ(table.file[LetterRow(1)], "a.wmf");
    EXPECT_EQ(table.Figura[LetterRow(2)], "Barca");
}

TEST_F(LetterTableTest, EachLoadReplacesTheWholeTable) {
    Store("A, alfa, al, Ape, ape.png");
    Load();
    EXPECT_EQ(table.Figura[LetterRow(1)], "Ape");
    // An upper-case file alongside the lower-case one; it is then overwritten with the default
    // bytes and the lower-case file removed.
    Store("DatiQuirlano", "DATIQUIRLANO.TXT"); // found whatever the case of its name
    fs::remove(dir / "datiquirlano.txt");
    Store(DefaultLetterTableBytes(), "DATIQUIRLANO.TXT");
    EXPECT_EQ(Load(), LetterTableLoad::Read);
    // The earlier "Ape" is gone: the load rebuilt every row from the file found.
    EXPECT_EQ(table, DefaultLetterTable());
}

TEST_F(LetterTableTest, AnUnwritableFolderEndsTheProgramWithAMessage) {
    // Only the Write step of the replace fails, so the missing-file message comes first and the
    // fatal one second.
    fakes::ReplaceFault full(
        [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Write; });
    EXPECT_EQ(Load(), LetterTableLoad::Fatal);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1],
              "Il file non puo' essere salvato, accertarsi di possedere i diritti in scrittura "
              "sul disco/cartella di installazione, il programma verra' terminato");
    // The failed write leaves no file, partial or whole, under the table's name.
    EXPECT_FALSE(fs::exists(dir / "datiquirlano.txt"));
}

TEST_F(LetterTableTest, SomethingThatIsNotAFileIsNeitherReadNorReplaced) {
    fs::create_directory(dir / "datiquirlano.txt");
    // A directory at the lower-case name and a FIFO at the upper-case one: neither counts as a
    // table file.
    ASSERT_EQ(mkfifo((dir / "DATIQUIRLANO.TXT").c_str(), 0600), 0);
    EXPECT_EQ(Load(), LetterTableLoad::Unreadable);
    EXPECT_EQ(table, DefaultLetterTable()); // never loaded: the defaults
    // Unreadable shows no message and, unlike a missing file, does not rewrite anything.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(fs::is_directory(dir / "datiquirlano.txt"));

    // Unreadable leaves the table untouched rather than resetting it to the defaults.
    table.Figura[LetterRow(1)] = "Ape"; // an earlier load's values stay
    EXPECT_EQ(Load(), LetterTableLoad::Unreadable);
    EXPECT_EQ(table.Figura[LetterRow(1)], "Ape");
}

TEST(LetterName, FollowsTheAdultNamesOption) {
    const LetterTable& t = DefaultLetterTable();
    struct Case {
        char letter;
        bool adult;
        const char* name;
    } cases[] = {{'S', true, "ESSE"},  {'S', false, "sè"}, {'H', true, "acca"},
                 {'H', false, "acca"}, {'A', false, "a"},  {'Z', true, "ZETA"}};
    for (const Case& c : cases)
        EXPECT_EQ(LetterName(t, QLatin1Char(c.letter), c.adult), QString::fromUtf8(c.name))
            << c.letter << c.adult;
    // Only capitals name a row; a lower-case letter gives an empty name.
    EXPECT_TRUE(LetterName(t, QLatin1Char('a'), false).isEmpty());
}

// Writing the default table killed at any moment leaves no table or the whole default one, and
// the next start reads it or writes it again.
TEST_F(LetterTableTest, TheDefaultTableKilledAnywhereIsWholeOrAbsent) {
    const std::string whole = DefaultLetterTableBytes();
    // The first callback is the write that gets interrupted; the second inspects the folder after
    // each interruption.
    const int landed = fakes::KillWhileWriting(
        150, 3000,
        [&](int) {
            // Removing the file first makes every run write the table from scratch.
            fs::remove(dir / "datiquirlano.txt");
            // A separate dialog fake, so the interrupted writes add nothing to the fixture's
            // recorded messages.
            fakes::ScriptedDialogs silent;
            WriteDefaultLetterTable(dir, silent);
        },
        [&](int) {
            if (fs::exists(dir / "datiquirlano.txt")) {
                // A file that survived must already be complete, never a truncated prefix.
                EXPECT_EQ(Stored(), whole);
            }
            const LetterTableLoad load = Load();
            // Read if the interrupted write finished, Rewritten if it left no file; either way the
            // result below is the whole default.
            EXPECT_TRUE(load == LetterTableLoad::Read || load == LetterTableLoad::Rewritten);
            EXPECT_EQ(Stored(), whole);
            EXPECT_EQ(table, DefaultLetterTable());
        });
    // The count returned by the harness must exceed 75, or the interruptions rarely hit the write.
    EXPECT_GT(landed, 75);
}
