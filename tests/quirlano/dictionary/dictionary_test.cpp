// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/dictionary/dictionary.h"

#include "quirlano/texts/dictionary_texts.h"

#include "fakes/file_bytes.h"
#include "fakes/kill_harness.h"
#include "fakes/replace_fault.h"
#include "fakes/scripted_random.h"
#include "fakes/word_lists.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// Offsets (0-based) of the directory fields of a length.
std::size_t StartAt(int length) {
    // Each length from 3 up has a 16-byte directory entry, starting at offset 200. Length 3's
    // start field is at 200, length 5's at 232 and length 15's at 392. The end field follows 8
    // bytes after the start field.
    return std::size_t(200 + 16 * (length - 3));
}
std::size_t EndAt(int length) {
    return StartAt(length) + 8;
}

// Right-aligns the number after one blank in an 8-character field: Field(440) is "     440" and
// Field(9999999) is " 9999999". So seven digits is the most a field holds with its blank.
std::string Field(int64_t value) {
    std::string text = " " + std::to_string(value);
    return std::string(8 - text.size(), ' ') + text;
}

// A file made by hand: header, directory fields as given (raw 8-byte texts), words from 440.
std::string HandMade(const std::map<std::size_t, std::string>& fields, const std::string& words,
                     std::size_t minimum = 455) {
    // Zero bytes run up to offset 438, and 'x' fills the 199 header bytes. Fields are laid over
    // the zeros and the words begin at offset 439, which the directory calls position 440 because
    // its positions count from 1.
    std::string bytes(439, '\0');
    bytes.replace(0, 199, std::string(199, 'x'));
    for (const auto& [offset, text] : fields)
        bytes.replace(offset, text.size(), text);
    bytes += words;
    // The default minimum of 455 matches the smallest file FormatDictionary writes (the "no words
    // at all" case). Passing 0 keeps a file that ends right after its words.
    if (bytes.size() < minimum)
        bytes.resize(minimum, '\0');
    return bytes;
}

std::string Repeat(const std::string& word, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += word;
    return out;
}

class Dictionary : public ::testing::Test {
protected:
    // dir is declared before folder, so the temporary folder exists when folder is initialised
    // from its path. Swapping these two members would read the path of a QTemporaryDir not yet
    // constructed.
    QTemporaryDir dir;
    fs::path folder = dir.path().toStdString();
    // Tests set values before each draw, and read reseeds to count how often ReadRandomWord
    // reseeded it.
    fakes::ScriptedRandom random;
    // What the callers would show for the errors returned, in order.
    QStringList messages;

    // A rewrite's result, its error's text noted.
    UpdateResult Said(UpdateResult r) {
        // Only a failure adds a message, so a test that expects success can check that messages is
        // empty, and each failing call adds one entry.
        if (r.error)
            messages << WriteErrorText(*r.error);
        return r;
    }
    // A drawn word, or nothing; a missing dictionary's text noted.
    std::optional<QString> Drawn(const Expected<QString, WordError>& word) {
        // Only the missing-file error becomes a message. Any other failed draw yields nothing and
        // stays silent: a length without words, a draw past the reachable words, or a file too
        // short.
        if (word)
            return *word;
        if (word.error() == WordError::NoDictionary)
            messages << kNoDictionaryToRead;
        return std::nullopt;
    }

    void Put(const std::string& name, const std::string& bytes) {
        // Creates or truncates the file in binary mode, so the bytes land exactly as given.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The files of the folder, but for the lock file, which stays by design.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        // Lock files (leading dot and .lock suffix) are skipped, but other dot files such as a
        // writer's .nuovo file are listed. Sorting makes the result independent of directory
        // order.
        for (const auto& e : fs::directory_iterator(folder))
            if (const std::string name = e.path().filename().string();
                !(name.starts_with('.') && name.ends_with(".lock")))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }
    SectionTable Load() {
        SectionTable table;
        // Every caller expects a loadable file, so a failed load is reported here instead of
        // surfacing later as an empty table.
        EXPECT_TRUE(LoadSectionTable(folder, table));
        return table;
    }
};

// Records every notification of a rewrite as a short text.
class Recorder final : public WriteProgress {
public:
    // Each override appends one text, and tests compare the whole sequence, so any change in the
    // order of notifications fails them.
    void writingStarted() override { events.push_back("started"); }
    void sectionCleared(int length) override { events.push_back("cleared " + N(length)); }
    void sectionBegins(int length) override { events.push_back("begins " + N(length)); }
    void progress(int index, int total) override {
        events.push_back("progress " + N(index) + "/" + N(total));
    }
    void sectionDone(int length, int total) override {
        events.push_back("done " + N(length) + " " + N(total));
    }
    void written() override { events.push_back("written"); }
    std::vector<std::string> events;

private:
    static std::string N(int n) { return std::to_string(n); }
};

using fakes::Lists;

} // namespace

// --- the format the rewrite writes ---

