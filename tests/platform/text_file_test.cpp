// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;
using platform::ReadSmallTextFile;
using platform::SmallTextFile;

TEST(SmallTextFile, TellsUtf8FromWindows1252AndRefusesWhatIsNotText) {
    QTemporaryDir tmp;
    const fs::path dir = tmp.path().toStdString();
    struct Case {
        const char* name;
        std::string bytes;
        SmallTextFile::Status status;
        QString text;
    } cases[] = {
        {"utf8", "però più", SmallTextFile::Ok, QString::fromUtf8("però più")},
        {"bom", "\xEF\xBB\xBFok", SmallTextFile::Ok, "ok"},
        {"cp1252", "perch\xE9 \x80", SmallTextFile::Ok, QString::fromUtf8("perché €")},
        // A UTF-8 sequence cut at the end is not UTF-8.
        {"cut", "citt\xC3", SmallTextFile::Ok, QString::fromUtf8("cittÃ")},
        {"limit", std::string(10, 'x'), SmallTextFile::Ok, QString(10, 'x')},
        {"over", std::string(11, 'x'), SmallTextFile::TooLong, ""},
        {"binary", std::string("a\0b", 3), SmallTextFile::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in binary mode, so the bytes reach the file unchanged.
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        const SmallTextFile file = ReadSmallTextFile(dir / c.name, 10);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.text, c.text);
    }
    // A missing path and a folder are both Unreadable, not empty text.
    EXPECT_EQ(ReadSmallTextFile(dir / "missing", 10).status, SmallTextFile::Unreadable);
    EXPECT_EQ(ReadSmallTextFile(dir, 10).status, SmallTextFile::Unreadable);
}
