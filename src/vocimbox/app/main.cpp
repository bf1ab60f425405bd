// vocimbox: the talking program.
#include "platform/clock.h"
#include "platform/sdl_sound_out.h"
#include "platform_qt/qt_platform.h"
#include "speech/durations.h"
#include "vocimbox/form1.h"
#include "vocimbox/info_dialog.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vocimbox"));
    platform::InstallItalianTranslation(app);

    // Everything the program reads and writes lies in its own folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    const std::filesystem::path programFolder = folder.toStdString();

    platform::SdlSoundOut sound(speech::VoiceFormat(programFolder));
    platform::SteadyClock clock;
    platform::QtDialogs dialogs(vocimbox::kTitle);
    platform::QtDesktop desktop;

    vocimbox::Form1 window(
        {programFolder, sound, clock, dialogs, desktop, vocimbox::ShowInfoDialog});
    dialogs.setParent(&window);
    if (!window.Load())
        return 1;
    window.show();
    window.activateWindow();
    return app.exec();
}
