// SPDX-License-Identifier: GPL-3.0-or-later
// The paint budget: what costs time is counted, so that no file keeps a window waiting, and a
// picture that runs out of it is given up whole.
#include "hostile_pictures.h"
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace picture {
namespace {

namespace fs = std::filesystem;
using test::EmfBuilder;
using test::WmfBuilder;

constexpr int kSide = 1000; // the picture's units, and its pixels in these tests

// Each WMF case starts from the same square picture of side kSide, and the builders below append
// their records to it.
WmfBuilder Wmf() {
    return test::SquareWmf(kSide);
}

// The ten-character string is repeated count/10 times against `count` advances of 10, so `count`
// must be a multiple of ten for text and advances to match: Glyphs(40, 100) gives 100 characters
// and 100 advances. The font height is negated, which in WMF asks for the character height, so
// only `height` separates the sane case (40) from the costly one (900).
QByteArray Glyphs(int height, int count) {
    return Wmf()
        .font(-height, 400, false, "Sans")
        .select(0)
        .extTextOut(0, 0, QByteArray("MWQ@#&%8BR").repeated(count / 10), std::vector(count, 10))
        .finish();
}

// All `count` glyphs go into a single record, each advancing by 1, so the cost sits in one record
// rather than in many: 2000 glyphs at 40 are drawn, 20000 at 600 are not.
QByteArray EmfGlyphs(int height, int count) {
    return EmfBuilder(QSize(kSide, kSide))
        .font(1, -height, 400, QStringLiteral("Sans"))
        .select(1)
        .textOutW(0, 0, QString(count, QLatin1Char('W')), 0x100, std::vector(count, 1))
        .finish();
}

// One polyline along the same zigzag in both cases; only the pen width changes, 8 for the sane
// case and kSide / 2 = 500 for the costly one.
QByteArray PenZigzag(int width) {
    WmfBuilder w = Wmf();
    w.pen(0, width, Qt::blue).select(0);
    return w.polyline(test::Zigzag(kSide, 1000)).finish();
}

// Adds `holes` records, each with four coordinates two units apart at a place spread over the
// picture (i = 3 gives 5, 23, 3, 21), then one rectangle over the whole picture that every hole
// applies to.
QByteArray ClipHoles(int holes) {
    WmfBuilder w = Wmf();
    w.brush(0, Qt::red).select(0);
    for (int i = 0; i < holes; ++i)
        w.record(0x0415, {i % kSide + 2, i * 7 % kSide + 2, i % kSide, i * 7 % kSide});
    return w.rectangle(0, 0, kSide, kSide).finish();
}

// Every record carries its own copy of a 2048 × 2048 PNG stretched into an 8 × 8 box, so each must
// be unpacked at full size though it covers almost nothing.
QByteArray PngBitmaps(int count) {
    const QByteArray dib = test::PngDib(QSize(2048, 2048), Qt::red);
    EmfBuilder e(QSize(kSide, kSide));
    for (int i = 0; i < count; ++i)
        e.stretchDiBits(QRect(i, i, 8, 8), QRect(0, 0, 2048, 2048), dib);
    return e.finish();
}

// Ellipses over the whole picture, of a plain brush or a hatched one (style 2) on an opaque
// background (mode 2).
QByteArray Ellipses(int brushStyle, int count) {
    // The same full-picture ellipse is repeated `count` times, so with 100 of each only the brush
    // style separates the drawn case from the one given up.
    WmfBuilder w = Wmf();
    w.brush(brushStyle, Qt::red, 5).select(0).bkMode(2);
    for (int i = 0; i < count; ++i)
        w.ellipse(0, 0, kSide, kSide);
    return w.finish();
}

// A pen 40 wide, of dashes and gaps `dash` long each, back and forth over the picture.
QByteArray Dashes(std::uint32_t dash) {
    EmfBuilder e(QSize(kSide, kSide));
    // Twenty passes over the same zigzag with a pen 40 wide; a dash of 1 makes far more dash
    // segments than a dash of 120.
    e.extPen(1, 0x00010000 | 0x200 | 7, 40, Qt::blue, {dash, dash}).select(1);
    for (int i = 0; i < 20; ++i)
        e.poly16(87, test::Zigzag(kSide, 4)); // POLYLINE16
    return e.finish();
}

// Triangles three units wide and three high, whose x wraps at kSide; only their number makes the
// cost, 1000 drawn against 250000 given up.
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
        {"hatched fills", Ellipses(0, 100), Ellipses(2, 100)},
        {"dashes of a wide pen", Dashes(120), Dashes(1)},
        {"bitmaps to unpack", PngBitmaps(2), PngBitmaps(10)},
    };
    for (const Case& c : cases) {
        // Each case is rendered twice: the sane bytes must play whole, the costly ones must be
        // given up.
        for (const auto& [bytes, whole] : {std::pair{&c.sane, true}, std::pair{&c.costly, false}}) {
            const auto metafile = Metafile::parse(*bytes);
            ASSERT_TRUE(metafile) << c.what;
            // The flag starts as the opposite of the expected answer, so a render that never sets
            // it fails the check.
            bool played = !whole;
            const QImage image = metafile->render(QSize(kSide, kSide), &played);
            // A picture that runs out of budget still yields an image, not a null one.
            EXPECT_FALSE(image.isNull()) << c.what;
            EXPECT_EQ(played, whole) << c.what;
        }
    }
}