TEST(DictionaryFormat, WritesHeaderDirectoryZeroFillAndSectionsBackToBack) {
    struct Case {
        const char* name;
        WordLists lists;
        std::map<std::size_t, std::string> fields; // every other byte after the header is zero
        std::string words;                         // from position 440
        std::size_t size;
    };
    // Sizes are 439 bytes plus the word bytes, padded to 455; "3 and 5 letters" has 12 + 10 word
    // bytes, so 461. End fields are one past the last byte: ASO, TRE, UNO and DUE end at 452,
    // where five letters start. Empty sections keep both fields zero, and wrong-length entries
    // (RE, ABC, CASSETTA) are dropped.
    const Case cases[] = {
        {"no words at all", {}, {}, "", 455},
        {"PALLA alone",
         Lists({{5, {"PALLA"}}}),
         {{StartAt(5), "     440"}, {EndAt(5), "     445"}},
         "PALLA",
         455},
        {"3 and 5 letters only, entries of other lengths dropped",
         Lists({{3, {"ASO", "RE", "TRE", "UNO", "DUE"}},
                {4, {"PALLA", "ABC"}},
                {5, {"PALLA", "CASSETTA", "CASSA"}}}),
         {{StartAt(3), Field(440)},
          {EndAt(3), Field(452)},
          {StartAt(5), Field(452)},
          {EndAt(5), Field(462)}},
         "ASOTREUNODUEPALLACASSA",
         461},
        {"Windows-1252 letters, a character beyond 16 bits dropped",
         Lists({{5,
                 {QString::fromUtf8("CAFFÈ"), QString::fromUtf8("ABC😀"),
                  QString::fromUtf8("€ŒA—Z")}}}),
         {{StartAt(5), Field(440)}, {EndAt(5), Field(450)}},
         "CAFF\xC8\x80\x8C"
         "A\x97Z",
         455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = FormatDictionary(c.lists);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(0, 199), HeaderText());
        // The expected file is built independently: zeros, the real header, the fields at their
        // offsets and the words at offset 439. Any byte a case does not name must be zero.
        std::string expected(c.size, '\0');
        expected.replace(0, 199, HeaderText());
        // Field texts are exactly 8 characters, so each replacement overwrites a field without
        // shifting later bytes.
        for (const auto& [offset, text] : c.fields)
            expected.replace(offset, 8, text);
        expected.replace(439, c.words.size(), c.words);
        EXPECT_EQ(bytes, expected);
    }
}

TEST(DictionaryFormat, HeaderIsTheTitleAndANoticeIn199Characters) {
    const std::string_view header = HeaderText();
    EXPECT_EQ(header.size(), 199u);
    EXPECT_TRUE(header.starts_with(
        "Vocabolario della lingua italiana per parole crociate e giochi di lettere"));
    EXPECT_NE(header.find("quirlano"), std::string_view::npos);
    // The header is padded with blanks to its fixed 199 characters.
    EXPECT_EQ(header.back(), ' ');
}

TEST(DictionaryFormat, PositionsThatTheFieldsCannotHoldAreRefused) {
    // 999,955 words of 10 letters and one of 9 end exactly at position 9,999,999.
    WordLists lists;
    // Index 7 holds ten-letter words and index 6 nine-letter ones, as the EndAt(10) check shows.
    // The words take 9,999,559 bytes, so the file is 439 + 9,999,559 = 9,999,998 bytes. Its end
    // field, one past the last position, is 9,999,999.
    const QString ten = "ABCDEFGHIJ";
    for (int i = 0; i < 999955; ++i)
        lists[7] << ten;
    lists[6] << "ABCDEFGHI";
    const std::string fits = FormatDictionary(lists);
    ASSERT_EQ(fits.size(), 9999998u);
    EXPECT_EQ(fits.substr(EndAt(10), 8), " 9999999");

    // One more byte, and the end would be 10,000,000.
    lists[6].clear();
    lists[7] << ten;
    // Trading the nine-letter word for another ten-letter one adds a byte, so the end field would
    // need eight digits. FormatDictionary then returns an empty string instead of a file with a
    // field it cannot hold.
    EXPECT_EQ(FormatDictionary(lists), "");
}

TEST(DictionaryFormat, NotifiesEachStepInOrderWithProgressEvery200Entries) {
    // Index 2 holds five-letter words and index 7 ten-letter ones, as "begins 5" and "done 10"
    // show. Progress comes only at written entries whose index is a multiple of 200: here 0 and
    // 400, since entry 200 has six characters. Totals count every entry, skipped ones included.
    // The ten-letter list gets no progress, because index 0 has eleven letters and index 1 is no
    // multiple of 200.
    WordLists lists;
    for (int j = 0; j < 401; ++j)
        lists[2] << (j == 200 ? "CORTA!" : "PALLA"); // the entry at 200 is skipped: no progress
    lists[7] = {"TROPPOCORTA", "ABCDEFGHIJ"};        // the written entry is at index 1
    Recorder recorder;
    FormatDictionary(lists, &recorder);
    const std::vector<std::string> expected = {
        "started",   "cleared 3", "cleared 4",      "cleared 5",        "cleared 6",  "cleared 7",
        "cleared 8", "cleared 9", "cleared 10",     "begins 3",         "done 3 0",   "begins 4",
        "done 4 0",  "begins 5",  "progress 0/401", "progress 400/401", "done 5 401", "begins 6",
        "done 6 0",  "begins 7",  "done 7 0",       "begins 8",         "done 8 0",   "begins 9",
        "done 9 0",  "begins 10", "done 10 2"};
    EXPECT_EQ(recorder.events, expected);
}

// --- reading the directory and the words ---

