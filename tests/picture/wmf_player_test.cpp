// SPDX-License-Identifier: GPL-3.0-or-later
// The WMF player, on files built record by record: a 100 x 100 unit picture drawn on 100 x 100
// pixels, so that a logical unit is a pixel unless a test maps it otherwise.
#include "mapped_rectangle.h"
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <string>

namespace picture {
namespace {

using test::Clear;
using test::CountColor;
using test::MakeDib;
using test::Near;
using test::WmfBuilder;

constexpr int kNullPen = 5;
constexpr int kSolid = 0;
constexpr int kNullBrush = 1;
constexpr int kHatched = 2;
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

QImage Render(const QByteArray& bytes, QSize size = QSize(100, 100)) {
    const auto metafile = Metafile::parse(bytes);
    if (!metafile)
        return {};
    return metafile->render(size);
}

// A builder whose pen is null and whose brush is solid `fill` (objects 0 and 1).
WmfBuilder Filled(QColor fill) {
    WmfBuilder w;
    w.pen(kNullPen, 0, kBlack).select(0).brush(kSolid, fill).select(1);
    return w;
}

TEST(WmfPlayer, FilledRectangleIsInsideOnly) {
    const QImage image = Render(Filled(kRed).rectangle(20, 20, 80, 60).finish());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image, 50, 40, kRed));
    EXPECT_TRUE(Near(image, 21, 21, kRed));
    EXPECT_TRUE(Clear(image, 10, 40));
    EXPECT_TRUE(Clear(image, 50, 70));
    EXPECT_TRUE(Clear(image, 90, 90));
}

TEST(WmfPlayer, NullBrushLeavesTheInsideTransparent) {
    WmfBuilder w;
    w.pen(kSolid, 3, kBlue).select(0).brush(kNullBrush, kRed).select(1);
    const QImage image = Render(w.rectangle(20, 20, 80, 80).finish());
    EXPECT_TRUE(Clear(image, 50, 50));
    EXPECT_TRUE(Near(image, 20, 50, kBlue, 40));
    EXPECT_TRUE(Near(image, 50, 80, kBlue, 40));
}

TEST(WmfPlayer, DefaultObjectsAreABlackPenAndAWhiteBrush) {
    const QImage image = Render(WmfBuilder().rectangle(20, 20, 80, 80).finish());
    EXPECT_TRUE(Near(image, 50, 50, kWhite));
    EXPECT_GT(CountColor(image, kBlack, 130), 100); // the outline
}

TEST(WmfPlayer, NullPenDrawsNoLine) {
    WmfBuilder w;
    w.pen(kNullPen, 10, kBlue).select(0).polyline({{10, 50}, {90, 50}});
    EXPECT_EQ(CountColor(Render(w.finish()), kBlue, 100), 0);
}

TEST(WmfPlayer, PenWidthIsInLogicalUnits) {
    // 10 units wide on a picture drawn at twice its size: 20 pixels.
    WmfBuilder w;
    w.pen(kSolid, 10, kBlue).select(0).polyline({{10, 50}, {90, 50}});
    const QImage image = Render(w.finish(), QSize(200, 200));
    EXPECT_TRUE(Near(image, 100, 100, kBlue));
    EXPECT_TRUE(Near(image, 100, 91, kBlue));
    EXPECT_TRUE(Near(image, 100, 109, kBlue));
    EXPECT_TRUE(Clear(image, 100, 85));
    EXPECT_TRUE(Clear(image, 100, 115));
}

