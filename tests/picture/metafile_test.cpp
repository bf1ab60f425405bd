// SPDX-License-Identifier: GPL-3.0-or-later
// Metafile as a whole: headers and sizes, playing onto a painter, files made by inkscape, and
// broken or hostile files, which give nothing or part of a picture but never a crash or a hang.
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <random>

namespace picture {
namespace {

using test::Clear;
using test::EmfBuilder;
using test::MakeDib;
using test::Near;
using test::WmfBuilder;
using test::Writer;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// A missing file gives an empty array, and the tests that need the file stop on that.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(PICTURE_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives a null image when the bytes don't parse, so callers can tell a refused file from a blank
// picture.
QImage Render(const QByteArray& bytes, QSize size = QSize(100, 100)) {
    const auto metafile = Metafile::parse(bytes);
    return metafile ? metafile->render(size) : QImage();
}

// The pen is selected as object 0 and the brush of fill as object 1, so a brush a test adds later
// is selected as 2.
WmfBuilder FilledWmf(QColor fill) {
    WmfBuilder w;
    w.pen(5, 0, Qt::black).select(0).brush(0, fill).select(1);
    return w;
}

// Selects stock object 0x80000008, then creates brush 1 of fill and selects it, so later shapes
// fill with fill.
EmfBuilder FilledEmf(QColor fill) {
    EmfBuilder e;
    e.select(0x80000008).brush(1, 0, fill).select(1);
    return e;
}

// Sizes -----------------------------------------------------------------------------------

TEST(Metafile, PlaceableWmfSizeComesFromItsBoundingBox) {
    // A box of 2500 x 1250 at 1200 units an inch is 2.083 x 1.042 inches: 200 x 100 pixels at 96
    // dpi, and twice that at 192.
    const auto m = Metafile::parse(WmfBuilder(QRect(0, 0, 2500, 1250), 1200).finish());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->format(), Metafile::Format::Wmf);
    EXPECT_DOUBLE_EQ(m->sizeInInches().width(), 2500.0 / 1200);
    EXPECT_EQ(m->pixelSize(96), QSize(200, 100));
    EXPECT_EQ(m->pixelSize(192), QSize(400, 200));
    // Units per inch of 0 stand for 1440.
    EXPECT_EQ(Metafile::parse(WmfBuilder(QRect(0, 0, 1440, 720), 0).finish())->pixelSize(96),
              QSize(96, 48));
}

TEST(Metafile, PlainWmfSizeComesFromItsWindowOrADefault) {
    // With no placeable header the size comes from the window: 2880 x 1440 units give 192 x 96 at
    // 96 dpi, 1440 units an inch, and the sign of the negative height is dropped.
    WmfBuilder withWindow(QRect(), 0, false);
    withWindow.mapMode(8).windowOrg(0, 0).windowExt(2880, -1440).rectangle(0, 0, 10, 10);
    const auto m = Metafile::parse(withWindow.finish());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pixelSize(96), QSize(192, 96));

    // Without any window record the size falls back to 1024 x 768.
    WmfBuilder bare(QRect(), 0, false);
    const auto d = Metafile::parse(bare.rectangle(0, 0, 10, 10).finish());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixelSize(96), QSize(1024, 768));
}

TEST(Metafile, EmfSizeComesFromItsFrame) {
    // 200 x 50 pixels at 100 an inch is a frame of 2 x 0.5 inches, which is 192 x 48 at 96 dpi.
    const auto m = Metafile::parse(EmfBuilder(QSize(200, 50)).finish());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->format(), Metafile::Format::Emf);
    EXPECT_NEAR(m->sizeInInches().width(), 2.0, 1e-9);
    EXPECT_NEAR(m->sizeInInches().height(), 0.5, 1e-9);
    EXPECT_EQ(m->pixelSize(96), QSize(192, 48));
}