// Files made to be slow come to nothing, as a broken file does; bench/picture_bench times them.
TEST(PaintBudget, HostilePicturesAreGivenUpAtTheLargestSize) {
    QTemporaryDir tmp;
    for (const auto& h : test::HostilePictures()) {
        // Each hostile picture is written under its own name and extension, since LoadPicture is
        // given a file, not bytes.
        const fs::path file = tmp.path().toStdString() + "/" + h.name + h.extension;
        std::ofstream(file, std::ios::binary).write(h.bytes.constData(), h.bytes.size());
        EXPECT_FALSE(LoadPicture(file, h.dotsPerInch)) << h.name;
    }
}

// Everything we ship and draw, and the test pictures, fit the budget at kMaxSide.
TEST(PaintBudget, OurPicturesAreWholeAtTheLargestSize) {
    int count = 0;
    for (const std::string folder :
         {SOURCE_DIR "/data/pictures", SOURCE_DIR "/data/pictures/svg", PICTURE_TEST_DATA,
          SOURCE_DIR "/src/quirlano/art", SOURCE_DIR "/src/quirlano/manager_window",
          SOURCE_DIR "/src/vocimbox/art"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".wmf" && ext != ".emf" && ext != ".svg")
                continue;
            // Loaded at 9600 dots per inch, which must take each picture close to the largest
            // size: its longer side above 3000.
            const auto image = LoadPicture(entry.path(), 9600);
            ASSERT_TRUE(image) << entry.path();
            EXPECT_GT(std::max(image->width(), image->height()), 3000) << entry.path();
            ++count;
        }
    }
    // A floor on the count, so that an extension filter matching nothing or a near-empty folder
    // cannot pass the test unnoticed.
    EXPECT_GT(count, 70);
}