// A 20 units wide pen turning a right angle at (20, 20): the joins differ in the outer corner,
// the caps past the open end at (20, 80).
TEST(WmfPlayer, PenJoinsAndCaps) {
    struct Case {
        const char* what;
        int style;
        bool cornerTip; // (12, 12), outside a round or bevelled corner
        bool pastEnd;   // (20, 86), beyond a flat end
        bool endSide;   // (28, 88), beyond a round end's reach
    };
    const std::vector<Case> cases{
        {"round join, round cap", 0x0000, false, true, false},
        {"bevel join, flat cap", 0x1200, false, false, false},
        {"miter join, square cap", 0x2100, true, true, true},
    };
    for (const Case& c : cases) {
        WmfBuilder w;
        w.pen(c.style, 20, kBlue).select(0).polyline({{20, 80}, {20, 20}, {80, 20}});
        const QImage image = Render(w.finish());
        EXPECT_TRUE(Near(image, 16, 16, kBlue, 60)) << c.what;
        EXPECT_TRUE(Near(image, 20, 50, kBlue)) << c.what;
        EXPECT_EQ(Near(image, 12, 12, kBlue, 60), c.cornerTip) << c.what;
        EXPECT_EQ(Near(image, 20, 86, kBlue, 60), c.pastEnd) << c.what;
        EXPECT_EQ(Near(image, 28, 88, kBlue, 60), c.endSide) << c.what;
    }
}

TEST(WmfPlayer, DashedPenLeavesGaps) {
    WmfBuilder w;
    w.bkMode(1).pen(1 /* PS_DASH */, 0, kBlue).select(0).polyline({{0, 50}, {100, 50}});
    const QImage image = Render(w.finish());
    int on = 0;
    int off = 0;
    for (int x = 5; x < 95; ++x)
        (std::max(image.pixelColor(x, 49).alpha(), image.pixelColor(x, 50).alpha()) > 60 ? on
                                                                                         : off)++;
    EXPECT_GT(on, 20);
    EXPECT_GT(off, 10);
}

// Each hatch has lines of its own direction: pixels along that direction share a colour.
struct Hatch {
    int style;
    QPoint along; // a step along the lines
    QPoint across;
    bool crossed; // lines both ways
};

// Whether some pixel near the middle starts a run of 8 line pixels in direction `step`.
bool HasLine(const QImage& image, QPoint step, QColor color) {
    for (int y = 40; y < 56; ++y) {
        for (int x = 40; x < 56; ++x) {
            bool all = true;
            for (int i = 0; i < 8 && all; ++i)
                all = Near(image, x + i * step.x(), y + i * step.y(), color, 16);
            if (all)
                return true;
        }
    }
    return false;
}

class HatchTest : public testing::TestWithParam<Hatch> {};

TEST_P(HatchTest, ShowsLinesOfTheirDirectionOnTheBackground) {
    const Hatch h = GetParam();
    WmfBuilder w;
    w.bkMode(2).bkColor(kGreen).pen(kNullPen, 0, kBlack).select(0);
    w.brush(kHatched, kBlue, h.style).select(1).rectangle(0, 0, 100, 100);
    const QImage image = Render(w.finish());
    EXPECT_GT(CountColor(image, kBlue, 16), 300);
    EXPECT_GT(CountColor(image, kGreen, 16), 3000);
    EXPECT_TRUE(HasLine(image, h.along, kBlue));
    EXPECT_EQ(HasLine(image, h.across, kBlue), h.crossed);
}

// HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL (\), HS_BDIAGONAL (/), HS_CROSS, HS_DIAGCROSS.
INSTANTIATE_TEST_SUITE_P(
    WmfPlayer, HatchTest,
    testing::Values(Hatch{0, {1, 0}, {0, 1}, false}, Hatch{1, {0, 1}, {1, 0}, false},
                    Hatch{2, {1, 1}, {1, -1}, false}, Hatch{3, {1, -1}, {1, 1}, false},
                    Hatch{4, {1, 0}, {0, 1}, true}, Hatch{5, {1, 1}, {1, -1}, true}));

TEST(WmfPlayer, TransparentBackgroundLeavesTheHatchGapsClear) {
    WmfBuilder w;
    w.bkMode(1).pen(kNullPen, 0, kBlack).select(0);
    w.brush(kHatched, kBlue, 4).select(1).rectangle(0, 0, 100, 100);
    const QImage image = Render(w.finish());
    EXPECT_GT(CountColor(image, kBlue, 16), 1000);
    EXPECT_GT(CountColor(image, QColor(0, 0, 0, 0), 0), 5000);
}

