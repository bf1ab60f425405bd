// SPDX-License-Identifier: GPL-3.0-or-later
// The letter window's layout rules, checked on rooms of every shape without a window.
#include "quirlano/layout/letter_window_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

using namespace quirlano;
using C = LetterControl;

namespace {

struct Case {
    const char* name;
    QSize client;
    QSize frame;
    double zoom;
    double dpi;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"design at 1", {634, 491}, {0, 0}, 1, 96},
    {"tall and narrow", {630, 1400}, {0, 0}, 1, 96},
    {"wide and short", {1900, 480}, {0, 0}, 1, 96},
    {"800x600 with a frame", {790, 570}, {10, 30}, 1.2, 96},
    {"4K", {3840, 2100}, {0, 0}, 4.35, 96},
    {"120 dpi", {1200, 800}, {8, 28}, 1.5, 120},
};

LetterWindowRoom Room(const Case& c) {
    LetterWindowRoom room;
    room.client = c.client;
    room.frame = c.frame;
    room.zoom = c.zoom;
    room.pixelsPerTwip = QSizeF(c.dpi * c.zoom / 1440, c.dpi * c.zoom / 1440);
    return room;
}

class LetterWindowLayoutTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(LetterWindowLayoutTest, FollowsTheWindowsEdges) {
    const Case& c = GetParam();
    const LetterWindowLayout lay = LayOutLetterWindow(Room(c));
    const double px = c.dpi * c.zoom / 1440;
    const QSize outer = c.client + c.frame;

    // The smallest window, frame included, is the design's 630 × 480 pixels times the zoom.
    EXPECT_EQ(lay.minimumClient + c.frame, QSize(qRound(630 * c.zoom), qRound(480 * c.zoom)));

    // The buttons and the answer box share one top edge, two buttons and 200 twips above the
    // window's bottom; the caption stands 10 twips above it.
    const QRect lettera = lay.place(C::Command3d1);
    for (C b : {C::Command3d2, C::Command3d3, C::Command3d4, C::Text1})
        EXPECT_EQ(lay.place(b).top(), lettera.top()) << int(b);
    EXPECT_NEAR(lettera.top() + 2 * lettera.height() + 200 * px, outer.height(), 1.5);
    EXPECT_NEAR(lay.place(C::Label5).bottom() + 1, lettera.top() - 10 * px, 1.5);

    // The picture keeps its top left corner and reaches to 90 twips from the right edge; its
    // bottom follows the buttons.
    const QRect picture = lay.place(C::Picture1);
    EXPECT_NEAR(picture.left(), 2880 * px, 1);
    EXPECT_NEAR(picture.top(), 72 * px, 1);
    EXPECT_NEAR(picture.right() + 1, outer.width() - 90 * px, 1.5);
    EXPECT_NEAR(lettera.top() - (picture.bottom() + 1), 403 * px, 2);

    // Label6 shows in the place of the button it replaces, 900 twips in.
    EXPECT_EQ(lay.place(C::Label6).top(), lettera.top());
    EXPECT_NEAR(lay.place(C::Label6).left() - lettera.left(), 900 * px, 1);

    // Everything else keeps its design place, sizes and faces times the zoom.
    for (const LetterDesign& d : LetterWindowDesign()) {
        SCOPED_TRACE(d.name);
        const QRect& r = lay.place(d.control);
        if (d.control != C::Picture1) {
            EXPECT_NEAR(r.width(), d.twips.width() * px, 1);
            EXPECT_NEAR(r.height(), d.twips.height() * px, 1);
        }
        if (d.control != C::Label6) {
            EXPECT_NEAR(r.left(), d.twips.left() * px, 1);
        }
        if (r.top() != lettera.top() && d.control != C::Label5) {
            EXPECT_NEAR(r.top(), d.twips.top() * px, 1);
        }
        EXPECT_DOUBLE_EQ(lay.face(d.control), d.points * c.zoom);
    }
    EXPECT_EQ(lay.iconSize, QSize(lettera.height() * 3 / 5, lettera.height() * 3 / 5));
}

INSTANTIATE_TEST_SUITE_P(Rooms, LetterWindowLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& room) {
                             std::string name = room.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The design lists every control once, at its own place in the table.
TEST(LetterWindowLayout, TheDesignNamesEachControlInItsOrder) {
    std::size_t i = 0;
    for (const LetterDesign& d : LetterWindowDesign())
        EXPECT_EQ(std::size_t(d.control), i++) << d.name;
}

// A taller or wider window gives all its room to the picture, and moves the bottom row down.
TEST(LetterWindowLayout, ExtraRoomGoesToThePicture) {
    LetterWindowRoom room = Room(kCases[0]);
    const LetterWindowLayout small = LayOutLetterWindow(room);
    room.client += QSize(300, 200);
    const LetterWindowLayout large = LayOutLetterWindow(room);
    EXPECT_EQ(large.place(C::Picture1).width() - small.place(C::Picture1).width(), 300);
    EXPECT_EQ(large.place(C::Picture1).height() - small.place(C::Picture1).height(), 200);
    for (C c : {C::Command3d1, C::Text1, C::Label5, C::Label6})
        EXPECT_EQ(large.place(c).top() - small.place(c).top(), 200) << int(c);
    EXPECT_EQ(large.place(C::Label1), small.place(C::Label1));
    // Smaller than the picture's own margins, it is empty rather than turned inside out.
    room.client = QSize(10, 10);
    EXPECT_TRUE(LayOutLetterWindow(room).place(C::Picture1).size().isNull());
}

// The widest capital always fits the narrow answer box whole: its face shrinks when it must,
// never below 12 points times the zoom.
TEST(LetterWindowLayout, TheAnswerFaceShrinksToFitTheWidestCapital) {
    struct Shrink {
        double pixelsPerPoint; // the width of the widest capital per point of face
        double zoom;
        double points; // the face expected
    } cases[] = {
        {0.5, 1, 36},               // fits as designed
        {0.5, 2, 72}, {1.2, 1, 32}, // 43.2 pixels for 39 of room
        {1.2, 3, 97},               // 129.6 pixels for 117
        {5, 1, 12},                 // never below 12 points
        {5, 2, 24},
    };
    for (const Shrink& s : cases) {
        SCOPED_TRACE(testing::Message() << s.pixelsPerPoint << " at " << s.zoom);
        LetterWindowRoom room = Room({"", {640, 480}, {0, 0}, s.zoom, 96});
        room.widestCapital = [&](double points) { return points * s.pixelsPerPoint; };
        const LetterWindowLayout lay = LayOutLetterWindow(room);
        const double points = lay.face(C::Text1);
        EXPECT_DOUBLE_EQ(points, s.points);
        const double fit = lay.place(C::Text1).width() - 10 * s.zoom;
        if (points > 12 * s.zoom) {
            EXPECT_LE(room.widestCapital(points), fit);
        }
    }
}
