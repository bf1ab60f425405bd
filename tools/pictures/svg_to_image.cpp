// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one SVG into a PNG or JPEG of an exact pixel size with Qt's own SVG
// renderer, so pictures can be remade on a machine without inkscape. Built and
// run by make_jpeg.sh; not part of the game's build.
//
// Usage: svg_to_image IN.svg OUT.(png|jpg) WIDTH HEIGHT [BACKGROUND [QUALITY]]
//   BACKGROUND  colour under the drawing (#rrggbb, or "transparent" for a PNG),
//               default white; a JPEG has no transparency, so give the colour of
//               the window it sits on
//   QUALITY     JPEG quality 1-100, default 90
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "svg_to_image: %s\n", qPrintable(message));
    return 1;
}

// Bounded so a typo cannot ask for gigabytes of image.
bool ReadSize(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 1 && value <= 4096;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || args.size() > 7) {
        return Fail("usage: svg_to_image IN.svg OUT.(png|jpg) WIDTH HEIGHT [BACKGROUND [QUALITY]]");
    }
    int width = 0;
    int height = 0;
    if (!ReadSize(args[3], width) || !ReadSize(args[4], height)) {
        return Fail("WIDTH and HEIGHT must be whole numbers from 1 to 4096");
    }
    QColor background(Qt::white);
    if (args.size() > 5) {
        background = QColor::fromString(args[5]);
        if (!background.isValid()) {
            return Fail("not a colour: " + args[5]);
        }
    }
    int quality = 90;
    if (args.size() > 6) {
        bool ok = false;
        quality = args[6].toInt(&ok);
        if (!ok || quality < 1 || quality > 100) {
            return Fail("QUALITY must be a whole number from 1 to 100");
        }
    }
    const QString out = args[2];
    const char* format = nullptr;
    if (out.endsWith(".png", Qt::CaseInsensitive)) {
        format = "PNG";
    } else if (out.endsWith(".jpg", Qt::CaseInsensitive) ||
               out.endsWith(".jpeg", Qt::CaseInsensitive)) {
        format = "JPEG";
    } else {
        return Fail("the output must end in .png, .jpg or .jpeg: " + out);
    }

    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        return Fail("cannot read the SVG " + args[1]);
    }
    if (format[0] == 'J' && background.alpha() != 255) {
        return Fail("a JPEG has no transparency: give an opaque BACKGROUND");
    }
    QImage image(width, height,
                 background.alpha() == 255 ? QImage::Format_RGB32
                                           : QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        svg.render(&painter, QRectF(0, 0, width, height));
    }
    if (!image.save(out, format, format[0] == 'J' ? quality : -1)) {
        return Fail("cannot write " + out);
    }
    return 0;
}