// Two squares overlapping in the middle, one polypolygon: the middle is filled only by winding.
TEST(WmfPlayer, PolyFillModeDecidesOverlaps) {
    for (const auto& [mode, middleFilled] : {std::pair{1, false}, std::pair{2, true}}) {
        WmfBuilder w = Filled(kRed);
        w.fillMode(mode).polyPolygon(
            {{{10, 10}, {60, 10}, {60, 60}, {10, 60}}, {{40, 40}, {90, 40}, {90, 90}, {40, 90}}});
        const QImage image = Render(w.finish());
        EXPECT_TRUE(Near(image, 20, 20, kRed)) << mode;
        EXPECT_TRUE(Near(image, 80, 80, kRed)) << mode;
        EXPECT_EQ(Near(image, 50, 50, kRed), middleFilled) << mode;
    }
}

TEST(WmfPlayer, PolygonIsFilledAndPolylineIsNot) {
    const std::vector<QPoint> triangle{{10, 90}, {50, 10}, {90, 90}};
    const QImage filled = Render(Filled(kRed).polygon(triangle).finish());
    EXPECT_TRUE(Near(filled, 50, 70, kRed));
    EXPECT_TRUE(Clear(filled, 15, 20));
    WmfBuilder w;
    w.pen(kSolid, 2, kBlue).select(0).brush(kSolid, kRed).select(1).polyline(triangle);
    const QImage open = Render(w.finish());
    EXPECT_TRUE(Clear(open, 50, 70));
    EXPECT_GT(CountColor(open, kBlue, 60), 50);
}

TEST(WmfPlayer, EllipseAndRoundRectLeaveTheirCornersClear) {
    const QImage ellipse = Render(Filled(kRed).ellipse(10, 10, 90, 90).finish());
    EXPECT_TRUE(Near(ellipse, 50, 50, kRed));
    EXPECT_TRUE(Near(ellipse, 50, 12, kRed, 60));
    EXPECT_TRUE(Clear(ellipse, 14, 14));
    WmfBuilder w = Filled(kRed);
    w.record(0x061C, {40, 40, 90, 90, 10, 10}); // ROUNDRECT: corner 40 x 40
    const QImage round = Render(w.finish());
    EXPECT_TRUE(Near(round, 50, 50, kRed));
    EXPECT_TRUE(Near(round, 50, 11, kRed));
    EXPECT_TRUE(Clear(round, 12, 12));
}

// A quarter from the right (3 o'clock) counter-clockwise to the top (12 o'clock).
TEST(WmfPlayer, PieChordAndArcFollowTheirRadials) {
    const std::initializer_list<int> quarter{10, 50, 50, 90, 90, 90, 10, 10};
    WmfBuilder pie = Filled(kRed);
    pie.record(0x081A, quarter);
    const QImage p = Render(pie.finish());
    EXPECT_TRUE(Near(p, 65, 35, kRed));
    EXPECT_TRUE(Clear(p, 35, 35));
    EXPECT_TRUE(Clear(p, 65, 65));

    WmfBuilder chord = Filled(kRed);
    chord.record(0x0830, quarter);
    const QImage c = Render(chord.finish());
    EXPECT_TRUE(Near(c, 75, 25, kRed));
    EXPECT_TRUE(Clear(c, 55, 45)); // beyond the chord's straight side

    WmfBuilder arc;
    arc.pen(kSolid, 2, kBlue).select(0).brush(kSolid, kRed).select(1).record(0x0817, quarter);
    const QImage a = Render(arc.finish());
    EXPECT_EQ(CountColor(a, kRed), 0);
    EXPECT_TRUE(Near(a, 50 + 28, 50 - 28, kBlue, 100)); // on the circle at 45 degrees
    EXPECT_TRUE(Clear(a, 50 - 28, 50 + 28));
}

