// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A menu item the widget tests find by its form name.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

#include <functional>

namespace app {

inline QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& key, std::function<void()> action) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(key);
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
    return item;
}

} // namespace app
