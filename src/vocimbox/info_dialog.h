// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace vocimbox {

// The program's information dialog, modal, centred on the screen.
void ShowInfoDialog(QWidget* parent);

} // namespace vocimbox
