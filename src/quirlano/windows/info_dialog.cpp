// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_dialog.h"

#include "app/info_dialog.h"

#include <QDialog>

namespace quirlano {

// Builds the information dialog through app::MakeInfoDialog with a null parent, passing the title,
// a version line filled from the QUIRLANO_VERSION macro, a description, the credits and the icon
// from the resources. The caller owns the result and shows it.
QDialog* MakeInfoDialog() {
    return app::MakeInfoDialog(
        nullptr,
        {QStringLiteral("Quirlano"),
         QStringLiteral("Quirlano %1").arg(QStringLiteral(QUIRLANO_VERSION)),
         QStringLiteral("Il gioco dell'alfabeto per i bambini dai 2 ai 6 anni: lettere grandi, "
                        "figure allegre e una voce amica per imparare a riconoscere le lettere e "
                        "a trovarle sulla tastiera, poi a scrivere le prime parole."),
         QStringLiteral("Le figure sono disegnate per Quirlano. Il parlatore usa registrazioni "
                        "ricavate dalla voce femminile dei moduli italiani di Festival (ISTC-SPFD "
                        "CNR e ITC-irst, licenza GPL); la voce di sistema è quella italiana di "
                        "espeak-ng.\nI caratteri sono il clone libero di Tahoma del progetto Wine, "
                        "il corsivo scolastico Ecolier court e DejaVu Sans."),
         QIcon(QStringLiteral(":/quirlano/quirlano.svg"))});
}

} // namespace quirlano