TEST_F(Dictionary, DirectoryFieldsAreReadAsTheGameReadsThem) {
    // The directory exercises each reading rule: the count is (end - start) / length rounded down,
    // and a field's number is its digits after blanks, up to the first other character. Blanks or
    // a sign read as 0, and an end before its start gives no words.
    Put("ALESSICO.DAT",
        HandMade({{StartAt(3), Field(440)},
                  {EndAt(3), Field(449)},   // 3 words
                  {StartAt(5), Field(449)}, // 5: zero end field, no words
                  {StartAt(6), Field(449)},
                  {EndAt(6), Field(470)},    // 21 bytes: 3 words, rounded down
                  {StartAt(7), "   12abc"},  // digits up to the first other character
                  {EndAt(7), "      26"},    // (26 - 12) / 7 = 2
                  {StartAt(8), "     500"},  // an end before its start: no words
                  {EndAt(8), "     100"},    //
                  {StartAt(9), "        "},  // blanks are 0
                  {EndAt(9), "      -9"},    // a sign is not a digit: 0
                  {StartAt(10), "99999999"}, // absurd but within a field
                  {EndAt(10), " 9999999"}},  //
                 "UNODUETRE"));
    // Lengths without fields read as {0, 0}. The table has a slot for each length from 3 to 15,
    // and indexing outside that throws instead of reaching another slot.
    const SectionTable table = Load();
    EXPECT_EQ(table[3], (Section{440, 3}));
    EXPECT_EQ(table[4], (Section{0, 0}));
    EXPECT_EQ(table[5], (Section{449, 0}));
    EXPECT_EQ(table[6], (Section{449, 3}));
    EXPECT_EQ(table[7], (Section{12, 2}));
    EXPECT_EQ(table[8], (Section{500, 0}));
    EXPECT_EQ(table[9], (Section{0, 0}));
    // A start far past the file is kept as read; only the count drops to 0, because the end
    // 9,999,999 lies before it.
    EXPECT_EQ(table[10], (Section{99999999, 0}));
    EXPECT_EQ(table[15], (Section{0, 0}));
    EXPECT_THROW(table[2], std::out_of_range);
    EXPECT_THROW(table[16], std::out_of_range);
}

TEST_F(Dictionary, AMissingOrUnreadableFileLeavesAnEmptyTable) {
    // A failed load resets the table, so sections from an earlier file never outlive a missing
    // one.
    SectionTable table;
    table[5] = {440, 7};
    EXPECT_FALSE(LoadSectionTable(folder, table));
    EXPECT_EQ(table, SectionTable());

    // A folder with the dictionary's name cannot be read as a file, and loading fails the same
    // way.
    fs::create_directory(folder / "ALESSICO.DAT"); // a folder is not a dictionary
    table[5] = {440, 7};
    EXPECT_FALSE(LoadSectionTable(folder, table));
    EXPECT_EQ(table, SectionTable());
}

TEST_F(Dictionary, FileIsFoundWhateverTheCaseOfItsName) {
    // Each pass empties the folder first, so only one spelling of the name is present at a time.
    for (const char* name : {"alessico.dat", "ALESSICO.dat", "Alessico.Dat"}) {
        SCOPED_TRACE(name);
        for (const auto& f : Files())
            fs::remove(folder / f);
        Put(name, FormatDictionary(Lists({{5, {"PALLA", "GATTO"}}})));
        // A file with the same stem but another extension must neither be read as the dictionary
        // nor removed by the rewrite.
        Put("aLESSICO.nEW", "left by a rewrite that was interrupted");
        const SectionTable table = Load();
        // Word indices start at 1, so 2 is GATTO.
        EXPECT_EQ(ReadWord(folder, table, 5, 2), "GATTO");
        EXPECT_EQ(ReadSection(folder, table, 5), (std::vector<QString>{"PALLA", "GATTO"}));

        // The rewrite replaces that very file and leaves no file of its own.
        SectionTable reloaded;
        Recorder recorder;
        EXPECT_EQ(Said(WriteDictionary(folder, Lists({{6, {"ALBERO"}}}), recorder, reloaded)),
                  WriteResult::Written);
        // The rewrite keeps the spelling it found, so the folder holds that name and the untouched
        // .nEW file.
        std::vector<std::string> expected{name, "aLESSICO.nEW"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        EXPECT_EQ(ReadWord(folder, reloaded, 6, 1), "ALBERO");
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(Dictionary, WordsOutsideTheFileOrTheSectionAreNeverHandedOn) {
    // The directory claims three words of 5 letters, the file ends inside the third.
    const std::string bytes =
        HandMade({{StartAt(5), Field(440)}, {EndAt(5), Field(455)}}, "PALLAGATTOCAS", 0);
    // Minimum 0 turns padding off, so the file ends after 13 word bytes, at 452. The directory's
    // 15 bytes promise three words, but only 13 exist.
    ASSERT_EQ(bytes.size(), 452u);
    Put("ALESSICO.DAT", bytes);
    SectionTable table = Load();
    ASSERT_EQ(table[5], (Section{440, 3}));
    EXPECT_EQ(ReadWord(folder, table, 5, 1), "PALLA");
    EXPECT_EQ(ReadWord(folder, table, 5, 2), "GATTO");
    // The third word would need positions 450 to 454, but the file ends at 452. It is refused, not
    // returned short.
    EXPECT_EQ(ReadWord(folder, table, 5, 3), std::nullopt);
    EXPECT_EQ(ReadSection(folder, table, 5), (std::vector<QString>{"PALLA", "GATTO"}));
    // Index 0, a negative index and one past the count are all refused.
    for (int k : {0, -1, 4})
        EXPECT_EQ(ReadWord(folder, table, 5, k), std::nullopt) << k;
    // 2 and 16 are outside the table, and 4 has no section.
    for (int length : {2, 16, 4})
        EXPECT_EQ(ReadWord(folder, table, length, 1), std::nullopt) << length;

    // A directory that points far beyond the file reads nothing and allocates nothing.
    SectionTable absurd;
    // Each entry must be rejected without reading: a start past the file, the largest int for
    // start and count, a negative start, and a start of 0.
    absurd[5] = {99999999, 33333333};
    absurd[6] = {INT32_MAX, INT32_MAX};
    absurd[7] = {-5, 3};
    absurd[8] = {0, 3}; // no start: not the header's bytes either
    for (int length : {5, 6, 7, 8}) {
        EXPECT_EQ(ReadWord(folder, absurd, length, 1), std::nullopt);
        EXPECT_EQ(ReadWord(folder, absurd, length, 2), std::nullopt);
        EXPECT_TRUE(ReadSection(folder, absurd, length).empty());
    }
    // 0.99 would draw a word near the end of INT32_MAX words, and still nothing may be read.
    random.values = {0.99};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, absurd, 6, random)), std::nullopt);
}

