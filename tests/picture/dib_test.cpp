// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafile_builder.h"
#include "picture/dib.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace picture::detail {
namespace {

using test::MakeDib;
using test::Writer;

// Views the QByteArray's bytes as Bytes for DecodePackedDib. Usage defaults to 0; every case here
// passes 0 except the refused "palette indices" case, which passes 1.
Dib Decode(const QByteArray& packed, unsigned usage = 0) {
    return DecodePackedDib(Bytes(packed.constData(), std::size_t(packed.size())), usage);
}

// Sets a 32-bit field of a packed DIB's header.
QByteArray With(QByteArray dib, int offset, std::uint32_t value) {
    // Writes the value low byte first, so 257 at offset 32 becomes 01 01 00 00. The DIB is taken
    // by value, so each call returns a changed copy and calls can nest, as in the 65536 x 65536
    // case.
    for (int i = 0; i < 4; ++i)
        dib[offset + i] = char(value >> (8 * i));
    return dib;
}

// Palette for the indexed depths; a 1-bit image uses only its first two colours.
const std::vector<QColor> kFour{Qt::red, Qt::green, Qt::blue, Qt::yellow};

TEST(Dib, EveryDepthDecodesTopRowFirst) {
    for (int bits : {1, 4, 8, 24, 32}) {
        for (int height : {2, -2}) {
            // A 1-bit DIB has two palette entries and the other indexed depths have four. At 24
            // and 32 bits the same colours are written straight into the pixels, with no palette.
            const int colours = bits == 1 ? 2 : 4;
            std::vector<QColor> palette(kFour.begin(), kFour.begin() + colours);
            const QByteArray dib = MakeDib(
                2, height, bits, bits <= 8 ? palette : std::vector<QColor>{}, [&](int x, int y) {
                    // Index (y*2+x) % colours. With two colours both rows read 0,1, since 2 % 2 is
                    // 0; with four colours the index runs 0 to 3.
                    const int i = (y * 2 + x) % colours;
                    // Masking rgb() with 0xffffff drops the alpha byte, so 32-bit pixels here
                    // carry zero alpha, and the decoder must still show them opaque.
                    return bits <= 8 ? std::uint32_t(i) : (palette[i].rgb() & 0xffffff);
                });
            const Dib d = Decode(dib);
            ASSERT_FALSE(d.image.isNull()) << bits << " " << height;
            // A positive height stores the bottom row first and a negative height the top row
            // first. Either way the decoded image must have its top row at y 0.
            EXPECT_EQ(d.bottomUp, height > 0);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    EXPECT_EQ(d.image.pixelColor(x, y), palette[(y * 2 + x) % colours])
                        << bits << " bits, height " << height << " at " << x << "," << y;
        }
    }
}

TEST(Dib, RowsArePaddedToFourBytes) {
    // 3 pixels of 24 bits: 9 bytes a row, stored in 12.
    const QByteArray dib = MakeDib(
        3, 2, 24, {}, [](int x, int y) { return x == 2 && y == 1 ? 0x0000ffu : 0xff0000u; });
    // Only the last pixel of the second row is blue. Stepping 9 bytes a row instead of 12 would
    // read that pixel from the wrong place.
    const Dib d = Decode(dib);
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(d.image.pixelColor(2, 1), QColor(Qt::blue));
    EXPECT_EQ(d.image.pixelColor(0, 0), QColor(Qt::red));
}

// A bitmap whose alpha bytes are all zero is drawn opaque. Once any pixel has nonzero alpha, every
// pixel's alpha is used, so the first pixel turns fully transparent.
TEST(Dib, ThirtyTwoBitsAreOpaqueUnlessSomePixelHasAlpha) {
    const QByteArray zero = MakeDib(2, 1, 32, {}, [](int, int) { return 0x00ff0000u; });
    EXPECT_EQ(Decode(zero).image.pixelColor(0, 0), QColor(255, 0, 0, 255));
    const QByteArray some =
        MakeDib(2, 1, 32, {}, [](int x, int) { return x ? 0xffff0000u : 0x00ff0000u; });
    const Dib d = Decode(some);
    EXPECT_EQ(d.image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(d.image.pixelColor(1, 0), QColor(255, 0, 0, 255));
}

TEST(Dib, SixteenBitsWithAndWithoutMasks) {
    // BI_RGB 5-5-5: pure red is 0x7c00.
    Writer rgb;
    // Header fields in order: size 40, width 1, height 1, one plane, 16 bits, compression 0, image
    // size, two resolutions, colours used, colours important. The pixel is followed by two padding
    // bytes that fill out its four-byte row.
    rgb.u32(40).s32(1).s32(1).u16(1).u16(16).u32(0).u32(0).s32(0).s32(0).u32(0).u32(0);
    rgb.u16(0x7c00).u16(0);
    // 0x7c00 sets all five red bits, 31 of 31, which scales to 255.
    EXPECT_EQ(Decode(rgb.data()).image.pixelColor(0, 0), QColor(255, 0, 0));
    // BI_BITFIELDS 5-6-5: pure green is 0x07e0.
    Writer masks;
    masks.u32(40).s32(1).s32(1).u16(1).u16(16).u32(3).u32(0).s32(0).s32(0).u32(0).u32(0);
    // With compression 3, three masks follow the header. 0x07e0 fills all six bits of the middle
    // (green) mask.
    masks.u32(0xf800).u32(0x07e0).u32(0x001f).u16(0x07e0).u16(0);
    EXPECT_EQ(Decode(masks.data()).image.pixelColor(0, 0), QColor(0, 255, 0));
}

TEST(Dib, EmbeddedPng) {
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    Writer w;
    // Bit count 0, compression 5, and the PNG's length in the image-size field. The pixel data is
    // the whole PNG file.
    w.u32(40).s32(3).s32(2).u16(1).u16(0).u32(5).u32(std::uint32_t(png.size()));
    w.s32(0).s32(0).u32(0).u32(0).bytes(png);
    const Dib d = Decode(w.data());
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(d.image.size(), QSize(3, 2));
    EXPECT_EQ(d.image.pixelColor(1, 1), QColor(Qt::magenta));
}

TEST(Dib, RefusesWhatItCannotOrShouldNotRead) {
    // A 4 x 4, 8-bit DIB that decodes, so each case below fails through its single change alone.
    const QByteArray good = MakeDib(4, 4, 8, kFour, [](int x, int) { return std::uint32_t(x); });
    ASSERT_FALSE(Decode(good).image.isNull());
    struct Case {
        const char* what;
        QByteArray dib;
        unsigned usage = 0;
    };
    // Header offsets: 0 size, 4 width, 8 height, 12 planes, 14 bit count, 16 compression, 32
    // colours used. 1 | 7 << 16 keeps one plane and sets 7 bits a pixel.
    const std::vector<Case> cases{
        {"empty", QByteArray()},
        {"header only half there", good.left(20)},
        {"pixels cut short", good.left(good.size() - 1)},
        {"wider than the limit", With(good, 4, kMaxDibSide + 1)},
        {"claims 65536 x 65536", With(With(good, 4, 65536), 8, 65536)},
        {"taller than the limit upside down", With(good, 8, std::uint32_t(-(kMaxDibSide + 1)))},
        {"zero width", With(good, 4, 0)},
        {"negative width", With(good, 4, std::uint32_t(-4))},
        {"zero height", With(good, 8, 0)},
        {"most negative height", With(good, 8, 0x80000000u)},
        {"more colours than 8 bits hold", With(good, 32, 257)},
        {"colour table past the end", With(good, 32, 200)},
        {"run-length compressed", With(good, 16, 1)},
        {"unknown compression", With(good, 16, 77)},
        {"odd bit count", With(good, 12, 1 | 7 << 16)},
        {"header size 0", With(good, 0, 0)},
        {"header size huge", With(good, 0, 0xffffffffu)},
        {"palette indices", good, 1},
    };
    // Every case must yield a null image, never a partly decoded one.
    for (const Case& c : cases)
        EXPECT_TRUE(Decode(c.dib, c.usage).image.isNull()) << c.what;
}

TEST(Dib, SeparateHeaderAndBitsOfAnEmfRecord) {
    const QByteArray packed = MakeDib(2, 2, 24, {}, [](int, int) { return 0x00ff00u; });
    const Bytes all(packed.constData(), std::size_t(packed.size()));
    // DecodeDib takes the header and the pixel bits as separate spans. A 24-bit DIB has no colour
    // table, so the bits start right after the 40-byte header.
    const Dib d = DecodeDib(all.sub(0, 40), all.sub(40, std::size_t(packed.size()) - 40), 0);
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(d.image.pixelColor(1, 1), QColor(Qt::green));
    // Bits one byte short of two rows of 8 bytes.
    EXPECT_TRUE(DecodeDib(all.sub(0, 40), all.sub(40, 15), 0).image.isNull());
}

} // namespace
} // namespace picture::detail