TEST(Metafile, PixelSizeIsBoundedAndKeepsProportions) {
    // 30000 inches wide would be 2.88 million pixels at 96 dpi, so the size is cut to kMaxSide and
    // keeps 2:1. 1/30000 inch rounds up to one pixel. A dpi of 0, a negative one, 1e6 or NaN gives
    // an empty size.
    const auto m = Metafile::parse(WmfBuilder(QRect(0, 0, 30000, 15000), 1).finish());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pixelSize(96), QSize(kMaxSide, kMaxSide / 2));
    const auto tiny = Metafile::parse(WmfBuilder(QRect(0, 0, 1, 1), 30000).finish());
    EXPECT_EQ(tiny->pixelSize(96), QSize(1, 1));
    for (double dpi : {0.0, -96.0, 1e6, std::nan("")})
        EXPECT_TRUE(m->pixelSize(dpi).isEmpty()) << dpi;
}

TEST(Metafile, RenderRefusesEmptyAndOversizedImages) {
    // render gives a null image when a side is 0 or above kMaxSide, and still draws at 1 x 1.
    const auto m = Metafile::parse(FilledWmf(kRed).rectangle(0, 0, 100, 100).finish());
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->render(QSize(0, 10)).isNull());
    EXPECT_TRUE(m->render(QSize(kMaxSide + 1, 10)).isNull());
    EXPECT_FALSE(m->render(QSize(1, 1)).isNull());
}

// Playing --------------------------------------------------------------------------------

TEST(Metafile, PlayDrawsOnlyInsideTheTargetAndKeepsThePainter) {
    // The rectangle reaches far outside the picture's frame.
    const auto m = Metafile::parse(FilledWmf(kRed).rectangle(-50, -50, 150, 150).finish());
    ASSERT_TRUE(m);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::green);
    painter.translate(10, 10);
    // The painter's translation puts the target at 50..100 in the image: 75 falls inside it, 45
    // before it and 105 after it.
    m->play(painter, QRectF(40, 40, 50, 50));
    // play must put back the pen, transform and clipping that it changes.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(10, 10));
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_TRUE(Near(image, 75, 75, kRed));
    EXPECT_TRUE(Clear(image, 45, 45));
    EXPECT_TRUE(Clear(image, 105, 105));
}

TEST(Metafile, PlayStretchesTheFrameOverTheTarget) {
    // Fitting the 100 x 100 frame into 200 x 50 doubles x, so the rectangle's 50 units end at x =
    // 100: 90 is red and 110 is clear.
    const auto m = Metafile::parse(FilledEmf(kRed).rectangle(0, 0, 50, 100).finish());
    ASSERT_TRUE(m);
    const QImage wide = m->render(QSize(200, 50));
    EXPECT_TRUE(Near(wide, 90, 25, kRed));
    EXPECT_TRUE(Clear(wide, 110, 25));
}

// The paint budget stops a file that covers its picture over and over; a normal one is whole.
TEST(Metafile, PaintBudgetEndsEndlessOverdrawing) {
    // 100 covers fit the budget and the blue square shows; 8000 use it up, so play stops before
    // the blue square and the red drawn earlier stays.
    for (const auto& [covers, blueShown] : {std::pair{100, true}, std::pair{8000, false}}) {
        WmfBuilder w = FilledWmf(kRed);
        for (int i = 0; i < covers; ++i)
            w.rectangle(0, 0, 100, 100);
        w.brush(0, kBlue).select(2).rectangle(40, 40, 60, 60);
        const QImage image = Render(w.finish());
        EXPECT_EQ(Near(image, 50, 50, kBlue), blueShown) << covers;
        EXPECT_TRUE(Near(image, 10, 10, kRed)) << covers;
    }
}

// A shape of many edges that reaches far past the picture costs the rasterizer a step per edge
// and row: when that alone overruns the budget it is not drawn and the play ends, where the
// same shape at a sane scale is drawn and the play goes on.
TEST(Metafile, PaintBudgetCountsTheRowsOfFarReachingShapes) {
    struct Case {
        int windowHeight; // logical units over the picture's 100 pixels
        QRect blue;       // in logical units: the middle of the picture
        bool blueShown;
    };
    for (const Case& c :
         {Case{100, QRect(40, 40, 20, 20), true}, Case{1, QRect(40, 0, 20, 1), false}}) {
        // A saw of 64 teeth, each 20000 units tall: at 100 pixels a unit, 2 million rows each.
        std::vector<QPoint> saw;
        // x runs from 0 to 100 over 64 points and y alternates between -10000 and 10000, so every
        // edge spans 20000 units.
        for (int i = 0; i < 64; ++i)
            saw.emplace_back(i * 100 / 63, i % 2 == 0 ? -10000 : 10000);
        WmfBuilder w = FilledWmf(kRed);
        // With a window 100 high a unit is one pixel, so the edges span 20000 rows and the play
        // stays within budget.
        w.mapMode(8).windowOrg(0, 0).windowExt(100, c.windowHeight).polygon(saw);
        // Either way the rectangle covers the picture's middle: 40..60 in both directions, or
        // 40..60 wide and the full 0..1 height when one unit fills the picture.
        w.brush(0, kBlue).select(2).rectangle(c.blue.left(), c.blue.top(),
                                              c.blue.left() + c.blue.width(),
                                              c.blue.top() + c.blue.height());
        const QImage image = Render(w.finish());
        // Even when play ends early the image exists and holds what was drawn before.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(Near(image, 50, 50, kBlue), c.blueShown) << c.windowHeight;
    }
}