TEST_F(Dictionary, AFileShorterThanItsDirectoryYieldsNoWord) {
    // Cut inside the entry of 5 letters: its end field is gone, and the words with it.
    const std::string whole = FormatDictionary(Lists({{3, {"UNO"}}, {5, {"PALLA"}}}));
    // EndAt(5) is offset 240, so 243 bytes remain. Length 3's fields are whole, but only the first
    // three characters of length 5's end field survive, and those blanks read as 0.
    Put("ALESSICO.DAT", whole.substr(0, EndAt(5) + 3));
    SectionTable table = Load();
    EXPECT_EQ(table[3], (Section{440, 1}));
    EXPECT_EQ(table[5].count, 0);
    // The table still promises a three-letter word at 440, but the file ends at 243 bytes.
    EXPECT_EQ(ReadWord(folder, table, 3, 1), std::nullopt);
    EXPECT_TRUE(ReadSection(folder, table, 3).empty());
    random.values = {0.0};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 3, random)), std::nullopt);
    // The file exists, so this failed draw is not the missing-dictionary error and adds no
    // message.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Dictionary, RandomWordIsTheDrawnOneOfItsLength) {
    Put("ALESSICO.DAT", FormatDictionary(Lists({{5, {"PALLA", "GATTO", "ZUPPA"}}})));
    SectionTable table = Load();
    // The draws fit word floor(r × count) + 1: 0.34 × 3 = 1.02 gives the second word, and 0.67 × 3
    // = 2.01 the third.
    const std::pair<double, const char*> draws[] = {
        {0.0, "PALLA"}, {0.34, "GATTO"}, {0.5, "GATTO"}, {0.67, "ZUPPA"}, {0.9999, "ZUPPA"}};
    for (const auto& [r, word] : draws) {
        random.values = {r};
        EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), word) << r;
    }
    EXPECT_EQ(random.reseeds, 5); // every call reseeds
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Dictionary, RandomWordFailsQuietly) {
    // 40,000 words of 5 letters: the game's 16-bit draw reaches only the first 32,767.
    std::string words = Repeat("AAAAA", 32766) + "BBBBB" + "CCCCC" + Repeat("DDDDD", 7232);
    // The words are 32,766 A words, then B as word 32,767 and C as word 32,768, then 7,232 D
    // words: 40,000 in all.
    Put("ALESSICO.DAT",
        HandMade({{StartAt(5), Field(440)}, {EndAt(5), Field(440 + 5 * 40000)}}, words));
    SectionTable table = Load();
    ASSERT_EQ(table[5].count, 40000);

    // 32,766.5 / 40,000 × 40,000 lands on word 32,767, the last reachable one. The next draw lands
    // on C, one past it, and gets nothing.
    random.values = {32766.5 / 40000};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), "BBBBB");
    random.values = {32767.5 / 40000};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), std::nullopt);
    // No words of 4 letters: the read position is 0. Lengths outside 3..15.
    for (int length : {4, 2, 16, -1}) {
        random.values = {0.5};
        EXPECT_EQ(Drawn(ReadRandomWord(folder, table, length, random)), std::nullopt) << length;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Dictionary, RandomWordWithoutAFileSaysSo) {
    // The folder holds no dictionary, so even a plausible table gives no word. This is the only
    // case that yields NoDictionary and its message.
    SectionTable table;
    table[5] = {440, 3};
    const auto word = ReadRandomWord(folder, table, 5, random);
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error(), WordError::NoDictionary);
    EXPECT_EQ(Drawn(word), std::nullopt);
    EXPECT_EQ(messages, QStringList{"Errore 0002: Non trovato file di vocabolario aLESSICO.DAT"});
}

// --- the rewrite ---

TEST_F(Dictionary, EveryWordWrittenIsReadBack) {
    WordLists lists;
    // Besides ASCII letters the words use accented vowels, € and Œ, so the round trip covers
    // single-byte codes above 127.
    const QString letters = QString::fromUtf8("ABCDEFGHILMNOPQRSTUVZÀÈÉÌÒÙJKWXY€Œ");
    unsigned seed = 7;
    for (int length = 3; length <= 10; ++length) {
        for (int i = 0; i < 300 * length; ++i) {
            QString word;
            for (int c = 0; c < length; ++c) {
                // A fixed linear congruential step makes the lists the same on every run. There
                // are 300 × length words per length: 900 of three letters up to 3,000 of ten.
                seed = seed * 1103515245u + 12345u;
                word += letters[qsizetype((seed >> 16) % unsigned(letters.size()))];
            }
            ListOf(lists, length) << word;
        }
    }
    Recorder recorder;
    SectionTable table;
    table[5] = {1, 1}; // stale: the rewrite reloads it
    ASSERT_EQ(Said(WriteDictionary(folder, lists, recorder, table)), WriteResult::Written);
    EXPECT_EQ(recorder.events.back(), "written");
    // There was no dictionary, so the rewrite creates ALESSICO.DAT and leaves no other file
    // behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"ALESSICO.DAT"});
    EXPECT_EQ(table, Load());
    EXPECT_TRUE(CheckDictionaryFile(folder / "ALESSICO.DAT").empty());
    for (int length = 3; length <= 10; ++length) {
        SCOPED_TRACE(length);
        const QStringList& list = ListOf(lists, length);
        ASSERT_EQ(table[length].count, list.size());
        const std::vector<QString> section = ReadSection(folder, table, length);
        EXPECT_EQ(QStringList(section.begin(), section.end()), list);
        // Every 97th word from the first is read by its 1-based index and compared.
        for (int k = 1; k <= table[length].count; k += 97)
            EXPECT_EQ(ReadWord(folder, table, length, k), list[k - 1]);
    }
}

