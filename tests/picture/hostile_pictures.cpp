// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostile_pictures.h"

#include "metafile_builder.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QImage>

namespace picture::test {

namespace {

constexpr int kSide = kMaxSide;
const QColor kInk(200, 40, 40);

} // namespace

WmfBuilder SquareWmf(int side) {
    return WmfBuilder(QRect(0, 0, side, side), 96);
}

std::vector<QPoint> Zigzag(int side, int points) {
    std::vector<QPoint> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.emplace_back(i % 2 ? side : 0, i * side / points);
    return zigzag;
}

QByteArray Png(QSize size, QColor color) {
    QImage plain(size, QImage::Format_RGB32);
    plain.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    plain.save(&buffer, "PNG");
    return png;
}

QByteArray PngDib(QSize size, QColor color) {
    const QByteArray png = Png(size, color);
    Writer header; // BITMAPINFOHEADER, top-down, BI_PNG
    header.u32(40).s32(size.width()).s32(-size.height()).u16(1).u16(0).u32(5);
    header.u32(std::uint32_t(png.size())).s32(3780).s32(3780).u32(0).u32(0);
    return header.data() + png;
}

QByteArray SvgPoints(const std::vector<QPoint>& points) {
    QByteArray text;
    for (QPoint p : points)
        text += QByteArray::number(p.x()) + "," + QByteArray::number(p.y()) + " ";
    return text;
}

QByteArray Svg(const QByteArray& body) {
    const QByteArray side = QByteArray::number(kSide);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side + "\">" + body +
           "</svg>\n";
}

std::vector<HostilePicture> HostilePictures() {
    std::vector<HostilePicture> all;

    // 100 glyphs in a font about as tall as the picture, one over the other.
    all.push_back(
        {"wmf_huge_glyphs", ".wmf",
         SquareWmf(kSide)
             .font(-4000, 400, false, "Sans")
             .select(0)
             .extTextOut(0, 0, QByteArray("MWQ@#&%8BR").repeated(10), std::vector<int>(100, 10))
             .finish(),
         96});

    // A few kilobytes of text, the lines over each other.
    {
        WmfBuilder w = SquareWmf(kSide);
        w.font(-600, 700, true, "Serif").select(0).bkMode(1);
        for (int line = 0; line < 60; ++line)
            w.extTextOut(0, line * 31, "MWMWMWMWMWMWMWMWMWMW", std::vector<int>(20, 100));
        all.push_back({"wmf_text_lines", ".wmf", w.finish(), 96});
    }

    // A glyph in each of many sizes: each size is a font to make.
    {
        WmfBuilder w = SquareWmf(kSide);
        for (int i = 0; i < 50000; ++i)
            w.font(-(1 + i % 100), 400, i % 2, "Serif")
                .select(0)
                .textOut(i % kSide, 9, "a")
                .deleteObject(0);
        all.push_back({"wmf_font_sizes", ".wmf", w.finish(), 96});
    }

    // One record of 20,000 glyphs, a pixel apart.
    all.push_back(
        {"emf_glyph_record", ".emf",
         EmfBuilder(QSize(kSide, kSide))
             .font(1, -600, 400, QStringLiteral("Sans"))
             .select(1)
             .textOutW(0, 0, QString(20000, QLatin1Char('W')), 0x100, std::vector<int>(20000, 1))
             .finish(),
         100});

    // Lines of a pen half the picture wide, going back and forth over it.
    {
        WmfBuilder w = SquareWmf(kSide);
        w.pen(0, kSide / 2, kInk).select(0);
        const std::vector<QPoint> zigzag = Zigzag(kSide, 8000);
        for (std::size_t i = 1; i < zigzag.size(); ++i)
            w.polyline({zigzag[i - 1], zigzag[i]});
        all.push_back({"wmf_wide_pen", ".wmf", w.finish(), 96});
    }
    {
        EmfBuilder e(QSize(kSide, kSide));
        e.pen(1, 0x00010000 | 0x2000, kSide / 2, kInk).select(1); // geometric, square caps
        for (int i = 0; i < 8; ++i)
            e.poly16(87, Zigzag(kSide, 1000)); // POLYLINE16
        all.push_back({"emf_wide_pen", ".emf", e.finish(), 100});
    }

    // A wide pen of dashes narrower than a pixel: each dash is a shape of its own.
    {
        EmfBuilder e(QSize(kSide, kSide));
        e.extPen(1, 0x00010000 | 0x200 | 7, 40, kInk, {1, 1}).select(1); // geometric, flat ends
        for (int i = 0; i < 20; ++i)
            e.poly16(87, Zigzag(kSide, 4));
        all.push_back({"emf_dense_dashes", ".emf", e.finish(), 100});
    }

    // Hatched ellipses over the whole picture, on an opaque background.
    {
        WmfBuilder w = SquareWmf(kSide);
        w.brush(2, kInk, 5).select(0).bkMode(2);
        for (int i = 0; i < 22; ++i)
            w.ellipse(0, 0, kSide, kSide);
        all.push_back({"wmf_hatched", ".wmf", w.finish(), 96});
    }

    // Many small shapes: the cost is in the records, not in the pixels.
    {
        WmfBuilder w = SquareWmf(kSide);
        w.pen(5, 0, kInk).select(0).brush(0, kInk).select(1);
        for (int i = 0; i < 250000; ++i) {
            const int x = i * 37 % kSide, y = i * 91 % kSide;
            w.polygon({{x, y}, {x + 3, y}, {x, y + 3}});
        }
        all.push_back({"wmf_many_shapes", ".wmf", w.finish(), 96});
    }

    // A clip of many holes, each one more for the next to cut around.
    {
        WmfBuilder w = SquareWmf(kSide);
        w.pen(5, 0, kInk).select(0).brush(0, kInk).select(1);
        for (int i = 0; i < 20000; ++i) {
            const int x = i * 37 % kSide, y = i * 91 % kSide;
            w.record(0x0415, {y + 2, x + 2, y, x}); // EXCLUDECLIPRECT
        }
        w.rectangle(0, 0, kSide, kSide);
        all.push_back({"wmf_clip_holes", ".wmf", w.finish(), 96});
    }

    // Bitmaps stored as PNG, each a few kilobytes that unpack to kMaxSide x kMaxSide pixels.
    {
        const QByteArray dib = PngDib(QSize(kSide, kSide), kInk);
        EmfBuilder e(QSize(kSide, kSide));
        for (int i = 0; i < 40; ++i)
            e.stretchDiBits(QRect(i, i, 8, 8), QRect(0, 0, kSide, kSide), dib);
        all.push_back({"emf_png_bitmaps", ".emf", e.finish(), 100});
    }

    // Ten thousand copies of a rectangle over the whole picture, from a page of `<use>`.
    {
        QByteArray defs = "<defs><rect id=\"g0\" width=\"4096\" height=\"4096\" fill=\"#c33\" "
                          "fill-opacity=\".3\"/>";
        for (int level = 1; level <= 4; ++level) {
            defs += "<g id=\"g" + QByteArray::number(level) + "\">";
            for (int i = 0; i < 10; ++i)
                defs += "<use xlink:href=\"#g" + QByteArray::number(level - 1) + "\"/>";
            defs += "</g>";
        }
        all.push_back(
            {"svg_use_fan_out", ".svg", Svg(defs + "</defs><use xlink:href=\"#g4\"/>"), 96});
    }

    {
        QByteArray rects;
        for (int i = 0; i < 2000; ++i)
            rects += "<rect width=\"4096\" height=\"4096\" fill=\"#3c3\" fill-opacity=\".3\"/>";
        all.push_back({"svg_overdraw", ".svg", Svg(rects), 96});
    }

    {
        const QByteArray points = SvgPoints(Zigzag(kSide, 1000));
        QByteArray lines;
        for (int i = 0; i < 8; ++i)
            lines += "<polyline fill=\"none\" stroke=\"#33c\" stroke-width=\"2048\" points=\"" +
                     points + "\"/>";
        all.push_back({"svg_wide_pen", ".svg", Svg(lines), 96});
    }

    // Images stored as PNG, each a few kilobytes that unpack to millions of pixels.
    {
        const QByteArray image = "<image width=\"99\" height=\"99\" "
                                 "xlink:href=\"data:image/png;base64," +
                                 Png(QSize(kSide / 2, kSide / 2), kInk).toBase64() + "\"/>";
        all.push_back({"svg_png_images", ".svg", Svg(image.repeated(40)), 96});
    }

    // The same of SVG: a polyline of twenty points, in dashes of a pixel.
    {
        const QByteArray points = SvgPoints(Zigzag(kSide, 20));
        all.push_back({"svg_dense_dashes", ".svg",
                       Svg("<polyline fill=\"none\" stroke=\"#33c\" stroke-width=\"40\" "
                           "stroke-dasharray=\"1 1\" points=\"" +
                           points + "\"/>"),
                       96});
    }

    {
        QByteArray nested;
        for (int i = 0; i < 20000; ++i)
            nested += "<g>";
        nested += "<rect width=\"10\" height=\"10\"/>";
        for (int i = 0; i < 20000; ++i)
            nested += "</g>";
        all.push_back({"svg_deep", ".svg", Svg(nested), 96});
    }

    // Small shapes, many megabytes of them.
    {
        QByteArray dots;
        const QByteArray dot = "<circle cx=\"7\" cy=\"9\" r=\"3\" fill=\"#c3c\"/>\n";
        dots.reserve(6 * 1024 * 1024 + dot.size());
        while (dots.size() < 6 * 1024 * 1024)
            dots += dot;
        all.push_back({"svg_megabytes", ".svg", Svg(dots), 96});
    }
    return all;
}

} // namespace picture::test
