// SPDX-License-Identifier: GPL-3.0-or-later
// The EMF player, on files built record by record: 100 x 100 device pixels drawn on 100 x 100.
#include "mapped_rectangle.h"
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <string>

namespace picture {
namespace {

using test::Clear;
using test::CountColor;
using test::EmfBuilder;
using test::MakeDib;
using test::Near;
using test::Writer;

// Colours that the Near checks compare against; kBlack is what the black stock brush paints.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

// Stock-object handles passed to select() in place of an object index, as the null-pen and
// null-brush checks below show.
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kBlackBrush = 0x80000004;
constexpr std::uint32_t kNullBrush = 0x80000005;

// Record types that EmfBuilder has no helper for, written with record().
enum : std::uint32_t {
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kSaveDc = 33,
    kRestoreDc = 34,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kAbortPath = 68,
};

// Returns a null image when parsing fails, so a test reports a failed check instead of
// dereferencing an empty result.
QImage Render(const QByteArray& bytes, QSize size = QSize(100, 100)) {
    const auto metafile = Metafile::parse(bytes);
    if (!metafile)
        return {};
    return metafile->render(size);
}

// Null pen and a solid brush of `fill` at index 1.
EmfBuilder Filled(QColor fill) {
    // The brush goes into object slot 1. Tests that build on this pick slots 2 and 3 for further
    // objects.
    EmfBuilder e;
    e.select(kNullPen).brush(1, 0, fill).select(1);
    return e;
}

TEST(EmfPlayer, FilledRectangleIsInsideOnly) {
    // The rectangle spans 20..80 across and 20..60 down. 10,40 lies left of it and 50,70 below it.
    const QImage image = Render(Filled(kRed).rectangle(20, 20, 80, 60).finish());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image, 50, 40, kRed));
    EXPECT_TRUE(Clear(image, 10, 40));
    EXPECT_TRUE(Clear(image, 50, 70));
}

TEST(EmfPlayer, StockObjects) {
    EmfBuilder e;
    e.select(kNullPen).select(kBlackBrush).rectangle(0, 0, 50, 100);
    // The 6-wide blue pen is centred on the edge at x 60, so 60,50 is blue while the inside at
    // 75,50 stays clear under the null brush.
    e.pen(1, 0, 6, kBlue).select(1).select(kNullBrush).rectangle(60, 10, 90, 90);
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 25, 50, kBlack));
    EXPECT_TRUE(Clear(image, 75, 50)); // null brush
    EXPECT_TRUE(Near(image, 60, 50, kBlue, 40));
}

TEST(EmfPlayer, SixteenBitPolygonsAndPolylines) {
    EmfBuilder e = Filled(kRed);
    // At y 40 the triangle spans only x 40..60, so 15,40 is outside it and 50,20 is inside.
    e.poly16(kPolygon16, {{10, 10}, {90, 10}, {50, 50}});
    e.pen(2, 0, 4, kBlue).select(2).poly16(kPolyline16, {{10, 80}, {90, 80}});
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 50, 20, kRed));
    EXPECT_TRUE(Clear(image, 15, 40));
    EXPECT_TRUE(Near(image, 50, 80, kBlue, 40));
    EXPECT_TRUE(Clear(image, 50, 90));
}

TEST(EmfPlayer, PolyPolygonFillModes) {
    for (const auto& [mode, middleFilled] : {std::pair{1, false}, std::pair{2, true}}) {
        EmfBuilder e = Filled(kRed);
        // The two squares overlap on 40..60. In mode 1 the point 50,50, which lies in both, is
        // left empty; in mode 2 it is filled.
        e.record(19, {mode})
            .polyPolygon16({{{10, 10}, {60, 10}, {60, 60}, {10, 60}},
                            {{40, 40}, {90, 40}, {90, 90}, {40, 90}}});
        const QImage image = Render(e.finish());
        EXPECT_TRUE(Near(image, 20, 20, kRed)) << mode;
        EXPECT_EQ(Near(image, 50, 50, kRed), middleFilled) << mode;
    }
}