TEST_F(Dictionary, AFailedRewriteKeepsTheOldFileAndTable) {
    const std::string old = FormatDictionary(Lists({{5, {"PALLA"}}}));
    // Each step of replacing the file fails in turn. Whichever fails, the old bytes, the table and
    // the folder's contents stay as they were, and no written event is sent.
    for (auto step : {platform::ReplaceStep::Create, platform::ReplaceStep::Write,
                      platform::ReplaceStep::Flush, platform::ReplaceStep::Rename}) {
        SCOPED_TRACE(int(step));
        Put("ALESSICO.DAT", old);
        SectionTable table = Load();
        const SectionTable before = table;
        messages.clear();
        Recorder recorder;
        {
            // As a crash or a full disk would, before the new file takes the old one's place.
            fakes::ReplaceFault fault([&](platform::ReplaceStep s) { return s == step; });
            // The result is taken inside the block, whose end closes the fault's lifetime before
            // the folder is inspected.
            const UpdateResult r =
                Said(WriteDictionary(folder, Lists({{6, {"ALBERO"}}}), recorder, table));
            EXPECT_EQ(r.result, WriteResult::Failed);
            ASSERT_TRUE(r.error);
            EXPECT_EQ(r.error->kind, WriteError::Kind::ReplaceFailed);
        }
        EXPECT_EQ(Get("ALESSICO.DAT"), old);
        EXPECT_EQ(table, before);
        EXPECT_EQ(Files(), std::vector<std::string>{"ALESSICO.DAT"});
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("errore di scrittura sul disco"));
        EXPECT_TRUE(messages[0].contains("rimasto com'era"));
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "written"), 0);
    }
}

// The bar follows the bytes on their way to the disk: each notification of a word comes once
// the new file holds the bytes up to that word, and not much later.
TEST_F(Dictionary, TheRewritesProgressFollowsTheBytesWritten) {
    struct Seen {
        int length, index;
        int64_t size; // of the new file at that moment; -1 while there is none
    };
    class NewFileSize final : public WriteProgress {
    public:
        NewFileSize(fs::path folder, std::vector<Seen>& seen) : folder_(folder), seen_(seen) {}
        void sectionBegins(int length) override { length_ = length; }
        // Each progress call records the current length, the entry index and the .nuovo file's
        // size at that moment.
        void progress(int index, int) override { seen_.push_back({length_, index, Size()}); }

    private:
        int64_t Size() const {
            // The new file is found by its .nuovo suffix; -1 means it does not exist yet.
            for (const auto& e : fs::directory_iterator(folder_))
                if (e.path().filename().string().ends_with(".nuovo"))
                    return int64_t(e.file_size());
            return -1;
        }
        fs::path folder_;
        std::vector<Seen>& seen_;
        int length_ = 0;
    };
    Put("ALESSICO.DAT", FormatDictionary(Lists({{5, {"PALLA"}}})));
    WordLists lists;
    for (int i = 0; i < 20000; ++i) {
        // Five-digit numbers with '0' turned into 'A' keep the 20,000 five-letter words distinct.
        // The eight-letter words are PAROL plus three digits.
        const QString n = QString::number(i).rightJustified(5, QLatin1Char('0'));
        ListOf(lists, 5) << QString(n).replace(QLatin1Char('0'), QLatin1Char('A'));
        if (i < 10000)
            ListOf(lists, 8) << QStringLiteral("PAROL") + n.right(3);
    }
    std::vector<Seen> seen;
    NewFileSize sink(folder, seen);
    SectionTable table;
    ASSERT_EQ(WriteDictionary(folder, lists, sink, table), WriteResult::Written);
    const int64_t whole = int64_t(Get("ALESSICO.DAT").size());
    // Progress comes every 200 entries: 20,000 / 200 = 100 calls for five letters and 10,000 / 200
    // = 50 for eight, 150 in all.
    ASSERT_EQ(seen.size(), 150u);
    int64_t last = 0;
    for (const Seen& s : seen) {
        SCOPED_TRACE(std::to_string(s.length) + " " + std::to_string(s.index));
        // Where the word ends in the file: the sections follow one another from 440.
        const int64_t end =
            439 + (s.length == 8 ? 5 * 20000 : 0) + int64_t(s.length) * (s.index + 1);
        // The eight-letter section starts after 100,000 bytes of five-letter words. Its entry at
        // index 200 ends at 439 + 100,000 + 8 × 201 = 102,047, so the file must reach that size
        // and lag it by less than 64 KiB.
        EXPECT_GE(s.size, end);
        EXPECT_LT(s.size, end + 64 * 1024);
        EXPECT_GE(s.size, last);
        last = s.size;
    }
    // whole is 439 + 100,000 + 80,000 = 180,439 bytes. The first report must come before half of
    // it is written.
    EXPECT_LT(seen.front().size, whole / 2);
}

