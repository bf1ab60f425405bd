// SPDX-License-Identifier: GPL-3.0-or-later
// How long the metafile player takes to draw onto a full-HD image. Run: build/bench/picture_bench
// Goal: under 5 ms for each shipped picture; the synthetic one is heavier, for comparison.
// BM_LoadHostile: files made to be slow, loaded at kMaxSide as the windows load them; each must
// be drawn or given up within 300 ms. BM_LoadNearBudget: files just within the budget, which
// are drawn: the longest a picture may take.
#include "hostile_pictures.h"
#include "picture/picture.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = PICTURES_DIR;

void Put16(QByteArray& out, int v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, int(v & 0xffff));
    Put16(out, int(v >> 16));
}

void Record(QByteArray& out, int function, const std::vector<int>& words) {
    Put32(out, std::uint32_t(3 + words.size()));
    Put16(out, function);
    for (int w : words)
        Put16(out, w);
}

// A picture as inkscape writes them, 1000 records: for each of 166 shapes a brush made and
// selected, the outline pen selected, a polygon of 32 points flattened from curves, the brush
// deselected and deleted. 1200 units an inch, 5500 x 3350 of them (the shipped pictures'
// proportions), 4-pixel outlines in the drawing's own scale.
QByteArray TypicalPicture() {
    std::mt19937 random(7);
    QByteArray records;
    Record(records, 0x020C, {3350, 5500});             // window extent
    Record(records, 0x0103, {8});                      // anisotropic
    Record(records, 0x02FA, {0, 50, 0, 0x2d2d, 0x30}); // the outline pen, slot 0
    Record(records, 0x02FC, {1, 0, 0, 0});             // a hollow brush, slot 1
    for (int shape = 0; shape < 166; ++shape) {
        Record(records, 0x02FC, {0, int(random() & 0xffff), int(random() & 0xff), 0});
        Record(records, 0x012D, {2});
        Record(records, 0x012D, {0});
        const double cx = 300 + random() % 4900;
        const double cy = 300 + random() % 2750;
        const double r = 40 + random() % 260;
        const double phase = random() % 628 / 100.0;
        std::vector<int> words{32};
        for (int i = 0; i < 32; ++i) {
            const double a = i * 2 * M_PI / 32;
            const double k = 1 + 0.12 * std::sin(3 * a + phase);
            words.push_back(int(cx + r * k * std::cos(a)));
            words.push_back(int(cy + r * k * std::sin(a)));
        }
        Record(records, 0x0324, words);
        Record(records, 0x012D, {1});
        Record(records, 0x01F0, {2});
    }
    QByteArray file;
    Put32(file, 0x9AC6CDD7);
    Put16(file, 0);
    for (int v : {0, 0, 5500, 3350, 1200})
        Put16(file, v);
    Put32(file, 0);
    Put16(file, 0); // checksum, unchecked
    Put16(file, 1);
    Put16(file, 9);
    Put16(file, 0x0300);
    Put32(file, std::uint32_t((18 + records.size() + 6) / 2));
    Put16(file, 3);
    Put32(file, 70);
    Put16(file, 0);
    file += records;
    Record(file, 0, {});
    return file;
}

// Draws onto a 1920 x 1080 image, antialiased, as the programs' windows do.
void Draw(benchmark::State& state, const picture::Metafile& metafile) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (auto _ : state) {
        metafile.play(painter, QRectF(0, 0, 1920, 1080));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// 1000 records, more than any picture we ship.
void BM_DrawTypicalPicture(benchmark::State& state) {
    const auto metafile = picture::Metafile::parse(TypicalPicture());
    if (!metafile) {
        state.SkipWithError("the synthetic picture does not parse");
        return;
    }
    Draw(state, *metafile);
}
BENCHMARK(BM_DrawTypicalPicture)->Unit(benchmark::kMillisecond);

void BM_LoadPictureAt96Dpi(benchmark::State& state, fs::path file) {
    for (auto _ : state)
        benchmark::DoNotOptimize(picture::LoadPicture(file));
}

// The shipped pictures: each must load and draw something, or the run stops here.
bool CheckShippedPictures(std::vector<fs::path>& found) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kPictures, ec))
        if (entry.path().extension() == ".wmf")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    bool ok = true;
    for (const fs::path& file : found) {
        const auto image = picture::LoadPicture(file);
        if (!image) {
            std::fprintf(stderr, "%s: does not load\n", file.filename().c_str());
            ok = false;
            continue;
        }
        qsizetype painted = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                painted += qAlpha(image->pixel(x, y)) > 0;
        const double share = 100.0 * painted / (double(image->width()) * image->height());
        std::fprintf(stderr, "%s: %dx%d, %.0f%% painted\n", file.filename().c_str(), image->width(),
                     image->height(), share);
        if (painted == 0)
            ok = false;
    }
    return ok;
}