TEST(EmfPlayer, LineToAndPolylineToMoveTheCurrentPosition) {
    EmfBuilder e;
    e.pen(1, 0, 4, kBlue).select(1).moveTo(10, 10).lineTo(90, 10);
    // PolylineTo16 starts from 90,10, where lineTo left the current position, so it draws the
    // right edge. A line from the origin or from 10,10 would pass through 50,50.
    e.poly16(kPolylineTo16, {{90, 90}});
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 50, 10, kBlue, 40));
    EXPECT_TRUE(Near(image, 90, 50, kBlue, 40)); // from where the line ended
    EXPECT_TRUE(Clear(image, 50, 50));
}

// A closed figure in a path bracket: filled, stroked, both, or dropped.
TEST(EmfPlayer, PathBracket) {
    struct Case {
        std::uint32_t paint;
        bool inside;
        bool outline;
    };
    for (const Case& c : {Case{kFillPath, true, false}, Case{kStrokePath, false, true},
                          Case{kStrokeAndFillPath, true, true}, Case{kAbortPath, false, false}}) {
        EmfBuilder e;
        e.pen(1, 0, 6, kBlue).select(1).brush(2, 0, kRed).select(2);
        e.record(kBeginPath, {}).moveTo(20, 20).lineTo(80, 20);
        // The top side comes from lineTo and the right and bottom sides from PolylineTo16. The
        // left side at x 20 exists only through CloseFigure, which the check at 20,50 relies on.
        e.poly16(kPolylineTo16, {{80, 80}, {20, 80}}).record(kCloseFigure, {});
        // Each paint record carries a bounds rectangle. AbortPath discards the path, so nothing is
        // drawn.
        e.record(kEndPath, {}).record(c.paint, {0, 0, -1, -1});
        const QImage image = Render(e.finish());
        EXPECT_EQ(Near(image, 50, 50, kRed), c.inside) << c.paint;
        EXPECT_EQ(Near(image, 20, 50, kBlue, 40), c.outline) << c.paint;
        EXPECT_EQ(Near(image, 50, 20, kBlue, 40), c.outline) << c.paint; // closed figure
    }
}

TEST(EmfPlayer, BezierCurveInAPath) {
    EmfBuilder e = Filled(kRed);
    e.record(kBeginPath, {}).moveTo(10, 90);
    // At t = 0.5 the curve reaches y = 0.125*90 + 0.375*10 + 0.375*10 + 0.125*90 = 30. So 12,12
    // near the control corner lies outside it, and 50,50 lies inside.
    e.poly16(kPolyBezierTo16, {{10, 10}, {90, 10}, {90, 90}});
    e.record(kCloseFigure, {}).record(kEndPath, {}).record(kFillPath, {0, 0, -1, -1});
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 50, 50, kRed));
    EXPECT_TRUE(Clear(image, 12, 12)); // outside the curve
}

// Transforms and mapping modes, on a red rectangle: where it lands and where it does not.
using Mapping = test::MappedRectangle;

class EmfMappingTest : public testing::TestWithParam<Mapping> {};