// Another writer's new file, half written (an older program's fixed name, or a live writer's
// own), is neither taken over nor removed: only the writer itself renames or removes it.
TEST_F(Dictionary, ARewriteLeavesOtherWritersNewFilesAlone) {
    const std::string old = FormatDictionary(Lists({{5, {"PALLA"}}}));
    Put("ALESSICO.DAT", old);
    // getppid names a running process, so this file stands for a live writer's own. Its leading
    // dot puts it first in the sorted list.
    const std::string live = ".ALESSICO.DAT." + std::to_string(::getppid()) + "-0.nuovo";
    Put("ALESSICO.new", old.substr(0, 300));
    Put(live, old.substr(0, 300));
    SectionTable table = Load();
    EXPECT_EQ(ReadWord(folder, table, 5, 1), "PALLA");

    Recorder recorder;
    ASSERT_EQ(Said(WriteDictionary(folder, Lists({{5, {"GATTO"}}}), recorder, table)),
              WriteResult::Written);
    // Both half-written files survive unchanged, while ALESSICO.DAT now holds the new word.
    EXPECT_EQ(Files(), (std::vector<std::string>{live, "ALESSICO.DAT", "ALESSICO.new"}));
    EXPECT_EQ(Get("ALESSICO.new"), old.substr(0, 300));
    EXPECT_EQ(ReadWord(folder, table, 5, 1), "GATTO");
}

TEST_F(Dictionary, TooManyWordsKeepTheOldFile) {
    Put("ALESSICO.DAT", FormatDictionary(Lists({{5, {"PALLA"}}})));
    SectionTable table = Load();
    WordLists lists;
    // 1,000,000 ten-letter words need 10,000,000 bytes, more than the 8-character fields can
    // place. The rewrite fails and the old file still reads PALLA.
    for (int i = 0; i < 1000000; ++i)
        lists[7] << "ABCDEFGHIJ";
    Recorder recorder;
    const UpdateResult r = Said(WriteDictionary(folder, lists, recorder, table));
    EXPECT_EQ(r.result, WriteResult::Failed);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, WriteError::Kind::TooManyWords);
    EXPECT_EQ(ReadWord(folder, table, 5, 1), "PALLA");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("troppe"));
}

// --- checking a file ---

TEST_F(Dictionary, CheckTellsWhatIsWrongWithTheDirectory) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> problems; // the start of each sentence
    };
    // A problem must start with the given text, and the counts must match, so an extra complaint
    // fails the case. Each section is expected where the previous non-empty one ends, from 440.
    // Out of order, three letters start at 445 instead of 440, then five letters at 440 instead of
    // 448, where three end.
    const Case cases[] = {
        {"as written", FormatDictionary(Lists({{3, {"UNO"}}, {5, {"PALLA"}}})), {}},
        {"no words", FormatDictionary({}), {}},
        {"first section after 440",
         HandMade({{StartAt(5), Field(441)}, {EndAt(5), Field(446)}}, "xPALLA"),
         {"5 lettere: la sezione comincia alla posizione 441 invece che alla 440"}},
        {"a gap between sections",
         HandMade({{StartAt(3), Field(440)},
                   {EndAt(3), Field(443)},
                   {StartAt(5), Field(444)},
                   {EndAt(5), Field(449)}},
                  "UNOxPALLA"),
         {"5 lettere: la sezione comincia alla posizione 444 invece che alla 443, dove finisce"}},
        {"sections out of order",
         HandMade({{StartAt(3), Field(445)},
                   {EndAt(3), Field(448)},
                   {StartAt(5), Field(440)},
                   {EndAt(5), Field(445)}},
                  "PALLAUNO"),
         {"3 lettere: la sezione comincia alla posizione 445 invece che alla 440",
          "5 lettere: la sezione comincia alla posizione 440 invece che alla 448"}},
        {"not a whole number of words",
         HandMade({{StartAt(5), Field(440)}, {EndAt(5), Field(447)}}, "PALLAGA"),
         {"5 lettere: la sezione è lunga 7 byte, che non sono un multiplo di 5"}},
        {"beyond the end of the file",
         HandMade({{StartAt(5), Field(440)}, {EndAt(5), Field(460)}}, "PALLAGATTO"),
         {"5 lettere: la sezione finisce alla posizione 460, oltre la fine del file (455 byte)"}},
        {"start without end",
         HandMade({{StartAt(5), Field(440)}}, "PALLA"),
         {"5 lettere: l'indice ha l'inizio ma non la fine"}},
        {"garbage",
         HandMade({{StartAt(4), "ABCDEFGH"}, {EndAt(4), Field(444)}}, "CASA"),
         {"4 lettere: il campo di inizio non è un numero"}},
        {"shorter than the directory",
         FormatDictionary({}).substr(0, 300),
         {"il file è lungo 300 byte"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("d.dat", c.bytes);
        const auto problems = CheckDictionaryFile(folder / "d.dat");
        ASSERT_EQ(problems.size(), c.problems.size()) << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems[i].starts_with(c.problems[i])) << problems[i];
    }
}

