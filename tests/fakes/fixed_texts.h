// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <initializer_list>

namespace fakes {

// A fixed text of a window, as the user reads it: a menu's title, a menu item's text and key, a
// control's caption and tip.
struct FixedText {
    const char* name; // the objectName
    const char* text;
    const char* tip = "";
    QKeySequence key = {};
};

// Each text of `golden` where `window` shows it.
inline void ExpectFixedTexts(const QWidget& window, std::initializer_list<FixedText> golden) {
    for (const FixedText& g : golden) {
        SCOPED_TRACE(g.name);
        const QString name = QString::fromLatin1(g.name);
        if (auto* item = window.findChild<QAction*>(name)) {
            EXPECT_EQ(item->text(), QString::fromUtf8(g.text));
            EXPECT_EQ(item->shortcut(), g.key);
        } else if (auto* menu = window.findChild<QMenu*>(name)) {
            EXPECT_EQ(menu->title(), QString::fromUtf8(g.text));
        } else if (auto* widget = window.findChild<QWidget*>(name)) {
            const QVariant text = widget->property("text");
            EXPECT_EQ(text.isValid() ? text.toString() : QString(), QString::fromUtf8(g.text));
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(g.tip));
        } else {
            ADD_FAILURE() << "missing";
        }
    }
}

} // namespace fakes
