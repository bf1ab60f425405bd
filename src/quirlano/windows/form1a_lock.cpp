// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the child lock.
#include "form1a.h"

#include "app/menu_item.h"

#include <QLineEdit>
#include <QMenu>

namespace quirlano {

namespace {

// The button that ends the program: the menus go all together.
const QStringList kMainAdultControls = {QStringLiteral("Command3d2")};

} // namespace

void Form1a::AddChildLock(QMenu* options) {
    lockKeeper_ = new LockKeeper(*this, m_.clock, m_.dialogs, m_.random, this);
    options->addSeparator();
    MenuBlocco =
        app::AddMenuItem(options, "MenuBlocco", QStringLiteral("&Blocca per il bambino"),
                         QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ToggleChildLock(); });
    MenuBlocco->setCheckable(true);
    connect(lockKeeper_, &LockKeeper::unlocked, this, [this] { MenuBlocco->setChecked(false); });
}

void Form1a::ToggleChildLock() {
    // Only the adult's gesture unlocks; the item is out of reach meanwhile anyway.
    MenuBlocco->setChecked(lockKeeper_->locked() || lockKeeper_->Lock(kMainAdultControls));
    if (!closing_)
        Text1->setFocus();
}

void Form1a::setKeyboardGrab(KeyboardGrab grab) {
    lockKeeper_->setKeyboardGrab(std::move(grab));
}

bool Form1a::childLocked() const {
    return lockKeeper_->locked();
}

} // namespace quirlano
