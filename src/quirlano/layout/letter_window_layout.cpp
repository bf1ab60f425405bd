// SPDX-License-Identifier: GPL-3.0-or-later
#include "letter_window_layout.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace quirlano {

namespace {

using C = LetterControl;

// Label6 stands this far right of the button it replaces.
constexpr int kLabel6Offset = 900;
// The smallest window, frame included, in design pixels.
constexpr int kMinWidth = 630, kMinHeight = 480;
// The picture stops this short of the window's right edge, in twips.
constexpr int kPictureMargin = 90;
// The answer box's face never shrinks below this, in points at zoom 1.
constexpr double kSmallestAnswer = 12;

const LetterDesign& Design(LetterControl c) {
    return LetterWindowDesign()[std::size_t(c)];
}

// Design twips to pixels, the zoom included.
struct Scale {
    double x, y;
    int Px(double twips) const { return qRound(twips * x); }
    int Py(double twips) const { return qRound(twips * y); }
    QRect Place(const QRect& t) const {
        return {Px(t.x()), Py(t.y()), Px(t.width()), Py(t.height())};
    }
};

// The answer box's face, shrunk so that the widest capital fits the narrow box whole.
double AnswerPoints(const LetterWindowRoom& room, const Scale& s) {
    const double points = Design(C::Text1).points * room.zoom;
    if (!room.widestCapital)
        return points;
    const double fit = s.Px(Design(C::Text1).twips.width()) - 10 * room.zoom;
    const double wide = room.widestCapital(points);
    if (wide <= fit)
        return points;
    return std::max(kSmallestAnswer * room.zoom, std::floor(points * fit / wide));
}

} // namespace

const std::array<LetterDesign, kLetterControls>& LetterWindowDesign() {
    static const std::array<LetterDesign, kLetterControls> design{{
        {C::Label1, "Label1", {90, 90, 2535, 1545}, "Tahoma", 60, true},
        {C::Label2, "Label2", {90, 1755, 2535, 1545}, "Tahoma", 60, true},
        {C::Label4, "Label4", {90, 3420, 1185, 1605}, "Script", 69, true},
        {C::Label3, "Label3", {1440, 3420, 1185, 1605}, "Script", 69, true},
        {C::Label5, "Label5", {3120, 4530, 6375, 525}, "Tahoma", 21.75, true},
        {C::Label6, "Label6", {1440, 6210, 1950, 855}, "MS Sans Serif", 18, true},
        {C::Picture1, "Picture1", {2880, 72, 6630, 4050}, nullptr, 0, false},
        {C::Text1, "Text1", {3105, 5130, 735, 990}, "Tahoma", 36, true},
        {C::Command3d1, "Command3d1", {90, 5160, 2865, 975}, "Tahoma", 8.25, false},
        {C::Command3d3, "Command3d3", {3990, 5160, 1680, 975}, "Tahoma", 8.25, false},
        {C::Command3d4, "Command3d4", {5910, 5160, 1680, 975}, "Tahoma", 8.25, false},
        {C::Command3d2, "Command3d2", {7830, 5160, 1680, 975}, "Tahoma", 8.25, false},
    }};
    return design;
}

LetterWindowLayout LayOutLetterWindow(const LetterWindowRoom& room) {
    LetterWindowLayout lay;
    const Scale s{room.pixelsPerTwip.width(), room.pixelsPerTwip.height()};
    for (const LetterDesign& d : LetterWindowDesign()) {
        lay.places[std::size_t(d.control)] = s.Place(d.twips);
        lay.points[std::size_t(d.control)] = d.points * room.zoom;
    }
    lay.points[std::size_t(C::Text1)] = AnswerPoints(room, s);
    const int button = lay.place(C::Command3d1).height();
    lay.iconSize = QSize(button * 3 / 5, button * 3 / 5);
    // The rules count the frame too, as the window's outer size.
    lay.minimumClient = QSize(qRound(kMinWidth * room.zoom) - room.frame.width(),
                              qRound(kMinHeight * room.zoom) - room.frame.height());
    const double outerWidth = (room.client.width() + room.frame.width()) / s.x;
    const double outerHeight = (room.client.height() + room.frame.height()) / s.y;

    // The buttons and the answer box share one top edge, two buttons and 200 twips from the
    // bottom, with the caption just above it; the heights as drawn, in whole pixels.
    const double b = button / s.y;
    const double top = outerHeight - 2 * b - 200;
    for (C c : {C::Command3d1, C::Command3d2, C::Command3d3, C::Command3d4, C::Text1})
        lay.places[std::size_t(c)].moveTop(s.Py(top));
    QRect& caption = lay.places[std::size_t(C::Label5)];
    const double captionHeight = caption.height() / s.y;
    caption.moveTop(s.Py(top - captionHeight - 10));
    QRect& picture = lay.places[std::size_t(C::Picture1)];
    picture.setSize(
        QSize(std::max(0, s.Px(outerWidth - Design(C::Picture1).twips.x() - kPictureMargin)),
              std::max(0, s.Py(outerHeight - 2 * b - captionHeight - 150))));
    // Label6 is seen only in the place of the button it replaces.
    const QRect& lettera = lay.place(C::Command3d1);
    lay.places[std::size_t(C::Label6)].moveTopLeft(
        QPoint(lettera.x() + s.Px(kLabel6Offset), lettera.y()));
    return lay;
}

} // namespace quirlano
