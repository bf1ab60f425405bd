// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Windows under test are never shown on a desktop: the offscreen platform, with the screens a
// test run names (`offscreen:configfile=…`) when it names them.
inline void UseOffscreenPlatform() {
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

#include <QGuiApplication>
#include <QScreen>

namespace fakes {

// A screen of the offscreen platform's configuration, by name; null when it has none such.
inline QScreen* ScreenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

} // namespace fakes