// A rewrite killed at any moment leaves the old dictionary or the new one, whole and readable.
TEST_F(Dictionary, ARewriteKilledAnywhereLeavesAWholeDictionary) {
    WordLists small, large;
    ListOf(small, 5) = {"PALLA", "CASSA"};
    for (int i = 0; i < 3000; ++i) {
        QString word = QStringLiteral("AAAAAA");
        // Each word spells i in base 26 with A as 0, lowest digit first, so the 3,000 six-letter
        // words are distinct.
        for (int k = 0, n = i; k < 6; ++k, n /= 26)
            word[k] = QChar('A' + n % 26);
        ListOf(large, 6).push_back(word);
    }
    // a and b are the exact bytes a finished rewrite of either list leaves.
    const std::string a = FormatDictionary(small), b = FormatDictionary(large);
    WriteProgress quiet;
    SectionTable table;
    // The folder starts with a whole small dictionary, so there is always an old file to keep.
    ASSERT_EQ(Said(WriteDictionary(folder, small, quiet, table)), WriteResult::Written);
    const int landed = fakes::KillWhileWriting(
        150, 4000,
        [&](int n) {
            WriteProgress none;
            SectionTable mine;
            // Odd runs write the large list and even runs the small one, so a kill can interrupt a
            // change in either direction.
            WriteDictionary(folder, n % 2 ? large : small, none, mine);
        },
        [&](int) {
            // After each cut-off rewrite, the file must equal one format byte for byte, pass the
            // check and yield a word.
            const std::string now = Get("ALESSICO.DAT");
            EXPECT_TRUE(now == a || now == b) << now.size();
            EXPECT_TRUE(CheckDictionaryFile(folder / "ALESSICO.DAT").empty());
            EXPECT_TRUE(ReadWord(folder, Load(), 5, 1) || ReadWord(folder, Load(), 6, 1));
        });
    EXPECT_GT(landed, 75);
    // The next rewrite works, over whatever a killed one left.
    EXPECT_EQ(Said(WriteDictionary(folder, small, quiet, table)), WriteResult::Written);
    // What killed rewrites left does not outlast the next rewrite: only ALESSICO.DAT remains.
    EXPECT_EQ(Get("ALESSICO.DAT"), a);
    EXPECT_EQ(Files(), std::vector<std::string>{"ALESSICO.DAT"});
}

// --- other programs beside this one ---

// Another program rewrote the file after the table was read: with the old table the word game
// would read across the new file's sections ("UNOGA").
TEST_F(Dictionary, TheNextWordComesFromTheFileAsItIsNow) {
    Put("ALESSICO.DAT", FormatDictionary(Lists({{5, {"PALLA"}}})));
    SectionTable table = Load();
    SectionTable theirs;
    Recorder quiet;
    ASSERT_EQ(
        Said(WriteDictionaryFile(folder / "ALESSICO.DAT",
                                 Lists({{3, {"UNO"}}, {5, {"GATTO", "ZUPPA"}}}), quiet, theirs)),
        WriteResult::Written);
    random.values = {0.0};
    // The draw reloads the directory from the file as it is now. The word therefore comes from the
    // new five-letter section, and the caller's table becomes the fresh one.
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), "GATTO");
    EXPECT_EQ(table, theirs);
    random.values = {0.99};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), "ZUPPA");

    // Changed in place, same size and name: the modification time tells.
    std::string bytes = Get("ALESSICO.DAT");
    bytes.replace(bytes.find("GATTO"), 5, "TOPPA");
    Put("ALESSICO.DAT", bytes);
    // Size and name are unchanged, so only the modification time, moved 2 seconds on, can show the
    // change.
    fs::last_write_time(folder / "ALESSICO.DAT",
                        fs::last_write_time(folder / "ALESSICO.DAT") + std::chrono::seconds(2));
    random.values = {0.0};
    EXPECT_EQ(Drawn(ReadRandomWord(folder, table, 5, random)), "TOPPA");
    EXPECT_TRUE(messages.isEmpty());
}

// Every writer keeps what it cannot safely replace as it is, and names it.
TEST_F(Dictionary, WhatARewriteMustNotReplaceIsLeftAloneAndNamed) {
    using namespace std::chrono_literals;
    const std::string good = FormatDictionary(Lists({{3, {"UNO"}}, {5, {"PALLA", "GATTO"}}}));
    QTemporaryDir elsewhere;
    const fs::path outside = fs::path(elsewhere.path().toStdString()) / "ALESSICO.DAT";
    const fs::path file = folder / "ALESSICO.DAT";
    // holder is the pid of the child holding the lock, or -1. It is reset after each case, so only
    // that case's child is killed.
    pid_t holder = -1;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* said;
        fs::path kept; // the file whose bytes must not change
        WriteError::Kind kind;
    } cases[] = {
        {"a text file", [&] { Put("ALESSICO.DAT", "caro diario,\r\noggi...\r\n"); },
         "non è un dizionario", file, WriteError::Kind::Unusable},
        {"a directory field damaged",
         [&] {
             std::string bytes = good;
             // "   4x3 " makes the five-letter start field unreadable as a number.
             bytes.replace(StartAt(5), 8, "   4x3 ");
             Put("ALESSICO.DAT", bytes);
         },
         "5 lettere: il campo di inizio non è un numero", file, WriteError::Kind::Disagrees},
        {"a section moved off its place",
         [&] {
             std::string bytes = good;
             // Field(444) moves the five-letter section off 443, where the three-letter one ends.
             bytes.replace(StartAt(5), 8, Field(444));
             Put("ALESSICO.DAT", bytes);
         },
         "alessico check", file, WriteError::Kind::Disagrees},
        {"a read-only file",
         [&] {
             Put("ALESSICO.DAT", good);
             // With owner and group read only, the update must fail and the file's bytes must stay
             // as they are.
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
         },
         "sola lettura", file, WriteError::Kind::ReadOnly},
        {"a link out of the folder",
         [&] {
             std::ofstream(outside, std::ios::binary) << good;
             // The link points into another temporary folder. With options.within set to folder,
             // the update must refuse it and leave the target's bytes unchanged.
             fs::create_symlink(outside, file);
         },
         "fuori dalla cartella", outside, WriteError::Kind::LinkOutside},
        {"a folder",
         [&] { fs::create_directory(file); },
         "ALESSICO.DAT è una cartella",
         {},
         WriteError::Kind::Unusable},
        {"another program writing",
         [&] {
             Put("ALESSICO.DAT", good);
             int ready[2];
             // The pipe makes the parent wait until the child has taken the exclusive lock, so the
             // update always finds the file busy.
             ASSERT_EQ(::pipe(ready), 0);
             holder = ::fork();
             // The child holds the lock and stays in pause until the case kills it.
             if (holder == 0) {
                 platform::FileLock lock;
                 platform::FileLock::Take(file, platform::FileLock::Kind::Exclusive, 0ms, lock);
                 (void)!::write(ready[1], "x", 1);
                 ::pause();
                 ::_exit(0);
             }
             char c;
             ASSERT_EQ(::read(ready[0], &c, 1), 1);
             ::close(ready[0]);
             ::close(ready[1]);
         },
         "in uso da un altro programma", file, WriteError::Kind::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The folder case names no kept file, so nothing is compared for it.
        const std::string before = c.kept.empty() ? "" : fakes::ReadBytes(c.kept);
        SectionTable table;
        // This table matches no file on disk, and a failed update must leave it exactly as it was.
        table[5] = {440, 7};
        const SectionTable tableBefore = table;
        messages.clear();
        Recorder recorder;
        UpdateOptions options;
        options.within = folder;
        // A zero wait turns a held lock into an immediate Busy failure.
        options.lockWait = 0ms;
        const UpdateResult r = Said(UpdateDictionaryFile(
            file,
            [](WordLists& words, bool) {
                ListOf(words, 5) << "ZUPPA";
                return true;
            },
            recorder, table, options));
        EXPECT_EQ(r.result, WriteResult::Failed);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->kind, c.kind);
        EXPECT_EQ(r.error->file, file);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.said))) << messages[0].toStdString();
        // Each message names the file as well as the problem.
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(file.string())));
        if (!c.kept.empty()) {
            EXPECT_EQ(fakes::ReadBytes(c.kept), before);
        }
        EXPECT_EQ(table, tableBefore);
        // The child is killed and reaped, so no process holds the lock into the next case.
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
            holder = -1;
        }
        // remove_all also clears the folder case. Removing the link leaves its outside target,
        // which the next line removes.
        fs::remove_all(file);
        fs::remove(outside);
    }
}