TEST(WmfPlayer, TextIsDrawnInTheTextColour) {
    WmfBuilder w;
    w.textColor(kBlue).bkMode(1).font(-30, 700, false, "DejaVu Sans").select(0);
    w.textOut(5, 20, "Ciao");
    const QImage image = Render(w.finish());
    EXPECT_GT(CountColor(image, kBlue, 60), 40);
    EXPECT_TRUE(Clear(image, 50, 5));  // above the top of the text
    EXPECT_TRUE(Clear(image, 50, 90)); // below it
}

TEST(WmfPlayer, ExtTextOutWithOpaqueBackgroundAndAdvances) {
    WmfBuilder w;
    w.textColor(kBlue).bkMode(2).bkColor(kGreen).font(-20, 400, false, "DejaVu Sans").select(0);
    // EXTTEXTOUT at (10, 40), 2 characters, no options, "AB", advances 30 and 30.
    w.record(0x0A32, {40, 10, 2, 0, 'A' | 'B' << 8, 30, 30});
    const QImage image = Render(w.finish());
    EXPECT_GT(CountColor(image, kBlue, 60), 20);
    EXPECT_GT(CountColor(image, kGreen, 16), 100);
    // The second letter starts 30 units after the first.
    int rightmost = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (Near(image, x, y, kBlue, 60))
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 45);
}

// A 2 x 2 bitmap stretched over the picture shows its four colours in the four quadrants.
struct Depth {
    int bits;
    int height; // negative: stored top row first
};

class StretchDibTest : public testing::TestWithParam<Depth> {};

TEST_P(StretchDibTest, ShowsFourQuadrants) {
    const Depth d = GetParam();
    const std::vector<QColor> colors{kRed, kGreen, kBlue, QColor(255, 255, 0)};
    const std::vector<QColor> palette = d.bits <= 8 ? colors : std::vector<QColor>{};
    const QByteArray dib = MakeDib(2, d.height, d.bits, palette, [&](int x, int y) {
        const int i = y * 2 + x;
        return d.bits <= 8 ? std::uint32_t(i) : (colors[i].rgb() & 0xffffff) | 0xff000000;
    });
    const QImage image =
        Render(WmfBuilder().stretchDib(QRect(0, 0, 100, 100), QRect(0, 0, 2, 2), dib).finish());
    EXPECT_TRUE(Near(image, 25, 25, colors[0]));
    EXPECT_TRUE(Near(image, 75, 25, colors[1]));
    EXPECT_TRUE(Near(image, 25, 75, colors[2]));
    EXPECT_TRUE(Near(image, 75, 75, colors[3]));
}

INSTANTIATE_TEST_SUITE_P(WmfPlayer, StretchDibTest,
                         testing::Values(Depth{24, 2}, Depth{24, -2}, Depth{32, 2}, Depth{8, 2},
                                         Depth{4, 2}, Depth{4, -2}));

TEST(WmfPlayer, OneBitDibUsesItsTwoColours) {
    const QByteArray dib =
        MakeDib(2, 2, 1, {kBlack, kWhite}, [](int x, int y) { return std::uint32_t(x ^ y); });
    const QImage image =
        Render(WmfBuilder().stretchDib(QRect(0, 0, 100, 100), QRect(0, 0, 2, 2), dib).finish());
    EXPECT_TRUE(Near(image, 25, 25, kBlack));
    EXPECT_TRUE(Near(image, 75, 25, kWhite));
    EXPECT_TRUE(Near(image, 75, 75, kBlack));
}

