// SPDX-License-Identifier: GPL-3.0-or-later
// vocimbox: the talking program.
#include "app/program.h"
#include "vocimbox/form1.h"
#include "vocimbox/info_dialog.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // vocimbox speaks only with the parlatore.
    app::Program program(qapp, QStringLiteral("vocimbox"), vocimbox::kTitle, nullptr);
    vocimbox::Form1 window(program.machine(), vocimbox::ShowInfoDialog);
    return app::RunMainWindow(qapp, program, window);
}