TEST_F(Dictionary, ALinkWithinTheFolderIsFollowedAndKept) {
    fs::create_directory(folder / "mio");
    Put("mio/parole.dat", FormatDictionary(Lists({{5, {"PALLA"}}})));
    // This is a relative link inside the folder. After the rewrite it is still a link, and its
    // target holds the new word.
    fs::create_symlink("mio/parole.dat", folder / "ALESSICO.DAT");
    SectionTable table;
    Recorder recorder;
    ASSERT_EQ(Said(WriteDictionary(folder, Lists({{5, {"GATTO"}}}), recorder, table)),
              WriteResult::Written);
    EXPECT_TRUE(fs::is_symlink(folder / "ALESSICO.DAT"));
    EXPECT_EQ(ReadWord(folder, table, 5, 1), "GATTO");
    // mio has no ALESSICO.DAT of its own, so reading there finds nothing. The words are read
    // straight from the target.
    EXPECT_EQ(ReadSection(folder / "mio", table, 5), std::vector<QString>{});
    EXPECT_EQ(ReadSectionFromFile(folder / "mio/parole.dat", table, 5),
              std::vector<QString>{"GATTO"});
}

// The words of the file as it is when the lock is taken reach `change`; Unchanged writes
// nothing; `expected` tells whether another program wrote meanwhile.
TEST_F(Dictionary, AnUpdateStartsFromTheFileAsItIsNow) {
    Put("ALESSICO.DAT", FormatDictionary(Lists({{5, {"PALLA"}}})));
    SectionTable table = Load();
    // source() records the file state the table came from. Passed as expected, it lets the update
    // tell whether another program wrote since.
    const auto readThen = table.source();
    Recorder recorder;
    SectionTable theirs;
    ASSERT_EQ(Said(WriteDictionary(folder, Lists({{5, {"PALLA", "GATTO"}}}), recorder, theirs)),
              WriteResult::Written);

    WordLists seen;
    UpdateOptions options;
    options.expected = readThen;
    const std::string before = Get("ALESSICO.DAT");
    UpdateResult r = Said(UpdateDictionaryFile(
        folder / "ALESSICO.DAT",
        [&](WordLists& words, bool existed) {
            EXPECT_TRUE(existed);
            seen = words;
            // Returning false means nothing needs writing: the result is Unchanged and the file
            // keeps its bytes.
            return false;
        },
        recorder, table, options));
    EXPECT_EQ(r.result, WriteResult::Unchanged);
    EXPECT_TRUE(r.changedMeanwhile);
    EXPECT_EQ(ListOf(seen, 5), (QStringList{"PALLA", "GATTO"}));
    EXPECT_EQ(Get("ALESSICO.DAT"), before);
    // Even without a write, the table is reloaded from the file as it is now.
    EXPECT_EQ(table, theirs);

    // The expectation now matches the file, so no change is reported, and ZUPPA is appended after
    // PALLA and GATTO.
    options.expected = table.source();
    r = Said(UpdateDictionaryFile(
        folder / "ALESSICO.DAT",
        [&](WordLists& words, bool) {
            ListOf(words, 5) << "ZUPPA";
            return true;
        },
        recorder, table, options));
    EXPECT_EQ(r.result, WriteResult::Written);
    EXPECT_FALSE(r.changedMeanwhile);
    EXPECT_EQ(ReadSection(folder, table, 5), (std::vector<QString>{"PALLA", "GATTO", "ZUPPA"}));
    EXPECT_TRUE(messages.isEmpty());
}
