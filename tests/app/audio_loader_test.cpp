// SPDX-License-Identifier: GPL-3.0-or-later
// The audio module, loaded from a program folder of the test's own: there, missing, or broken.
#include "app/audio_loader.h"
#include "app/program.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kModuleFile = "libquirlano_audio.so";

// The warnings said while this lives.
class Warnings {
public:
    Warnings() {
        said().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    said().push_back(text);
            });
    }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static QStringList& said() {
        static QStringList warnings;
        return warnings;
    }

private:
    QtMessageHandler previous_;
};

// The file the code at `address` was loaded from.
fs::path LoadedFrom(QFunctionPointer address) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_fname)
        return {};
    return fs::canonical(info.dli_fname);
}

} // namespace

TEST(AudioModule, IsLoadedFromItsProgramFolder) {
    QTemporaryDir folder;
    const fs::path dir = folder.path().toStdString();
    fs::copy_file(fs::path(PROGRAM_DIR) / kModuleFile, dir / kModuleFile);
    app::AudioModule module(folder.path());
    const QFunctionPointer sound = module.entry("quirlano_make_sound_out");
    ASSERT_TRUE(sound);
    EXPECT_EQ(LoadedFrom(sound), fs::canonical(dir / kModuleFile));
    EXPECT_TRUE(module.entry("quirlano_make_system_voice"));
    EXPECT_FALSE(module.entry("quirlano_no_such_function"));
}

// Without the module, or with a file of its name that is no module, the program goes on silent:
// every sound is silence, the system voice says nothing, and the reason is said once.
TEST(AudioModule, MissingOrBrokenLeavesTheProgramSilent) {
    for (const char* content : {static_cast<const char*>(nullptr), "not a module at all"}) {
        SCOPED_TRACE(content ? "broken" : "missing");
        QTemporaryDir folder;
        const fs::path dir = folder.path().toStdString();
        if (content)
            std::ofstream(dir / kModuleFile, std::ios::binary) << content;
        Warnings warnings;
        app::AudioModule module(folder.path());

        app::LazySoundOut sound(dir, module);
        sound.prepare();
        sound.start(dir / "wav" / "a.wav");
        sound.stop();
        EXPECT_FALSE(module.entry("quirlano_make_sound_out"));
        EXPECT_FALSE(app::MakeSystemVoice(module));

        app::LazyVoice voice([&module] { return app::MakeSystemVoice(module); });
        voice.setSpeed(180);
        EXPECT_FALSE(voice.speak(QStringLiteral("ciao")));
        EXPECT_FALSE(voice.pending());
        voice.finish(std::chrono::seconds(1));

        ASSERT_EQ(Warnings::said().size(), 1);
        EXPECT_TRUE(Warnings::said()[0].startsWith("Suono e voce di sistema non disponibili"));
    }
}