TEST(Metafile, RecordCountIsBounded) {
    WmfBuilder w = FilledWmf(kRed);
    // These records and the four from FilledWmf use up kMaxRecords, so the rectangle is never
    // drawn, yet the image still renders.
    for (int i = 0; i < Metafile::kMaxRecords; ++i)
        w.bkMode(1);
    const QImage image = Render(w.rectangle(0, 0, 100, 100).finish());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Clear(image, 50, 50));
}

// Files written by inkscape 1.2 from the SVG beside them, against inkscape's own PNG.

// Average colour, on white, of each 10 x 10 cell of `area`.
std::vector<QColor> Cells(const QImage& image, QRect area) {
    // Drawing onto white flattens transparency, so a clear pixel and a white one average the same.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    std::vector<QColor> cells;
    // Only whole cells count: with a height of 95 the cells start at rows 0 to 80 and the last 5
    // rows are left out.
    for (int cy = area.top(); cy + 10 <= area.bottom() + 1; cy += 10) {
        for (int cx = area.left(); cx + 10 <= area.right() + 1; cx += 10) {
            int r = 0, g = 0, b = 0;
            for (int y = cy; y < cy + 10; ++y)
                for (int x = cx; x < cx + 10; ++x) {
                    const QColor c = flat.pixelColor(x, y);
                    r += c.red(), g += c.green(), b += c.blue();
                }
            // Each sum covers 100 pixels, so dividing by 100 gives an average from 0 to 255.
            cells.emplace_back(r / 100, g / 100, b / 100);
        }
    }
    return cells;
}

class InkscapeFile : public testing::TestWithParam<const char*> {};

TEST_P(InkscapeFile, LooksLikeInkscapesOwnRendering) {
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray bytes = Fixture(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    const auto m = Metafile::parse(bytes);
    ASSERT_TRUE(m);
    // Rendered at its own 96-dpi size, which is the size inkscape's PNG is compared at.
    const QImage ours = m->render(m->pixelSize(96));
    // The PNG shares the file's name up to the first dot, so shapes.wmf and shapes.emf both use
    // shapes.png.
    const QImage theirs(QStringLiteral(PICTURE_TEST_DATA "/") + name.section('.', 0, 0) + ".png");
    ASSERT_FALSE(theirs.isNull());
    // The EMF frame is a little taller than the drawing: compare the drawing's part.
    ASSERT_GE(ours.height(), theirs.height());
    const QRect area(0, 0, theirs.width(), theirs.height());
    const auto a = Cells(ours, area);
    const auto b = Cells(theirs, area);
    ASSERT_EQ(a.size(), b.size());
    // worst ends as the largest difference of any channel in any cell.
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        worst =
            std::max({worst, std::abs(a[i].red() - b[i].red()),
                      std::abs(a[i].green() - b[i].green()), std::abs(a[i].blue() - b[i].blue())});
    }
    // Anti-aliasing and inkscape's gradient and blur (which its writer leaves out) differ.
    EXPECT_LT(worst, name.startsWith("effects") ? 140 : 40);
}

INSTANTIATE_TEST_SUITE_P(Metafile, InkscapeFile,
                         testing::Values("shapes.wmf", "shapes.emf", "effects.wmf", "effects.emf"));

