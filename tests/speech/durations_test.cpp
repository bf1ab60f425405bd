// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/durations.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;
using namespace speech;

namespace {

// A program folder whose recordings have sizes 1000 + cell.
void MakeVoice(const fs::path& folder) {
    fs::create_directories(folder / "wav");
    for (int cell = 0; cell < kDurationCells; ++cell) {
        // substr(4) drops the four-character "wav\\" prefix, so "wav\\CI.WAV" becomes "CI.WAV" and
        // then "ci.wav".
        std::string name = DurationFileName(cell).substr(4);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        // Each file holds 1000 + cell bytes, so every cell gets its own size: cell 22 is 1022
        // bytes. The names are lower case while DurationFileName gives upper case, so the
        // measuring has to find recordings whatever their case.
        std::ofstream(folder / "wav" / name, std::ios::binary) << std::string(1000 + cell, 'x');
    }
}

} // namespace

// Cells follow the order of kUnitFiles in the engine test: 0 is A, 9 is X, 22 is CI and 32 is EI.
// Each name has a backslash and upper case.
TEST(Durations, FileNamesFollowTheCells) {
    EXPECT_EQ(DurationFileName(0), "wav\\A.WAV");
    EXPECT_EQ(DurationFileName(9), "wav\\X.WAV");
    EXPECT_EQ(DurationFileName(22), "wav\\CI.WAV");
    EXPECT_EQ(DurationFileName(32), "wav\\EI.WAV");
}

TEST(Durations, MeasuresEveryRecordingWhateverItsCase) {
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    MakeVoice(folder);
    const MeasureResult measured = MeasureUnitDurations(folder);
    ASSERT_TRUE(measured.ok()) << measured.missingFile;
    // The measured duration is the byte size of the recording itself, so cell k must read back
    // 1000 + k.
    for (int cell = 0; cell < kDurationCells; ++cell)
        EXPECT_EQ(measured.durations[std::size_t(cell)], 1000 + cell);
}

TEST(Durations, NamesTheFirstMissingRecording) {
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    MakeVoice(folder);
    // Cells 24 (GL) and 32 (EI) are both gone. The result names only GL, the first one met in cell
    // order.
    fs::remove(folder / "wav" / "gl.wav");
    fs::remove(folder / "wav" / "ei.wav");
    EXPECT_EQ(MeasureUnitDurations(folder).missingFile, "wav\\GL.WAV");
    // A folder that does not exist fails at the very first cell, A.
    EXPECT_EQ(MeasureUnitDurations(folder / "nowhere").missingFile, "wav\\A.WAV");
}

// A recording too large to be played would set a pause of hours: it stops the start as a
// missing one does, named.
TEST(Durations, ARecordingTooLargeToPlayIsNamed) {
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    MakeVoice(folder);
    // 2 GiB is over the limit, so tooLarge is set beside the name, which tells this failure apart
    // from a plain missing file.
    fs::resize_file(folder / "wav" / "b.wav", 2ull << 30); // sparse: no disk used
    const MeasureResult measured = MeasureUnitDurations(folder);
    EXPECT_FALSE(measured.ok());
    EXPECT_TRUE(measured.tooLarge);
    EXPECT_EQ(measured.missingFile, "wav\\B.WAV");
    fs::resize_file(folder / "wav" / "b.wav", 64u << 20); // the largest that plays
    EXPECT_TRUE(MeasureUnitDurations(folder).ok());
}

// The table shows these rules. A one-letter unit is padded with a space to two characters, a
// two-letter unit is kept, "spazio" becomes "sp" and punctuation becomes empty. The mouth is 0 for
// a, 1 for e, 2 for i, 3 for o and u, and 4 for everything else. Digits, punctuation and letters
// without a cell get none.
TEST(Durations, KeysMouthsAndCells) {
    struct Case {
        const char* unit;
        const char* key;
        int mouth;
        int cell; // -1: none
    } cases[] = {
        {"a", "a ", 0, 0},   {"aa", "aa", 0, 27},     {"e", "e ", 1, 4},   {"ee", "ee", 1, 28},
        {"ei", "ei", 1, 32}, {"i", "i ", 2, 8},       {"ii", "ii", 2, 29}, {"o", "o ", 3, 13},
        {"oo", "oo", 3, 30}, {"u", "u ", 3, 19},      {"uu", "uu", 3, 31}, {"x", "x ", 4, 9},
        {"gn", "gn", 4, 25}, {"spazio", "sp", 4, -1}, {",", "", 4, -1},    {"?", "", 4, -1},
        {"3", "3 ", 4, -1},  {"ñ", "ñ ", 4, -1},      {"A", "A ", 4, 0}, // mouths compare exactly,
                                                                         // cells upper-case the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string key = UnitKey(c.unit);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(MouthShape(key), c.mouth);
        EXPECT_EQ(DurationCell(key).value_or(-1), c.cell);
    }
}

TEST(Durations, PauseFollowsSizeAndSpeed) {
    // Only cell 0 is set, the rest stay zero, and "a " reads cell 0.
    UnitDurations d{};
    d[0] = 11025;
    // The expected values fit bytes / (600 × (speed − 120)): 11025 / 6000 = 1.8375 at 130, 11025 /
    // 18000 = 0.6125 at 150, and 11025 / 102000 ≈ 0.1081 at 290.
    EXPECT_DOUBLE_EQ(PauseSeconds("a ", d, 130), 1.8375);
    EXPECT_DOUBLE_EQ(PauseSeconds("a ", d, 150), 0.6125);
    EXPECT_NEAR(PauseSeconds("a ", d, 290), 0.108, 0.0005);
    for (int speed : {130, 200, 290}) {
        // The blank key "sp" and the empty key of punctuation always take a fixed 0.2 s at every
        // speed, whatever the durations hold.
        EXPECT_DOUBLE_EQ(PauseSeconds("sp", d, speed), 0.2);
        EXPECT_DOUBLE_EQ(PauseSeconds("", d, speed), 0.2);
    }
    // Speeds the settings can never give must not hang or go negative.
    EXPECT_EQ(PauseSeconds("a ", d, 120), 0.0);
    // Under that fit, 120 would make the divisor zero and 0 would make it negative; both must give
    // no pause at all.
    EXPECT_EQ(PauseSeconds("a ", d, 0), 0.0);
}