TEST(WmfPlayer, SourceRectangleCountsRowsFromTheBottomOfABottomUpDib) {
    // Bottom-up 2 x 2: the source row 0 is the bottom row (blue, yellow).
    const QByteArray dib = MakeDib(2, 2, 24, {}, [](int x, int y) {
        return y == 0 ? (x ? 0x00ff00u : 0xff0000u) : (x ? 0xffff00u : 0x0000ffu);
    });
    const QImage image =
        Render(WmfBuilder().stretchDib(QRect(0, 0, 100, 100), QRect(0, 0, 2, 1), dib).finish());
    EXPECT_TRUE(Near(image, 25, 50, kBlue));
    EXPECT_TRUE(Near(image, 75, 50, QColor(255, 255, 0)));
}

TEST(WmfPlayer, DibStretchBltDrawsItsBitmap) {
    const QByteArray dib = MakeDib(1, 1, 24, {}, [](int, int) { return 0x00ff00u; });
    test::Writer w;
    w.u32(0x00CC0020).u16(1).u16(1).u16(0).u16(0).u16(50).u16(50).u16(10).u16(10).bytes(dib);
    const QImage image = Render(WmfBuilder().record(0x0B41, w.data()).finish());
    EXPECT_TRUE(Near(image, 30, 30, kGreen));
    EXPECT_TRUE(Clear(image, 5, 5));
    EXPECT_TRUE(Clear(image, 65, 65));
}

TEST(WmfPlayer, RestoreDcPutsBackThePenAndBrush) {
    struct Case {
        std::vector<int> restores; // RESTOREDC arguments after three saves
        QColor expected;
    };
    // Saved states: 1 red, 2 green, 3 blue; the current one is black.
    const std::vector<Case> cases{
        {{-1}, kBlue}, {{-2}, kGreen}, {{-1, -1}, kGreen},
        {{1}, kRed},   {{2}, kGreen},  {{-4}, kBlack}, // more than were saved: nothing happens
        {{0}, kBlack},
    };
    for (const Case& c : cases) {
        WmfBuilder w;
        w.pen(kNullPen, 0, kBlack).select(0);
        int slot = 1;
        for (QColor color : {kRed, kGreen, kBlue, kBlack}) {
            w.brush(kSolid, color).select(slot++);
            if (color != kBlack)
                w.saveDc();
        }
        for (int r : c.restores)
            w.restoreDc(r);
        const QImage image = Render(w.rectangle(0, 0, 100, 100).finish());
        EXPECT_TRUE(Near(image, 50, 50, c.expected))
            << c.restores.front() << " gave " << image.pixelColor(50, 50).name().toStdString();
    }
}

TEST(WmfPlayer, DeletedObjectSlotIsReusedByTheNextOne) {
    WmfBuilder w;
    w.pen(kNullPen, 0, kBlack).brush(kSolid, kRed).brush(kSolid, kBlue); // slots 0, 1, 2
    w.deleteObject(1).brush(kSolid, kGreen);                             // takes slot 1
    w.select(0).select(1).rectangle(0, 0, 100, 100);
    EXPECT_TRUE(Near(Render(w.finish()), 50, 50, kGreen));
}

TEST(WmfPlayer, UnknownRecordsAreSkipped) {
    WmfBuilder w = Filled(kRed);
    w.record(0x0999, {1, 2, 3}).record(0x0626, {15, 0}).rectangle(20, 20, 80, 80);
    EXPECT_TRUE(Near(Render(w.finish()), 50, 50, kRed));
}

// Mapping modes, on a red rectangle: where it lands and where it does not.
using Mapping = test::MappedRectangle;

class WmfMappingTest : public testing::TestWithParam<Mapping> {};