TEST(Metafile, InkscapeShapesHaveTheirColours) {
    for (const char* name : {"shapes.wmf", "shapes.emf"}) {
        // At 200 x 100 each of the first four points falls in one drawn shape, and 100, 5 must
        // stay clear.
        const QImage image = Render(Fixture(name), QSize(200, 100));
        EXPECT_TRUE(Near(image, 50, 30, kRed)) << name;                  // red rectangle
        EXPECT_TRUE(Near(image, 150, 30, QColor(0, 192, 0))) << name;    // green ellipse
        EXPECT_TRUE(Near(image, 60, 85, kBlue)) << name;                 // blue triangle
        EXPECT_TRUE(Near(image, 10, 30, QColor(0, 0, 128), 30)) << name; // navy outline
        EXPECT_TRUE(Clear(image, 100, 5)) << name;
    }
}

TEST(Metafile, InkscapeEmbeddedImageShowsItsFourPixels) {
    for (const char* name : {"effects.wmf", "effects.emf"}) {
        const auto m = Metafile::parse(Fixture(name));
        ASSERT_TRUE(m);
        // Rendered 200 wide at its own height, so the four points land on the bitmap's four
        // pixels.
        const QImage image = m->render(QSize(200, m->pixelSize(96).height()));
        EXPECT_TRUE(Near(image, 30, 65, kRed)) << name;
        EXPECT_TRUE(Near(image, 50, 65, QColor(0, 255, 0))) << name;
        EXPECT_TRUE(Near(image, 30, 85, kBlue)) << name;
        EXPECT_TRUE(Near(image, 50, 85, QColor(255, 255, 0))) << name;
    }
}

// Broken and hostile files -----------------------------------------------------------------

QByteArray Le32(std::uint32_t v) {
    // Four little-endian bytes, to splice over a 32-bit header field.
    Writer w;
    w.u32(v);
    return w.data();
}

TEST(Metafile, NotAMetafileOrBrokenHeaderGivesNothing) {
    const QByteArray wmf = FilledWmf(kRed).rectangle(0, 0, 10, 10).finish();
    const QByteArray emf = FilledEmf(kRed).rectangle(0, 0, 10, 10).finish();
    QByteArray badSignature = emf;
    // Byte 40 is the first byte of the EMF signature, which comes after type, size, bounds and
    // frame.
    badSignature[40] = 'X';
    QByteArray hugeHeader = emf;
    // Bytes 4 to 7 hold the EMF header size.
    hugeHeader.replace(4, 4, Le32(0x7ffffff0));
    QByteArray oddHeader = emf;
    // 106 is not a multiple of 4.
    oddHeader.replace(4, 4, Le32(106));
    // A size of 0 makes the bounds (0, 0, -1, -1) and the frame zero.
    QByteArray noFrame = EmfBuilder(QSize(0, 0)).finish();
    QByteArray badWords = wmf;
    // The standard header starts after the 22-byte placeable one, and its second word is the
    // header size, 9 words as built.
    badWords[22 + 2] = 10; // header of 10 words
    QByteArray badKind = wmf;
    // The standard header's first word is its type, 1 as built.
    badKind[22] = 7;
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", {}},
        {"text", "Ciao, non sono un metafile."},
        {"placeable key alone", wmf.left(4)},
        {"placeable header alone", wmf.left(22)},
        {"WMF header cut", wmf.left(30)},
        {"WMF header without records", wmf.left(40)},
        {"WMF header of the wrong size", badWords},
        {"WMF header of an unknown kind", badKind},
        {"zero bounding box", WmfBuilder(QRect(10, 10, 0, 50)).finish()},
        {"EMF header cut", emf.left(60)},
        {"EMF signature wrong", badSignature},
        {"EMF header longer than the file", hugeHeader},
        {"EMF header size not a multiple of 4", oddHeader},
        {"EMF frame and bounds empty", noFrame},
    };
    // parse must return nothing for every case.
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(Metafile::parse(bytes)) << what;
}

// A red rectangle, then a broken record, then a blue one: the red stays, the blue never comes.
struct Broken {
    const char* what;
    QByteArray record;
};

class BrokenWmfRecord : public testing::TestWithParam<Broken> {};

