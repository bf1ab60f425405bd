// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace fakes {

// The control of `parent` named `name`, as the tests find every control; a failure when none is.
template <class T> T* Find(const QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

template <class T> T* Find(const QObject* parent, const char* name) {
    return Find<T>(parent, QString::fromLatin1(name));
}

} // namespace fakes