// Each case names itself, builds a file, then lists the points where red must land and the points
// where it must not.
TEST_P(EmfMappingTest, PutsTheRectangleWhereTheModeSays) {
    test::ExpectMapped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    EmfPlayer, EmfMappingTest,
    testing::Values(
        Mapping{"WorldTransformScalesAndMoves",
                [] {
                    EmfBuilder e = Filled(kRed);
                    Writer x;
                    // Half size, then 50 to the right: the 100-unit square covers x 50..100 and y
                    // 0..50.
                    x.f32(0.5f).f32(0).f32(0).f32(0.5f).f32(50).f32(0); // half, 50 to the right
                    return e.record(35, x.data()).rectangle(0, 0, 100, 100).finish();
                },
                {{75, 25}},
                {{25, 25}, {75, 75}}},
        // Twice half, left multiplied: a quarter of the size.
        Mapping{"ModifyWorldTransformMultiplies",
                [] {
                    EmfBuilder e = Filled(kRed);
                    Writer half;
                    // The trailing 2 selects the multiplying mode. Two halvings shrink the square
                    // to 0..25.
                    half.f32(0.5f).f32(0).f32(0).f32(0.5f).f32(0).f32(0).u32(2);
                    e.record(36, half.data()).record(36, half.data());
                    return e.rectangle(0, 0, 100, 100).finish();
                },
                {{20, 20}},
                {{30, 30}}},
        Mapping{"AnisotropicWindowAndViewport",
                [] {
                    EmfBuilder e = Filled(kRed);
                    // With this window and viewport the 10 x 5 rectangle becomes 50 x 50 pixels,
                    // at x 50..100 and y 0..50.
                    e.record(17, {8}).record(9, {10, 10}).record(11, {50, 100}).record(12, {50, 0});
                    return e.rectangle(0, 0, 10, 5).finish();
                },
                {{75, 25}},
                {{25, 25}, {75, 75}}},
        // 100 pixels an inch: 1000 hundredths of a millimetre are 39.4 pixels.
        Mapping{"HimetricHasYGrowingUpwards",
                [] {
                    EmfBuilder e = Filled(kRed);
                    e.record(17, {3}).record(12, {0, 100});
                    // The square spans x 0..39 and y 61..100, drawn up from the bottom edge.
                    return e.rectangle(0, 0, 1000, 1000).finish();
                },
                {{20, 80}},
                {{20, 50}, {50, 80}}}),
    [](const testing::TestParamInfo<Mapping>& mapping) { return std::string(mapping.param.name); });

TEST(EmfPlayer, RestoreDcWithNegativeRelativeLevels) {
    for (const auto& [level, expected] : {std::pair{-1, kBlue}, std::pair{-2, kGreen}}) {
        EmfBuilder e;
        e.select(kNullPen).brush(1, 0, kGreen).select(1).record(kSaveDc, {});
        e.brush(2, 0, kBlue).select(2).record(kSaveDc, {});
        // Saves stack the green then the blue brush while red is current. Level -1 restores the
        // most recent save (blue) and -2 the one before it (green).
        e.brush(3, 0, kRed).select(3).record(kRestoreDc, {level}).rectangle(0, 0, 100, 100);
        EXPECT_TRUE(Near(Render(e.finish()), 50, 50, expected)) << level;
    }
}

TEST(EmfPlayer, ClipRectangleAndRegion) {
    EmfBuilder e = Filled(kRed);
    e.record(30, {20, 20, 80, 80}); // INTERSECTCLIPRECT
    e.rectangle(0, 0, 100, 100);
    const QImage clipped = Render(e.finish());
    EXPECT_TRUE(Near(clipped, 50, 50, kRed));
    EXPECT_TRUE(Clear(clipped, 10, 10));

    // EXTSELECTCLIPRGN, RGN_COPY with one rectangle in device units.
    EmfBuilder r = Filled(kRed);
    Writer rgn;
    // The region's size is its 32-byte header plus one 16-byte rectangle. Then come the mode, the
    // header with its bounds 0,0..50,50, and that rectangle.
    rgn.u32(32 + 16).u32(5).u32(32).u32(1).u32(1).u32(16).s32(0).s32(0).s32(50).s32(50);
    rgn.s32(0).s32(0).s32(50).s32(50);
    r.record(75, rgn.data()).rectangle(0, 0, 100, 100);
    const QImage region = Render(r.finish());
    EXPECT_TRUE(Near(region, 25, 25, kRed));
    EXPECT_TRUE(Clear(region, 75, 75));
}

TEST(EmfPlayer, HatchedBrush) {
    EmfBuilder e;
    // The gaps between hatch lines stay fully transparent. More than 5000 of the 10000 pixels are
    // clear, so no background fills them.
    e.record(18, {1}).select(kNullPen).brush(1, 2, kBlue, 4).select(1).rectangle(0, 0, 100, 100);
    const QImage image = Render(e.finish());
    EXPECT_GT(CountColor(image, kBlue, 16), 1000);
    EXPECT_GT(CountColor(image, QColor(0, 0, 0, 0), 0), 5000);
}