TEST_P(WmfMappingTest, PutsTheRectangleWhereTheModeSays) {
    test::ExpectMapped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    WmfPlayer, WmfMappingTest,
    testing::Values(
        // The window maps logical units onto the picture's frame.
        Mapping{"AnisotropicWindowMapsOntoTheFrame",
                [] {
                    WmfBuilder w = Filled(kRed);
                    w.mapMode(8).windowOrg(1000, 1000).windowExt(1000, 2000);
                    return w.rectangle(1000, 1000, 1500, 3000).finish();
                },
                {{25, 50}},
                {{75, 50}}},
        // y grows upwards: the rectangle is at the bottom.
        Mapping{"NegativeExtentFlipsTheAxis",
                [] {
                    WmfBuilder w = Filled(kRed);
                    w.mapMode(8).windowOrg(0, 100).windowExt(100, -100);
                    return w.rectangle(0, 0, 50, 50).finish();
                },
                {{25, 75}},
                {{25, 25}}},
        // Anisotropic would have stretched it to the bottom.
        Mapping{"IsotropicKeepsUnitsSquare",
                [] {
                    WmfBuilder w = Filled(kRed);
                    w.mapMode(7).windowExt(100, 50).viewportExt(100, 100);
                    return w.rectangle(0, 0, 100, 50).finish();
                },
                {{50, 25}},
                {{50, 75}}},
        Mapping{"ViewportOriginAndExtentMoveThePicture",
                [] {
                    WmfBuilder w = Filled(kRed);
                    w.mapMode(8).windowExt(100, 100).viewportOrg(50, 50).viewportExt(50, 50);
                    return w.rectangle(0, 0, 100, 100).finish();
                },
                {{75, 75}},
                {{25, 25}, {75, 25}}},
        // Window 100 x 100, then x * 2 / 1 and y * 1 / 2: a 50 x 50 rectangle covers 25 x 100.
        Mapping{"ScaleWindowExtDividesAndMultiplies",
                [] {
                    WmfBuilder w = Filled(kRed);
                    w.mapMode(8).windowExt(100, 100).record(0x0410, {2, 1, 1, 2});
                    return w.rectangle(0, 0, 50, 50).finish();
                },
                {{10, 90}},
                {{40, 50}}},
        // 254 units an inch: a tenth of a millimetre is a unit. MM_LOMETRIC has y growing
        // upwards, so the window origin moves to the top of the page.
        Mapping{"MetricMapModeUsesTheHeadersUnits",
                [] {
                    WmfBuilder w(QRect(0, 0, 100, 100), 254);
                    w.pen(kNullPen, 0, kBlack).select(0).brush(kSolid, kRed).select(1);
                    w.mapMode(2).windowOrg(0, 100);
                    return w.rectangle(0, 0, 50, 50).finish();
                },
                {{25, 75}},
                {{75, 75}, {25, 25}}}),
    [](const testing::TestParamInfo<Mapping>& mapping) { return std::string(mapping.param.name); });

TEST(WmfPlayer, IntersectAndExcludeClipRect) {
    WmfBuilder w = Filled(kRed);
    w.record(0x0416, {80, 80, 20, 20}); // INTERSECTCLIPRECT 20,20 - 80,80
    w.record(0x0415, {60, 60, 40, 40}); // EXCLUDECLIPRECT 40,40 - 60,60
    const QImage image = Render(w.rectangle(0, 0, 100, 100).finish());
    EXPECT_TRUE(Near(image, 30, 30, kRed));
    EXPECT_TRUE(Clear(image, 10, 10));
    EXPECT_TRUE(Clear(image, 50, 50));
}

TEST(WmfPlayer, RestoreDcPutsBackTheClip) {
    WmfBuilder w = Filled(kRed);
    w.saveDc().record(0x0416, {30, 30, 0, 0}).restoreDc(-1);
    EXPECT_TRUE(Near(Render(w.rectangle(0, 0, 100, 100).finish()), 80, 80, kRed));
}

TEST(WmfPlayer, MoveToAndLineTo) {
    WmfBuilder w;
    w.pen(kSolid, 4, kBlue).select(0).record(0x0214, {10, 10}).record(0x0213, {90, 10});
    const QImage image = Render(w.finish());
    EXPECT_TRUE(Near(image, 10, 50, kBlue, 60));
    EXPECT_TRUE(Near(image, 10, 89, kBlue, 60));
    EXPECT_TRUE(Clear(image, 50, 50));
}

} // namespace
} // namespace picture