TEST_P(BrokenWmfRecord, EndsThePlayKeepingWhatWasDrawn) {
    WmfBuilder w = FilledWmf(kRed);
    w.rectangle(0, 0, 50, 100);
    QByteArray bytes = w.finish();
    // Without the 6-byte end record the broken record follows the red rectangle directly.
    bytes.chop(6); // the end record
    bytes += GetParam().record;
    WmfBuilder after = FilledWmf(kBlue);
    const QByteArray tail = after.rectangle(50, 0, 100, 100).finish();
    // Skipping the 22-byte placeable and 18-byte standard headers leaves the second file's pen,
    // brush, blue rectangle and end record.
    bytes += tail.mid(22 + 18); // records of the second file, with its end
    const QImage image = Render(bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image, 25, 50, kRed)) << GetParam().what;
    EXPECT_TRUE(Clear(image, 75, 50)) << GetParam().what;
}

// Writes the size as given, so it can disagree with the parameters after it.
QByteArray WmfRecord(std::uint32_t words, int function, const QByteArray& params) {
    Writer w;
    w.u32(words).u16(function).bytes(params);
    return w.data();
}

QByteArray Words(std::initializer_list<int> words) {
    Writer w;
    for (int v : words)
        w.u16(v);
    return w.data();
}

// Sizes are in words and include the three-word head: the short rectangle's 5 words hold only two
// of its four parameters, and a size of 2 is less than the head itself.
INSTANTIATE_TEST_SUITE_P(
    Metafile, BrokenWmfRecord,
    testing::Values(
        Broken{"size 0", WmfRecord(0, 0x041B, Words({10, 10, 0, 0}))},
        Broken{"size smaller than its head", WmfRecord(2, 0x041B, Words({10, 10, 0, 0}))},
        Broken{"size past the end", WmfRecord(100000, 0x041B, Words({10, 10, 0, 0}))},
        Broken{"size near 2^32 words", WmfRecord(0xfffffffe, 0x041B, Words({10, 10, 0, 0}))},
        Broken{"rectangle too short", WmfRecord(5, 0x041B, Words({10, 10}))},
        Broken{"polygon of 65535 points", WmfRecord(6, 0x0324, Words({0xffff, 1, 1, 2, 2}))},
        Broken{"polypolygon counts past the end",
               WmfRecord(8, 0x0538, Words({3, 3, 0x7fff, 0x7fff, 1}))},
        Broken{"polypolygon points past the end", WmfRecord(7, 0x0538, Words({1, 400, 1, 1}))},
        Broken{"text longer than its record", WmfRecord(6, 0x0521, Words({30000, 0x4141}))},
        Broken{"text of negative length", WmfRecord(6, 0x0521, Words({0x8000, 0x4141}))},
        Broken{"exttextout longer than its record",
               WmfRecord(9, 0x0A32, Words({10, 10, 5000, 0, 0x4141, 0x4141}))},
        Broken{"exttextout rectangle missing", WmfRecord(8, 0x0A32, Words({10, 10, 0, 6, 0}))},
        Broken{"stretchdib cut before its bitmap", WmfRecord(10, 0x0F43, Words({0, 0, 0, 0}))},
        Broken{"pen cut", WmfRecord(5, 0x02FA, Words({0, 1}))},
        Broken{
            "bitmap claiming 30000 x 30000 pixels",
            WmfRecord(14 + 26, 0x0F43, Words({0x20, 0xcc,  0, 100,   100, 0, 0,  100, 100, 0, 0, 40,
                                              0,    30000, 0, 30000, 0,   1, 24, 0,   0,   0, 0, 0,
                                              0,    0,     0, 0,     0,   0, 0,  0,   0,   0}))}));

TEST(Metafile, HostileWmfRecordsThatAreSkippedOrIgnored) {
    WmfBuilder w = FilledWmf(kRed);
    // Zero extents, an unknown map mode, background and fill mode, object index 65535 and
    // restoreDc far out of range all leave the play running.
    w.windowExt(0, 0).windowExt(0, 100).mapMode(99).bkMode(77).bkMode(1).fillMode(9);
    w.select(65535).deleteObject(65535).restoreDc(-30000).restoreDc(30000);
    // A font whose name runs to the end of its record, unterminated.
    w.record(0x02FB, Words({20, 0, 0, 0, 400, 0, 0, 0, 0x4141, 0x4141, 0x4141}));
    // The font with no terminator is object 2, and the text drawn with it must not read past its
    // record.
    w.select(2).textOut(0, 0, "A");
    // 10000 saves with no restore still let the rectangle after them draw.
    for (int i = 0; i < 10000; ++i)
        w.saveDc();
    w.rectangle(20, 20, 80, 80);
    const QImage image = Render(w.finish());
    EXPECT_TRUE(Near(image, 50, 50, kRed));
    EXPECT_TRUE(Clear(image, 10, 10));
}

