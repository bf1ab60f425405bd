// quirlano: the alphabet game.
#include "app/program.h"
#include "espeak/espeak_voice.h"
#include "quirlano/windows/form1a.h"
#include "quirlano/windows/info_dialog.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    app::Program program(qapp, QStringLiteral("quirlano"), QStringLiteral("Quirlano"),
                         [] { return std::make_unique<espeak::EspeakVoice>(); });
    quirlano::Form1a window(program.machine(), quirlano::MakeInfoDialog);
    program.setMainWindow(&window);
    if (!window.Load())
        return 1;
    window.show();
    window.activateWindow();
    return qapp.exec();
}