// SVG is weighed from its text before Qt reads it: each kind of cost, in an amount a picture has
// and in one that would keep the window waiting, or that is refused outright.
TEST(SvgBudget, CostlyOrEndlessDrawingIsRefusedWhereASaneAmountIsDrawn) {
    auto repeat = [](const QByteArray& piece, int times) { return piece.repeated(times); };
    // Each level holds ten uses of the level below, so `levels` levels draw 10^levels rectangles:
    // 3 gives 1000, 5 gives 100000.
    auto fanOut = [](int levels) {
        QByteArray defs = "<defs><rect id=\"g0\" width=\"40\" height=\"40\"/>";
        for (int level = 1; level <= levels; ++level) {
            defs += "<g id=\"g" + QByteArray::number(level) + "\">";
            for (int i = 0; i < 10; ++i)
                defs += "<use xlink:href=\"#g" + QByteArray::number(level - 1) + "\" x=\"9\"/>";
            defs += "</g>";
        }
        return defs + "</defs><use href=\"#g" + QByteArray::number(levels) + "\"/>";
    };
    auto nested = [](int depth) {
        return QByteArray("<g>").repeated(depth) + "<rect width=\"9\" height=\"9\"/>" +
               QByteArray("</g>").repeated(depth);
    };
    auto pen = [](int width) {
        const QByteArray points = test::SvgPoints(test::Zigzag(kMaxSide, 200));
        return "<polyline fill=\"none\" stroke=\"blue\" style=\"stroke-width:" +
               QByteArray::number(width) + "px\" points=\"" + points + "\"/>";
    };
    auto text = [](int size, int glyphs) {
        return "<text y=\"400\" font-size=\"" + QByteArray::number(size) + "\">" +
               QByteArray(glyphs, 'W') + "</text>";
    };
    auto images = [](int side, int count) {
        return QByteArray("<image width=\"99\" height=\"99\" xlink:href=\"data:image/png;base64," +
                          test::Png(QSize(side, side), Qt::red).toBase64() + "\"/>")
            .repeated(count);
    };
    // One rectangle filling 4096 × 4096, so overdraw grows with the number of copies: 10 are
    // drawn, 200 are refused.
    const QByteArray full = "<rect width=\"4096\" height=\"4096\" fill=\"red\"/>";
    const QByteArray gradient = "<linearGradient id=\"l\"><stop offset=\"0\" stop-color=\"red\"/>"
                                "<stop offset=\"1\" stop-color=\"blue\"/></linearGradient>";
    const QByteArray fullGradient = "<rect width=\"4096\" height=\"4096\" fill=\"url(#l)\"/>";
    const QByteArray small = "<rect x=\"10\" width=\"400\" height=\"400\"/>";
    struct Case {
        const char* what;
        QByteArray sane;
        QByteArray costly;
    };
    // In the "use loop" case the group uses itself, which never ends, so it is refused outright
    // instead of being weighed; "images of other files" is refused for pointing at a file outside
    // the SVG.
    const Case cases[] = {
        {"overdraw", repeat(full, 10), repeat(full, 200)},
        {"gradients", gradient + repeat(fullGradient, 5), gradient + repeat(fullGradient, 10)},
        {"use fan-out", fanOut(3), fanOut(5)},
        {"use loop", "<g id=\"a\">" + small + "</g><use href=\"#a\"/>",
         "<g id=\"a\">" + small + "<use href=\"#a\"/></g>"},
        {"elements", repeat("<g/>", 1000), repeat("<g/>", 60000)},
        {"nesting", nested(100), nested(200)},
        {"wide pens", pen(8), pen(2048)},
        {"dashes", "<g stroke=\"blue\" stroke-dasharray=\"30 10 20\">" + small + "</g>",
         "<g stroke=\"blue\" stroke-dasharray=\"0.2,0.2\">" + small + "</g>"},
        {"glyphs", text(40, 100), text(800, 400)},
        {"glyphs of a span", text(40, 100),
         "<text y=\"9\">a<tspan style=\"font-size:800px\">" + QByteArray(400, 'W') +
             "</tspan></text>"},
        {"images to unpack", images(64, 2), images(2048, 20)},
        {"images of other files", images(64, 1),
         "<image width=\"9\" height=\"9\" xlink:href=\"a.png\"/>"},
        {"scaled up", "<g transform=\"scale(1 1)\">" + repeat(small, 40) + "</g>",
         "<g transform=\"translate(-5) scale(10)\">" + repeat(small, 40) + "</g>"},
    };
    QTemporaryDir tmp;
    const fs::path file = tmp.path().toStdString() + "/picture.svg";
    for (const Case& c : cases) {
        for (const auto& [body, drawn] : {std::pair{&c.sane, true}, std::pair{&c.costly, false}}) {
            const QByteArray svg = test::Svg(*body);
            // The same file is rewritten for every body; trunc keeps a shorter SVG from inheriting
            // the tail of a longer one before it.
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(svg.constData(), svg.size());
            EXPECT_EQ(LoadPicture(file).has_value(), drawn) << c.what;
        }
    }
}

TEST(SvgBudget, LongFilesAreNotRead) {
    QTemporaryDir tmp;
    const fs::path file = tmp.path().toStdString() + "/long.svg";
    for (const auto& [length, read] :
         {std::pair{kMaxSvgBytes, true}, std::pair{kMaxSvgBytes + 1, false}}) {
        // Padded with a comment after the root, which costs nothing to draw.
        QByteArray svg = test::Svg("<rect width=\"9\" height=\"9\"/>") + "<!--";
        // The padding leaves room for the three bytes of "-->", so the file is exactly `length`
        // bytes: with 100 bytes so far and a length of 150, 47 x's follow.
        svg += QByteArray(length - svg.size() - 3, 'x') + "-->";
        ASSERT_EQ(svg.size(), length);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(svg.constData(), svg.size());
        // Only the size decides here: kMaxSvgBytes is read, one byte more is refused before any
        // drawing.
        EXPECT_EQ(LoadPicture(file).has_value(), read) << length;
    }
}

} // namespace
} // namespace picture
