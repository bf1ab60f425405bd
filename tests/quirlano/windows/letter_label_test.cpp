// SPDX-License-Identifier: GPL-3.0-or-later
// Every letter of both faces inside its cell, whole and centred, at the windows' sizes.
#include "fakes/print_qstring.h"
#include "quirlano/windows/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

using namespace quirlano;

namespace {

struct Cell {
    const char* where;
    const char* face;
    double points;
    QSize size; // at 96 dots per inch
};

// The ink of an image: what is not the background colour.
QRect InkOf(const QImage& image, QRgb background) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(LetterLabel, EveryLetterFitsItsCellWholeAndCentred) {
    const Cell cells[] = {
        {"main window, print", "Tahoma", 60, QSize(169, 103)},
        {"main window, cursive", "Script", 69, QSize(79, 107)},
        {"word game", "Arial", 69, QSize(82, 107)},
    };
    const QColor background(0, 255, 255);
    for (const Cell& c : cells) {
        // The zooms of 1280 x 800, 1920 x 1080 and 3840 x 2160 screens too.
        for (const double zoom : {1.0, 1.62, 2.2, 3.0, 4.39}) {
            LetterLabel label;
            label.setFont(Face(QString::fromLatin1(c.face), c.points * zoom, true));
            label.resize(QSize(qRound(c.size.width() * zoom), qRound(c.size.height() * zoom)));
            QPalette pal = label.palette();
            pal.setColor(QPalette::Window, background);
            pal.setColor(QPalette::WindowText, Qt::black);
            label.setPalette(pal);
            for (char32_t letter = 'A'; letter <= 'z'; ++letter) {
                if (letter > 'Z' && letter < 'a')
                    continue;
                const QString text = QString(QChar(char16_t(letter)));
                SCOPED_TRACE(std::string(c.where) + " at " + std::to_string(zoom) + ": " +
                             text.toStdString());
                label.setText(text);
                const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect ink = InkOf(image, background.rgb());
                ASSERT_FALSE(ink.isEmpty());
                // Nothing touches the edges: a glyph that does was cut.
                EXPECT_GT(ink.left(), 0);
                EXPECT_GT(ink.top(), 0);
                EXPECT_LT(ink.right(), image.width() - 1);
                EXPECT_LT(ink.bottom(), image.height() - 1);
                // Centred, to a pixel or two of rounding.
                EXPECT_NEAR(ink.left(), image.width() - 1 - ink.right(), 3);
                EXPECT_NEAR(ink.top(), image.height() - 1 - ink.bottom(), 3);
            }
        }
    }
}