class BrokenEmfRecord : public testing::TestWithParam<Broken> {};

TEST_P(BrokenEmfRecord, EndsThePlayKeepingWhatWasDrawn) {
    EmfBuilder e = FilledEmf(kRed);
    e.rectangle(0, 0, 50, 100);
    QByteArray bytes = e.finish();
    // The EMF end record is 20 bytes.
    bytes.chop(20); // the end record
    bytes += GetParam().record;
    // Skipping the second file's 108-byte header leaves its select, brush, blue rectangle and end
    // record.
    bytes += FilledEmf(kBlue).rectangle(50, 0, 100, 100).finish().mid(108);
    const QImage image = Render(bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image, 25, 50, kRed)) << GetParam().what;
    EXPECT_TRUE(Clear(image, 75, 50)) << GetParam().what;
}

// A raw record whose size may disagree with its values, each written as 32 bits.
QByteArray EmfRecord(std::uint32_t type, std::uint32_t size,
                     std::initializer_list<std::uint32_t> v) {
    Writer w;
    w.u32(type).u32(size);
    for (std::uint32_t x : v)
        w.u32(x);
    return w.data();
}

// Counts times point size overflow 32 bits: 0x40000001 points of 4 bytes is 0x100000004, which
// wraps to 4 and would fit the record, and 0x20000001 points of 8 bytes wraps to 8.
INSTANTIATE_TEST_SUITE_P(
    Metafile, BrokenEmfRecord,
    testing::Values(
        Broken{"size 0", EmfRecord(43, 0, {0, 0, 10, 10})},
        Broken{"size 4", EmfRecord(43, 4, {0, 0, 10, 10})},
        Broken{"size not a multiple of 4", EmfRecord(43, 26, {0, 0, 10, 10, 0})},
        Broken{"size past the end", EmfRecord(43, 0x7ffffff0, {0, 0, 10, 10})},
        Broken{"rectangle too short", EmfRecord(43, 16, {0, 0})},
        Broken{"polygon16 count overflowing 32 bits",
               EmfRecord(86, 36, {0, 0, 10, 10, 0x40000001, 0x00010001, 0x00020002})},
        Broken{"polygon count overflowing 32 bits",
               EmfRecord(3, 36, {0, 0, 10, 10, 0x20000001, 1, 1})},
        Broken{"polypolygon16 with 2^32-1 polygons",
               EmfRecord(91, 40, {0, 0, 10, 10, 0xffffffff, 2, 1, 0x00010001})},
        Broken{"polypolygon counts above their total",
               EmfRecord(91, 48, {0, 0, 10, 10, 2, 2, 2, 2, 0x00010001, 0x00020002})},
        Broken{"exttextoutw cut in its rectangle",
               EmfRecord(84, 64, {0, 0, 10, 10, 1, 0, 0, 0, 0, 5, 76, 0, 0, 0})},
        Broken{"exttextoutw characters past the record",
               EmfRecord(84, 60, {0, 0, 10, 10, 1, 0, 0, 0, 0, 0x7fffffff, 0x7ffffff0, 0x100, 0})},
        Broken{"bitmap offsets far away", EmfRecord(81, 80,
                                                    {0, 0, 10, 10, 0, 0, 0, 0, 1, 1, 0x7fff0000, 40,
                                                     0x7fff0000, 4, 0, 0xCC0020, 10, 10})},
        Broken{"bitmap claiming 100000 x 100000 pixels",
               EmfRecord(81, 124, {0,      0,        10,  10, 0, 0,        0,  0,  1,  1,
                                   80,     40,       120, 4,  0, 0xCC0020, 10, 10, 40, 100000,
                                   100000, 0x180001, 0,   0,  0, 0,        0,  0,  0})},
        Broken{"clip region of 2^32-1 rectangles",
               EmfRecord(75, 64, {48, 5, 32, 1, 0xffffffff, 16, 0, 0, 10, 10, 0, 0, 10, 10})}));