// Reports whether the file was drawn ("drawn") or given up, and its size.
void BM_LoadHostile(benchmark::State& state, fs::path file, double dotsPerInch) {
    bool drawn = false;
    for (auto _ : state) {
        const auto image = picture::LoadPicture(file, dotsPerInch);
        drawn = image.has_value();
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(drawn ? "drawn" : "given up");
    state.counters["kB"] = double(fs::file_size(file)) / 1024;
}

std::vector<picture::test::HostilePicture> NearBudgetPictures() {
    using picture::kMaxSide;
    std::vector<picture::test::HostilePicture> all;
    const QByteArray full = "<rect width=\"4096\" height=\"4096\" fill=\"#3c3\" "
                            "fill-opacity=\".3\"/>";
    all.push_back({"svg_overdraw", ".svg", picture::test::Svg(full.repeated(16)), 96});
    QByteArray paths;
    for (int i = 0; i < 1600; ++i)
        paths += "<path d=\"M" + QByteArray::number(i * 37 % 4000) + "," +
                 QByteArray::number(i * 91 % 4000) +
                 " c 10,20 30,40 50,0 s 20,-30 40,10 q 10,10 20,0 t 10,10 a 5,5 0 0 1 10,10 z\" "
                 "fill=\"#c3c\"/>";
    all.push_back({"svg_curves", ".svg", picture::test::Svg(paths), 96});
    auto wmf = picture::test::SquareWmf(kMaxSide);
    wmf.brush(0, QColor(200, 40, 40)).select(0);
    for (int i = 0; i < 16; ++i)
        wmf.ellipse(0, 0, kMaxSide, kMaxSide);
    all.push_back({"wmf_overdraw", ".wmf", wmf.finish(), 96});
    // Hatched, on an opaque background: each shape is filled twice.
    auto hatched = picture::test::SquareWmf(kMaxSide);
    hatched.brush(2, QColor(200, 40, 40), 5).select(0).bkMode(2);
    for (int i = 0; i < 2; ++i)
        hatched.ellipse(0, 0, kMaxSide, kMaxSide);
    all.push_back({"wmf_hatched", ".wmf", hatched.finish(), 96});
    return all;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<fs::path> shipped;
    if (!CheckShippedPictures(shipped))
        return 1;
    for (const fs::path& file : shipped) {
        QFile in(QString::fromStdString(file.string()));
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        auto metafile = picture::Metafile::parse(in.readAll());
        if (!metafile)
            return 1;
        benchmark::RegisterBenchmark(("BM_DrawShipped/" + file.filename().string()).c_str(),
                                     [m = *metafile](benchmark::State& s) { Draw(s, m); })
            ->Unit(benchmark::kMillisecond);
    }
    if (!shipped.empty())
        benchmark::RegisterBenchmark("BM_LoadPictureAt96Dpi", BM_LoadPictureAt96Dpi, shipped[0])
            ->Unit(benchmark::kMicrosecond);
    QTemporaryDir hostileDir;
    int files = 0;
    for (const auto& [kind, pictures] :
         {std::pair{"BM_LoadHostile/", picture::test::HostilePictures()},
          std::pair{"BM_LoadNearBudget/", NearBudgetPictures()}}) {
        for (const auto& h : pictures) {
            const fs::path file =
                hostileDir.path().toStdString() + "/" + std::to_string(files++) + h.extension;
            std::ofstream(file, std::ios::binary).write(h.bytes.constData(), h.bytes.size());
            benchmark::RegisterBenchmark((kind + h.name).c_str(), BM_LoadHostile, file,
                                         h.dotsPerInch)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
