// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The mapping tests of both players: a red rectangle placed by mapping records.
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>

#include <ostream>
#include <vector>

namespace picture::test {

// The picture, where the rectangle must show and where it must not.
struct MappedRectangle {
    const char* name;
    QByteArray (*file)();
    std::vector<QPoint> red;
    std::vector<QPoint> clear;
};

// Names the case in a failure, rather than dumping its bytes.
inline void PrintTo(const MappedRectangle& m, std::ostream* os) {
    *os << m.name;
}

// Renders the picture on 100 x 100 pixels and checks its points.
inline void ExpectMapped(const MappedRectangle& m) {
    const auto metafile = Metafile::parse(m.file());
    ASSERT_TRUE(metafile);
    const QImage image = metafile->render(QSize(100, 100));
    for (QPoint p : m.red)
        EXPECT_TRUE(Near(image, p.x(), p.y(), QColor(255, 0, 0))) << p.x() << "," << p.y();
    for (QPoint p : m.clear)
        EXPECT_TRUE(Clear(image, p.x(), p.y())) << p.x() << "," << p.y();
}

} // namespace picture::test
