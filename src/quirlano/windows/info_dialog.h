// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

namespace quirlano {

// The game's information dialog, centred on the screen; the caller shows it.
QDialog* MakeInfoDialog();

} // namespace quirlano
