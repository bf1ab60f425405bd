// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QDialog;
class QWidget;

namespace app {

// What a program's information dialog says.
struct InfoText {
    QString title;   // the caption: the program's title
    QString heading; // its name and version, large
    QString text;    // what the program is for
    QString credits; // where its voice, pictures and faces come from, small
    QIcon logo;
};

// The information dialog, centred on the screen, closed with its "&OK" button (`cmdOK`); the
// caller shows it modal or not.
QDialog* MakeInfoDialog(QWidget* parent, const InfoText& info);

// Shows it modal and returns when it is closed.
void ShowInfoDialog(QWidget* parent, const InfoText& info);

} // namespace app
