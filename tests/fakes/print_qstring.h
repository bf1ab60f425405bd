// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// QStrings as text in the tests' failure messages, not as their bytes; a QStringList then prints
// as a list of texts. Beside QString, in the global namespace, for gtest to find it. Include it
// in every file of a test program: gtest's printers are made once a program, by whichever file
// the linker keeps.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
