// SPDX-License-Identifier: GPL-3.0-or-later
// A program's start: the folder it works in and the adapters it lends to its windows.
#include "app/program.h"

#include "fakes/recording_voice.h"
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Program, WorksInItsProgramFolderWithOneSetOfAdapters) {
    int made = 0;
    fakes::RecordingVoice* voice = nullptr;
    app::Program program(*qApp, QStringLiteral("prova"), QStringLiteral("Prova"), [&] {
        ++made;
        auto v = std::make_unique<fakes::RecordingVoice>();
        voice = v.get();
        return v;
    });
    const platform::Machine m = program.machine();

    // The program's files are found by their bare names: the program folder is the working one.
    const fs::path expected =
        platform::ResolveProgramFolders(QCoreApplication::applicationDirPath().toStdString(),
                                        platform::CurrentUserDirs())
            .data;
    EXPECT_EQ(m.folder, expected);
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(expected));
    EXPECT_EQ(QCoreApplication::applicationName(), "prova");

    // Every window gets the same adapters: a voice set in one is the voice of the next.
    const platform::Machine again = program.machine();
    EXPECT_EQ(&m.sound, &again.sound);
    EXPECT_EQ(&m.voice, &again.voice);
    EXPECT_EQ(&m.dialogs, &again.dialogs);
    EXPECT_EQ(&m.clock, &again.clock);

    // The system voice is made when first needed, once.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(m.voice.speak(QStringLiteral("ciao")));
    EXPECT_TRUE(m.voice.speak(QStringLiteral("ancora")));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->spoken, (QStringList{"ciao", "ancora"}));

    // No audio module beside this test: the sound is silence, and the program goes on.
    program.prepareSound();
    m.sound.start(m.folder / "wav" / "a.wav");
    m.sound.stop();
}
