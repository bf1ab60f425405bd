// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafile_builder.h"
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <set>
#include <vector>

namespace picture {
namespace {

namespace fs = std::filesystem;
using test::Clear;
using test::Near;

// Each test gets its own temporary directory, which QTemporaryDir removes afterwards. dir is built
// from tmp, so tmp must be declared first.
class LoadPictureTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path dir{tmp.path().toStdString()};

    // Writes the raw bytes with no check, so a test can place malformed or mislabelled content
    // under any name.
    fs::path write(const std::string& name, const QByteArray& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    }
    // Encodes through Qt, failing the test if the encoder refuses.
    fs::path save(const std::string& name, const QImage& image, const char* format) {
        const fs::path path = dir / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }
};

QByteArray RedSquareWmf() {
    // Bounds of 1440 x 720 at 1440 units an inch make 1 x 0.5 inch, which is 96 x 48 at 96 dots an
    // inch. The 720-wide square fills the left half.
    test::WmfBuilder w(QRect(0, 0, 1440, 720), 1440);
    w.pen(5, 0, Qt::black).select(0).brush(0, Qt::red).select(1).rectangle(0, 0, 720, 720);
    return w.finish();
}

TEST_F(LoadPictureTest, MetafilesByTheirExtensionInAnyCase) {
    for (const char* name : {"a.wmf", "B.WMF", "c.Wmf"}) {
        const auto image = LoadPicture(write(name, RedSquareWmf()));
        ASSERT_TRUE(image) << name;
        // With no resolution given the WMF comes out at 96 x 48, one pixel per 1/96 inch.
        EXPECT_EQ(image->size(), QSize(96, 48));
        EXPECT_TRUE(Near(*image, 24, 24, Qt::red));
        EXPECT_TRUE(Clear(*image, 72, 24));
    }
    const QByteArray emf = test::EmfBuilder(QSize(50, 100)).rectangle(0, 0, 10, 10).finish();
    const auto image = LoadPicture(write("d.EMF", emf), 192);
    ASSERT_TRUE(image);
    // 50 x 100 units read as 0.5 x 1 inch, so 192 dots an inch give 96 x 192.
    EXPECT_EQ(image->size(), QSize(96, 192)); // 0.5 x 1 inch
}

TEST_F(LoadPictureTest, ResolutionScalesTheNaturalSize) {
    const fs::path file = write("a.wmf", RedSquareWmf());
    EXPECT_EQ(LoadPicture(file, 48)->size(), QSize(48, 24));
    EXPECT_EQ(LoadPicture(file, 300)->size(), QSize(300, 150));
    // 9600 dots an inch would give 9600 x 4800. The size is capped at kMaxSide with the 2:1 ratio
    // kept.
    EXPECT_EQ(LoadPicture(file, 9600)->size(), QSize(kMaxSide, kMaxSide / 2));
    // 9600 is accepted but 9601 refused. So are zero, a fraction below one, negative values and
    // NaN.
    for (double dpi : {0.0, 0.5, -96.0, 9601.0, std::nan("")})
        EXPECT_FALSE(LoadPicture(file, dpi)) << dpi;
}

TEST_F(LoadPictureTest, ContentMustMatchTheExtension) {
    const QByteArray emf = test::EmfBuilder().rectangle(0, 0, 10, 10).finish();
    // The extension picks the parser, and content that does not match it is refused instead of
    // being sniffed.
    EXPECT_FALSE(LoadPicture(write("emf.wmf", emf)));
    EXPECT_FALSE(LoadPicture(write("wmf.emf", RedSquareWmf())));
    EXPECT_FALSE(LoadPicture(write("wmf.png", RedSquareWmf())));
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(Qt::red);
    const fs::path real = save("real.png", png, "PNG");
    fs::copy_file(real, dir / "png.jpg");
    EXPECT_FALSE(LoadPicture(dir / "png.jpg"));
}

TEST_F(LoadPictureTest, NothingForWhatIsNotARegularPictureFile) {
    const fs::path fifo = dir / "pipe.wmf";
    // Opening a FIFO for reading blocks until a writer appears, so the loader must refuse it by
    // file type before reading.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder.wmf");
    const std::array<fs::path, 9> paths{
        dir / "missing.wmf",
        dir / "folder.wmf",
        fifo, // would block a reader
        write("empty.wmf", {}),
        write("garbage.wmf", "just some words, not a metafile"),
        write("garbage.png", "\x89PNG but not really"),
        write("garbage.jpg", "\xff\xd8\xff garbage"),
        write("garbage.svg", "<svg><unclosed"),
        write("picture.bmp", RedSquareWmf()),
    };
    for (const fs::path& p : paths)
        EXPECT_FALSE(LoadPicture(p)) << p;
    // A link to a good file is followed.
    fs::create_symlink(write("real.wmf", RedSquareWmf()), dir / "link.wmf");
    EXPECT_TRUE(LoadPicture(dir / "link.wmf"));
}

TEST_F(LoadPictureTest, TooLongFileIsNotRead) {
    QByteArray bytes = RedSquareWmf();
    const fs::path file = write("long.wmf", bytes);
    // Resizing pads the valid WMF with zeros, so the refusal rests on size alone.
    fs::resize_file(file, std::uintmax_t(kMaxFileBytes) + 1);
    EXPECT_FALSE(LoadPicture(file));
}

TEST_F(LoadPictureTest, PngKeepsItsPixelsAndTransparency) {
    QImage source(30, 20, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixelColor(3, 4, Qt::blue);
    // A raster keeps its pixel size whatever resolution is asked: 300 dots an inch still gives 30
    // x 20.
    const auto image = LoadPicture(save("p.png", source, "PNG"), 300);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(30, 20)); // pixels stay pixels
    EXPECT_TRUE(Near(*image, 3, 4, Qt::blue, 0));
    EXPECT_TRUE(Clear(*image, 5, 5));
}

TEST_F(LoadPictureTest, JpegByEitherExtension) {
    QImage source(30, 20, QImage::Format_RGB32);
    source.fill(Qt::green);
    for (const char* name : {"a.jpg", "b.JPEG"}) {
        const auto image = LoadPicture(save(name, source, "JPEG"));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size(), QSize(30, 20));
        // JPEG is lossy, hence the tolerance of 12.
        EXPECT_TRUE(Near(*image, 15, 10, Qt::green, 12));
    }
}