TEST(EmfPlayer, ExtTextOutWDrawsInTheTextColour) {
    EmfBuilder e;
    e.record(18, {1}).textColor(kBlue).font(1, -30, 400, "DejaVu Sans").select(1);
    // The non-ASCII à checks that the UTF-16 text is decoded. 50,90 lies below any glyph of a
    // 30-pixel font drawn at y 20.
    e.textOutW(5, 20, QStringLiteral("Città"));
    const QImage image = Render(e.finish());
    EXPECT_GT(CountColor(image, kBlue, 60), 40);
    EXPECT_TRUE(Clear(image, 50, 90));
}

TEST(EmfPlayer, TextAlignRightEndsAtTheReference) {
    EmfBuilder e;
    e.record(18, {1}).textColor(kBlue).font(1, -30, 400, "DejaVu Sans").select(1);
    e.record(22, {2}).textOutW(50, 20, QStringLiteral("MM")); // TA_RIGHT
    const QImage image = Render(e.finish());
    // Scans for the leftmost and rightmost blue pixels. Right-aligned text must end at the
    // reference x 50, allowing one pixel, and extend left of it.
    int left = 100;
    int right = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (Near(image, x, y, kBlue, 60))
                left = std::min(left, x), right = std::max(right, x);
    EXPECT_LE(right, 51);
    EXPECT_LT(left, 40);
}

TEST(EmfPlayer, StretchDiBitsShowsFourQuadrants) {
    const std::vector<QColor> colors{kRed, kGreen, kBlue, QColor(255, 255, 0)};
    const QByteArray dib =
        MakeDib(2, 2, 32, {}, [&](int x, int y) { return (colors[y * 2 + x].rgb() & 0xffffff); });
    EmfBuilder e;
    // Each of the 2 x 2 pixels becomes a 50 x 50 quadrant. colors[0] at the top left shows the
    // rows are not flipped.
    e.stretchDiBits(QRect(0, 0, 100, 100), QRect(0, 0, 2, 2), dib);
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 25, 25, colors[0]));
    EXPECT_TRUE(Near(image, 75, 25, colors[1]));
    EXPECT_TRUE(Near(image, 25, 75, colors[2]));
    EXPECT_TRUE(Near(image, 75, 75, colors[3]));
}

TEST(EmfPlayer, StretchDiBitsKeepsAlphaWhenTheBitmapHasIt) {
    // Half transparent red: the fourth byte of each pixel is 128.
    const QByteArray dib = MakeDib(1, 1, 32, {}, [](int, int) { return 0x80ff0000u; });
    EmfBuilder e;
    e.stretchDiBits(QRect(0, 0, 100, 100), QRect(0, 0, 1, 1), dib);
    const QColor c = Render(e.finish()).pixelColor(50, 50);
    // Alpha must survive to the render within 4 of 128, and red stays near full.
    EXPECT_NEAR(c.alpha(), 128, 4);
    EXPECT_GT(c.red(), 240);
}

TEST(EmfPlayer, EllipseArcAndPie) {
    EmfBuilder e = Filled(kRed);
    e.ellipse(0, 0, 50, 50);
    e.record(47, {50, 50, 100, 100, 100, 75, 75, 50}); // PIE: right to top, counter-clockwise
    const QImage image = Render(e.finish());
    EXPECT_TRUE(Near(image, 25, 25, kRed));
    // The corner 3,3 is about 31 from the centre 25,25, outside the radius of 25.
    EXPECT_TRUE(Clear(image, 3, 3));
    // The pie is centred at 75,75 and runs from its right point (100,75) counter-clockwise to its
    // top point (75,50): the top-right quarter. 85,65 lies in it and 65,85 lies in the opposite
    // quarter.
    EXPECT_TRUE(Near(image, 85, 65, kRed));
    EXPECT_TRUE(Clear(image, 65, 85));
}

TEST(EmfPlayer, UnknownRecordsAndCommentsAreSkipped) {
    EmfBuilder e = Filled(kRed);
    // A comment record, an unknown type and another record come before the rectangle. Each must be
    // skipped without stopping playback.
    e.record(70, {8, 0x2B2B2B2B, 0})
        .record(250, {1, 2, 3})
        .record(118, {0, 0})
        .rectangle(20, 20, 80, 80);
    EXPECT_TRUE(Near(Render(e.finish()), 50, 50, kRed));
}

} // namespace
} // namespace picture
