// vocimbox: the talking program.
#include "app/program.h"
#include "vocimbox/form1.h"
#include "vocimbox/info_dialog.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // vocimbox speaks only with the parlatore.
    app::Program program(qapp, QStringLiteral("vocimbox"), vocimbox::kTitle, nullptr);
    vocimbox::Form1 window(program.machine(), vocimbox::ShowInfoDialog);
    program.setMainWindow(&window);
    if (!window.Load())
        return 1;
    window.show();
    window.activateWindow();
    QTimer::singleShot(0, &qapp, [&program] { program.prepareSound(); });
    return qapp.exec();
}
