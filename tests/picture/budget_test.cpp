// SPDX-License-Identifier: GPL-3.0-or-later
// The paint budget: what costs time is counted, so that no file keeps a window waiting, and a
// picture that runs out of it is given up whole.
#include "hostile_pictures.h"
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace picture {
namespace {

namespace fs = std::filesystem;
using test::EmfBuilder;
using test::WmfBuilder;

constexpr int kSide = 1000; // the picture's units, and its pixels in these tests

WmfBuilder Wmf() {
    return test::SquareWmf(kSide);
}

QByteArray Glyphs(int height, int count) {
    return Wmf()
        .font(-height, 400, false, "Sans")
        .select(0)
        .extTextOut(0, 0, QByteArray("MWQ@#&%8BR").repeated(count / 10), std::vector(count, 10))
        .finish();
}

QByteArray EmfGlyphs(int height, int count) {
    return EmfBuilder(QSize(kSide, kSide))
        .font(1, -height, 400, QStringLiteral("Sans"))
        .select(1)
        .textOutW(0, 0, QString(count, QLatin1Char('W')), 0x100, std::vector(count, 1))
        .finish();
}

QByteArray PenZigzag(int width) {
    WmfBuilder w = Wmf();
    w.pen(0, width, Qt::blue).select(0);
    return w.polyline(test::Zigzag(kSide, 1000)).finish();
}

QByteArray ClipHoles(int holes) {
    WmfBuilder w = Wmf();
    w.brush(0, Qt::red).select(0);
    for (int i = 0; i < holes; ++i)
        w.record(0x0415, {i % kSide + 2, i * 7 % kSide + 2, i % kSide, i * 7 % kSide});
    return w.rectangle(0, 0, kSide, kSide).finish();
}

QByteArray Triangles(int count) {
    WmfBuilder w = Wmf();
    w.brush(0, Qt::red).select(0);
    for (int i = 0; i < count; ++i)
        w.polygon({{i % kSide, 5}, {i % kSide + 3, 5}, {i % kSide, 8}});
    return w.finish();
}

// Each kind of work, in an amount a picture has and in one that would take seconds.
TEST(PaintBudget, CostlyWorkIsGivenUpWhereASaneAmountIsDrawn) {
    struct Case {
        const char* what;
        QByteArray sane;
        QByteArray costly;
    };
    const Case cases[] = {
        {"glyphs in a huge font", Glyphs(40, 100), Glyphs(900, 100)},
        {"glyphs in one record", EmfGlyphs(40, 2000), EmfGlyphs(600, 20000)},
        {"wide pens", PenZigzag(8), PenZigzag(kSide / 2)},
        {"clip holes", ClipHoles(20), ClipHoles(5000)},
        {"many shapes", Triangles(1000), Triangles(250000)},
    };
    for (const Case& c : cases) {
        for (const auto& [bytes, whole] : {std::pair{&c.sane, true}, std::pair{&c.costly, false}}) {
            const auto metafile = Metafile::parse(*bytes);
            ASSERT_TRUE(metafile) << c.what;
            bool played = !whole;
            const QImage image = metafile->render(QSize(kSide, kSide), &played);
            EXPECT_FALSE(image.isNull()) << c.what;
            EXPECT_EQ(played, whole) << c.what;
        }
    }
}

// Files made to be slow come to nothing, as a broken file does, and soon. The bound is loose
// (sanitizers, a busy machine); bench/picture_bench measures the real time.
TEST(PaintBudget, HostilePicturesAreGivenUpAtTheLargestSize) {
    QTemporaryDir tmp;
    for (const auto& h : test::HostilePictures()) {
        const fs::path file = tmp.path().toStdString() + "/" + h.name + h.extension;
        std::ofstream(file, std::ios::binary).write(h.bytes.constData(), h.bytes.size());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadPicture(file, h.dotsPerInch)) << h.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << h.name;
    }
}

// Everything we ship, and the test pictures, fit the budget with room to spare at kMaxSide.
TEST(PaintBudget, OurPicturesAreWholeAtTheLargestSize) {
    int count = 0;
    for (const char* folder : {SHIPPED_PICTURES, PICTURE_TEST_DATA}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".wmf" && ext != ".emf")
                continue;
            const auto image = LoadPicture(entry.path(), 9600);
            ASSERT_TRUE(image) << entry.path();
            EXPECT_EQ(std::max(image->width(), image->height()), kMaxSide) << entry.path();
            ++count;
        }
    }
    EXPECT_GT(count, 27);
}

} // namespace
} // namespace picture
