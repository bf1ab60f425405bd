// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info_dialog.h"
#include "app/program.h"

#include "fakes/recording_voice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

// The factory counts its calls and keeps a raw pointer to the voice it returns, so the test can
// see how many voices LazyVoice made and what reached that voice.
TEST(LazyVoice, MakesTheVoiceOnlyWhenFirstNeeded) {
    int made = 0;
    fakes::RecordingVoice* made_voice = nullptr;
    app::LazyVoice voice([&] {
        ++made;
        auto v = std::make_unique<fakes::RecordingVoice>();
        made_voice = v.get();
        return v;
    });
    EXPECT_EQ(made, 0);
    // The speed is set before any voice exists, yet the one voice made later records exactly
    // {200}, so the speed reaches it when it is made.
    voice.setSpeed(200);
    EXPECT_TRUE(voice.speak("ciao"));
    EXPECT_TRUE(voice.speak("di nuovo"));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(made_voice);
    EXPECT_EQ(made_voice->speeds, std::vector<int>{200});
    EXPECT_EQ(made_voice->spoken, (QStringList{"ciao", "di nuovo"}));

    // How each text goes, and what is pending, pass through.
    EXPECT_TRUE(voice.speak("basta", platform::SpeakMode::Interrupt));
    // Texts spoken without a mode were recorded as Wait; only the third asked for Interrupt.
    EXPECT_EQ(made_voice->modes, (std::vector{platform::SpeakMode::Wait, platform::SpeakMode::Wait,
                                              platform::SpeakMode::Interrupt}));
    EXPECT_FALSE(voice.pending());
    made_voice->stillPending = true;
    EXPECT_TRUE(voice.pending());

    // A program without a system voice: it cannot speak, and has nothing pending.
    app::LazyVoice none(nullptr);
    none.setSpeed(150);
    EXPECT_FALSE(none.speak("ciao"));
    EXPECT_FALSE(none.pending());
}

TEST(InfoDialog, CarriesTheTitleAndClosesWithOk) {
    const app::InfoText info{"Quirlano", "Quirlano 1.0", "Il gioco delle lettere", "Crediti", {}};
    std::unique_ptr<QDialog> dialog(app::MakeInfoDialog(nullptr, info));
    EXPECT_EQ(dialog->windowTitle(), "Quirlano");
    EXPECT_FALSE(dialog->isModal());
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Quirlano 1.0"));
    EXPECT_TRUE(texts.contains("Il gioco delle lettere"));
    dialog->show();
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "&OK");
    ok->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

int main(int argc, char** argv) {
    // Set before QApplication is built, so the offscreen platform is chosen and the dialog test
    // runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
