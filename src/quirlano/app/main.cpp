// SPDX-License-Identifier: GPL-3.0-or-later
// quirlano: the alphabet game.
#include "app/program.h"
#include "quirlano/windows/form1a.h"
#include "quirlano/windows/info_dialog.h"

#include <QApplication>

// The program object is constructed before the window because the window is handed
// `program.machine()`; in C++ locals are built in declaration order.
int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // The voice is passed as a factory lambda rather than as an object, so `Program` decides when
    // to call `MakeSystemVoice`.
    app::Program program(qapp, QStringLiteral("quirlano"), QStringLiteral("Quirlano"),
                         [] { return app::MakeSystemVoice(); });
    quirlano::Form1a window(program.machine(), quirlano::MakeInfoDialog);
    return app::RunMainWindow(qapp, program, window);
}
