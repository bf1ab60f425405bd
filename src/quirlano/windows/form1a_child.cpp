// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's choice of the child who is playing, and the summary of their play, for the
// adults.
#include "form1a.h"

#include "app/menu_item.h"
#include "platform/dialogs.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress_window/form_progressi.h"

#include <QLineEdit>
#include <QMenu>

namespace quirlano {

namespace {

QString ChildCaption(const QString& child) {
    return QStringLiteral("&Bambino che gioca: %1 ...").arg(child);
}

} // namespace

void Form1a::AddChildChoice(QMenu* options) {
    options->addSeparator();
    // No shortcut: a child at the keyboard must not reach it.
    MenuBambino = app::AddMenuItem(options, "MenuBambino", ChildCaption(progress_.child()), {},
                                   [this] { ChooseChild(); });
}

void Form1a::ChooseChild() {
    // The lock turns the item off; should it be reached all the same, it stays for adults.
    if (childLocked())
        return;
    QStringList children = progress::ListChildren(m_.folder);
    if (!children.contains(progress_.child()))
        children.prepend(progress_.child());
    QString typed = progress_.child();
    for (;;) {
        const auto answer = m_.dialogs.choose(kChildPrompt, kChildTitle, children, typed);
        if (!answer)
            break;
        if (const auto name = progress::ValidChildName(*answer)) {
            progress_.setChild(*name);
            progress_.FoldChildFile();
            MenuBambino->setText(ChildCaption(*name));
            std::string error;
            if (!progress::WriteChosenChild(m_.folder, *name, &error))
                m_.dialogs.message(kChildNotRemembered + QString::fromStdString(error));
            break;
        }
        m_.dialogs.message(kChildRefused);
        typed = *answer;
    }
    if (!closing_)
        Text1->setFocus();
}

void Form1a::ShowProgress() {
    // Off under the lock like every menu; reached all the same, it shows a child nothing.
    if (childLocked())
        return;
    FormProgressi summary(progress::ChildRecordFile(m_.folder, progress_.child()),
                          progress_.child(), m_.dialogs, progress_.localNow(), this);
    summary.exec();
    if (!closing_)
        Text1->setFocus();
}

} // namespace quirlano