TEST_F(LoadPictureTest, LargeRasterIsScaledDownToFit) {
    QImage wide(kMaxSide * 2, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const auto image = LoadPicture(save("wide.png", wide, "PNG"));
    ASSERT_TRUE(image);
    // Twice the limit across is halved, so 10 rows become 5.
    EXPECT_EQ(image->size(), QSize(kMaxSide, 5));
}

// CRC-32 computed bit by bit, as PNG chunks require. 0u - (crc & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is xored in only then.
std::uint32_t Crc32(const QByteArray& data) {
    std::uint32_t crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores integers most significant byte first: 13 becomes 00 00 00 0D.
QByteArray Be32(std::uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

TEST_F(LoadPictureTest, PngClaimingTooManyPixelsIsRefused) {
    // The 13 data bytes of the header chunk are 4 width, 4 height and 5 more. Correct CRCs make
    // the header valid, so the file is refused on its claim of 20000 x 20000 = 400 million pixels,
    // with no image data.
    const QByteArray ihdr =
        QByteArray("IHDR") + Be32(20000) + Be32(20000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr +
                           Be32(Crc32(ihdr)) + Be32(0) + "IEND" + Be32(Crc32("IEND"));
    EXPECT_FALSE(LoadPicture(write("bomb.png", png)));
}

const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
  <rect x="0" y="0" width="100" height="100" fill="#0000ff"/>
</svg>)";

// 200 x 100 units give 200 x 100 pixels by default, and 192 dots an inch doubles them. The blue
// square covers the left half.
TEST_F(LoadPictureTest, SvgAtTheResolutionAsked) {
    const fs::path file = write("s.svg", kSvg);
    const auto image = LoadPicture(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 100));
    EXPECT_TRUE(Near(*image, 50, 50, Qt::blue));
    EXPECT_TRUE(Clear(*image, 150, 50));
    EXPECT_EQ(LoadPicture(file, 192)->size(), QSize(400, 200));
    const auto huge = LoadPicture(write(
        "huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="50000"/>)"));
    ASSERT_TRUE(huge);
    // 100000 x 50000 is capped at kMaxSide, keeping 2:1. A zero width is refused.
    EXPECT_EQ(huge->size(), QSize(kMaxSide, kMaxSide / 2));
    EXPECT_FALSE(LoadPicture(
        write("flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="50"/>)")));
}

// A box to fit: drawings are made at the size that fits, keeping proportions, and photographs
// scaled; what fits already keeps its own size.
TEST_F(LoadPictureTest, PicturesLargerThanTheBoxAreMadeToFitIt) {
    QImage png(192, 96, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            png.setPixelColor(x, y, Qt::red);
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="48">
      <rect width="48" height="48" fill="#ff0000"/></svg>)";
    // All three are 192 x 96 at 192 dots an inch, red on their left half.
    const fs::path files[] = {write("a.wmf", RedSquareWmf()), write("a.svg", svg),
                              save("a.png", png, "PNG")};
    for (const fs::path& file : files) {
        // The PNG is loaded at 96 because rasters keep their pixels. The WMF (1 x 0.5 inch) and
        // the SVG (96 x 48 at 96) both come to 192 x 96 at 192.
        const double dpi = file.extension() == ".png" ? 96 : 192;
        // A 48 x 48 box is limited by its width, giving 48 x 24; 100 x 10 is limited by its
        // height, giving 20 x 10. A larger box or an empty size leaves 192 x 96.
        for (const auto& [fit, made] :
             {std::pair{QSize(48, 48), QSize(48, 24)}, std::pair{QSize(100, 10), QSize(20, 10)},
              std::pair{QSize(500, 500), QSize(192, 96)}, std::pair{QSize(), QSize(192, 96)}}) {
            const auto image = LoadPicture(file, dpi, fit);
            ASSERT_TRUE(image) << file << " " << fit.width();
            EXPECT_EQ(image->size(), made) << file << " " << fit.width();
            EXPECT_TRUE(Near(*image, made.width() / 4, made.height() / 2, Qt::red, 12)) << file;
            EXPECT_TRUE(Clear(*image, made.width() * 3 / 4, made.height() / 2)) << file;
        }
    }
}

// What costs too much at its own size is drawn at a small one: it is drawn once, small.
TEST_F(LoadPictureTest, APictureTooCostlyAtItsOwnSizeIsDrawnToFitASmallBox) {
    test::WmfBuilder w(QRect(0, 0, kMaxSide, kMaxSide), 96);
    w.brush(0, Qt::red).select(0);
    for (int i = 0; i < 40; ++i)
        w.ellipse(0, 0, kMaxSide, kMaxSide);
    const fs::path file = write("costly.wmf", w.finish());
    // Forty full-size ellipses at kMaxSide cost too much, so loading at its own size fails. The
    // square fits an 80 x 60 box at 60 x 60.
    EXPECT_FALSE(LoadPicture(file));
    const auto small = LoadPicture(file, 96, QSize(80, 60));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(60, 60));
    EXPECT_TRUE(Near(*small, 30, 30, Qt::red));
}

TEST_F(LoadPictureTest, InkscapeFixturesLoad) {
    for (const char* name :
         {"shapes.wmf", "shapes.emf", "effects.wmf", "effects.emf", "shapes.svg", "shapes.png"}) {
        const auto image = LoadPicture(fs::path(PICTURE_TEST_DATA) / name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->width(), 200) << name;
        // Fewer than 200 x 90 transparent pixels, so the fixture is not blank.
        EXPECT_LT(test::CountColor(*image, QColor(0, 0, 0, 0), 0), 200 * 90) << name;
        if (std::string_view(name).starts_with("shapes")) {
            EXPECT_TRUE(Near(*image, 50, 30, Qt::red, 12)) << name;
        }
    }
}

// What the game shows: every picture fits the picture box at its design size and shows a
// drawing of several colours, not an empty or one-colour box.
TEST_F(LoadPictureTest, ShippedPicturesLoadAndAreNotBlank) {
    std::vector<fs::path> shipped;
    // SHIPPED_PICTURES is a directory path supplied to the build. Only .wmf files are counted.
    for (const auto& entry : fs::directory_iterator(SHIPPED_PICTURES))
        if (entry.path().extension() == ".wmf")
            shipped.push_back(entry.path());
    EXPECT_EQ(shipped.size(), 27u); // a.wmf to z.wmf and the title
    for (const fs::path& file : shipped) {
        const auto image = LoadPicture(file);
        ASSERT_TRUE(image) << file;
        EXPECT_NEAR(image->width(), 440, 1) << file;
        EXPECT_NEAR(image->height(), 268, 1) << file;
        const int pixels = image->width() * image->height();
        // Under 90% transparent, and at least 3 distinct opaque colours among samples taken every
        // 4 pixels each way.
        EXPECT_LT(test::CountColor(*image, QColor(0, 0, 0, 0), 0), pixels * 9 / 10) << file;
        std::set<QRgb> colours;
        for (int y = 0; y < image->height(); y += 4)
            for (int x = 0; x < image->width(); x += 4)
                if (qAlpha(image->pixel(x, y)) == 255)
                    colours.insert(image->pixel(x, y));
        EXPECT_GE(colours.size(), 3u) << file;
    }
}

} // namespace
} // namespace picture
