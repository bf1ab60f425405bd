// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool, run as a user would run it from the program folder.
#include "audio/wav_decode.h"
#include "platform/wav.h"
#include "speech/durations.h"
#include "speech/units.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun Parlatore(const QStringList& args) {
    QProcess p;
    p.start(PARLATORE_EXE, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const QString kGreeting = QStringLiteral("Ciao, sono io che parlo.");

// A program folder of our own with the shipped voice and no settings file.
QString VoiceFolder(const QTemporaryDir& dir) {
    fs::copy(fs::path(PROGRAM_DIR) / "wav", fs::path(dir.path().toStdString()) / "wav");
    return dir.path();
}

} // namespace

TEST(ParlatoreTool, ListsTheUnitsOfTheGreeting) {
    QTemporaryDir empty; // no settings file: the Romagna E is on, as quirlano has it
    const ToolRun run = Parlatore({"units", "--folder", empty.path(), kGreeting});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "ci\ni\na\no\n,\nspazio\ns\no\nn\no\nspazio\ni\no\nspazio\nc\nei\nspazio\np\n"
              "a\nr\nl\no\n.\n");
}

TEST(ParlatoreTool, OptionsComeFromTheSettingsFileUnlessGiven) {
    QTemporaryDir dir;
    std::ofstream(fs::path(dir.path().toStdString()) / "vocimbox.ini", std::ios::binary)
        << "EdiRomagna= 0 \r\n";
    EXPECT_EQ(Parlatore({"units", "--folder", dir.path(), "e"}).out, "e\n");
    EXPECT_EQ(Parlatore({"units", "--no-romagna", "e"}).out, "e\n");
    EXPECT_EQ(Parlatore({"units", "a\tb"}).out, "a\n\\t\nb\n");
}

TEST(ParlatoreTool, RenderLastsAsLongAsThePausesOfItsUnits) {
    QTemporaryDir out;
    const QString folder = VoiceFolder(out);
    const fs::path wav = fs::path(out.path().toStdString()) / "greeting.wav";
    for (int speed : {150, 290}) {
        SCOPED_TRACE(speed);
        const ToolRun run =
            Parlatore({"render", "--folder", folder, "-o", QString::fromStdString(wav.string()),
                       "--speed", QString::number(speed), kGreeting});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        const auto measured = speech::MeasureUnitDurations(PROGRAM_DIR);
        ASSERT_TRUE(measured.ok());
        double total = 0;
        double lastStart = 0, lastLength = 0;
        for (const auto& unit : speech::AllUnits(kGreeting, true)) {
            const auto file = fs::path(PROGRAM_DIR) / "wav" / (unit + ".wav");
            if (fs::exists(file)) {
                lastStart = total;
                lastLength = double(audio::LoadWavAs(file, {11025, 1})->size()) / 11025;
            }
            total += speech::PauseSeconds(speech::UnitKey(unit), measured.durations, speed);
        }
        const auto format = platform::ProbeWavFormat(wav);
        ASSERT_TRUE(format);
        const auto samples = audio::LoadWavAs(wav, *format);
        const double seconds = double(samples->size()) / format->rate / format->channels;
        // The file ends with the last pause, or with the last recording if that rings on.
        EXPECT_NEAR(seconds, std::max(total, lastStart + lastLength), 1.0 / format->rate);
    }
}

TEST(ParlatoreTool, AMissingRecordingIsNamedAndEndsTheTool) {
    QTemporaryDir dir;
    const fs::path folder = VoiceFolder(dir).toStdString();
    fs::remove(folder / "wav" / "gn.wav");
    QTemporaryDir out;
    const ToolRun run =
        Parlatore({"render", "--folder", dir.path(), "-o", out.path() + "/x.wav", "a"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("wav\\GN.WAV")) << run.err.toStdString();
    EXPECT_FALSE(fs::exists(out.path().toStdString() + "/x.wav"));
}

// After "--" a text may begin like an option.
TEST(ParlatoreTool, DoubleDashEndsTheOptions) {
    QTemporaryDir empty;
    for (const QStringList& args :
         {QStringList{"units", "--folder", empty.path(), "--", "--ciao"},
          QStringList{"--folder", empty.path(), "--", "units", "--help", "-h"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = Parlatore(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("Uso: parlatore"));
        EXPECT_FALSE(run.out.isEmpty());
    }
}

// Recordings as large as may be played set long pauses: a text of many of them would need more
// than a WAV file holds. The tool says so instead of running out of memory or writing a file
// whose sizes wrap.
TEST(ParlatoreTool, ARenderTooLongForAWavFileIsRefused) {
    QTemporaryDir folder, out;
    const fs::path voice = fs::path(folder.path().toStdString()) / "wav";
    fs::copy(fs::path(PROGRAM_DIR) / "wav", voice);
    fs::resize_file(voice / "b.wav", 64u << 20); // sparse: a long pause, little disk
    QStringList args{
        "render", "--folder", folder.path(), "--speed", "130", "-o", out.path() + "/lungo.wav"};
    for (int i = 0; i < 120; ++i)
        args << "b";
    const ToolRun run = Parlatore(args);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("non stanno in un file WAV")) << run.err.toStdString();
    EXPECT_FALSE(fs::exists(out.path().toStdString() + "/lungo.wav"));
}

TEST(ParlatoreTool, ExplainsItselfAndRefusesBadArguments) {
    const ToolRun help = Parlatore({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Uso: parlatore")) << help.out.toStdString();

    const QStringList bad[] = {{},
                               {"sing", "x"},
                               {"units", "--speed", "100", "x"},
                               {"units", "--speed", "abc", "x"},
                               {"render", "x"},
                               {"units", "--loud", "x"}};
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = Parlatore(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("parlatore --help"));
    }
}
