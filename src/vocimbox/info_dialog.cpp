// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_dialog.h"

#include "form1.h"

#include "app/info_dialog.h"

namespace vocimbox {

// Opens the shared information dialog over `parent` with the program's title, a version line built
// from VOCIMBOX_VERSION, an Italian description of the talking face, a credits paragraph for the
// voice recordings and fonts, and the logo icon from the resources.
void ShowInfoDialog(QWidget* parent) {
    app::ShowInfoDialog(
        parent,
        {kTitle, QStringLiteral("Vocimbo %1").arg(QStringLiteral(VOCIMBOX_VERSION)),
         QStringLiteral("Il programma che parla: scrivi una frase e la sentirai dire dal "
                        "parlatore, la voce che abita in questo programma, mentre la faccina "
                        "muove la bocca."),
         QStringLiteral("Le registrazioni della voce sono ricavate dalla voce femminile dei "
                        "moduli italiani di Festival (ISTC-SPFD CNR e ITC-irst, licenza GPL).\n"
                        "I caratteri sono i cloni liberi di Tahoma del progetto Wine e DejaVu "
                        "Sans."),
         QIcon(QStringLiteral(":/art/logo.svg"))});
}

} // namespace vocimbox