TEST(Metafile, HostileEmfRecordsThatAreSkippedOrIgnored) {
    EmfBuilder e = FilledEmf(kRed);
    const float inf = std::numeric_limits<float>::infinity();
    Writer x;
    x.f32(inf).f32(0).f32(0).f32(std::nanf("")).f32(0).f32(0);
    e.record(35, x.data());
    // These records carry zero, negative, huge or non-finite values, among them six floats holding
    // an infinity and a NaN; none of them stops the rectangle.
    e.record(9, {0, 0}).record(11, {0, -5}).record(17, {1000}).record(37, {0x7fffffff});
    e.record(40, {-1}).record(34, {-100000}).record(34, {100000});
    e.rectangle(20, 20, 80, 80);
    const QImage image = Render(e.finish());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image, 50, 50, kRed));
}

TEST(Metafile, HugeCoordinatesAndScalesDoNotHang) {
    EmfBuilder e;
    e.pen(1, 1 /* PS_DASH */, 0, kBlue).select(1).brush(2, 0, kRed).select(2);
    // Coordinates at the ends of the 32-bit range, with a dashed pen and extreme values after
    // them, must still end with an image.
    e.rectangle(-2147483647, -2147483647, 2147483647, 2147483647);
    e.moveTo(-2147483647, 50).lineTo(2147483647, 50);
    e.record(17, {8}).record(9, {1, 1}).record(11, {0x7fffffff, 0x7fffffff});
    e.moveTo(0, 0).lineTo(1000, 1000).ellipse(-1000, -1000, 1000, 1000);
    const QImage image = Render(e.finish());
    EXPECT_FALSE(image.isNull());
}

// Every prefix of real files, and random changes to them: never a crash (ASan tells the rest).
TEST(Metafile, SurvivesTruncatedAndMutatedFiles) {
    // Column x takes palette index x % 2, so the 3 x 3 bitmap is red, blue, red by column.
    const QByteArray dib = MakeDib(3, 3, 8, {kRed, kBlue}, [](int x, int) { return x % 2u; });
    WmfBuilder w = FilledWmf(kRed);
    // Text, a bitmap and a polypolygon in each format, so that cuts and changes reach those
    // records too.
    w.font(-12, 400, true, "DejaVu Sans").select(2).textOut(5, 5, "Ciao");
    w.stretchDib(QRect(0, 0, 50, 50), QRect(0, 0, 3, 3), dib);
    w.polyPolygon({{{0, 0}, {10, 0}, {5, 5}}, {{20, 20}, {30, 20}, {25, 30}}});
    EmfBuilder e = FilledEmf(kRed);
    e.font(2, -12, 400, "DejaVu Sans").select(2).textOutW(5, 5, "Ciao");
    e.stretchDiBits(QRect(0, 0, 50, 50), QRect(0, 0, 3, 3), dib);
    e.polyPolygon16({{{0, 0}, {10, 0}, {5, 5}}});

    // A fixed seed makes every run change the same bytes, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (const QByteArray& file :
         {Fixture("shapes.wmf"), Fixture("shapes.emf"), Fixture("effects.wmf"),
          Fixture("effects.emf"), w.finish(), e.finish()}) {
        ASSERT_FALSE(file.isEmpty());
        // Every third length from 0 up covers the empty file, cut headers and records cut at many
        // points.
        for (qsizetype n = 0; n < file.size(); n += 3)
            Render(file.left(n), QSize(20, 10));
        for (int i = 0; i < 300; ++i) {
            QByteArray changed = file;
            // One to four bytes are replaced in each copy, about a quarter of them by 0xff and the
            // rest by a random byte.
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k) {
                // The file was checked not to be empty, so the modulo never divides by zero.
                const auto at = qsizetype(random() % std::uint32_t(changed.size()));
                changed[at] = char(random() % 4 == 0 ? 0xff : random());
            }
            // The result is not checked; the render only has to return.
            Render(changed, QSize(20, 10));
        }
    }
    // Reaching this point without a crash or a hang is the pass.
    SUCCEED();
}

} // namespace
} // namespace picture
