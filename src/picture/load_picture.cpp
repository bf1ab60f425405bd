// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/budget.h"
#include "picture/picture.h"
#include "picture/svg_budget.h"
#include "platform/files.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

namespace picture {

namespace {

// Caps the pixels a PNG or JPEG header may claim at 64 × 1024 × 1024, about 67 million. The check
// is done in 64-bit arithmetic on the header size, before any decoding, so a huge claim is refused
// without allocating.
constexpr std::int64_t kMaxRasterPixels = 64LL * 1024 * 1024;

enum class Kind { Wmf, Emf, Png, Jpeg, Svg, Unknown };

// By extension, ASCII letters in any case (no locale involved).
Kind KindOf(const fs::path& file) {
    std::string ext = file.extension().string();
    // Only A to Z are lowered, by hand, so the result never depends on the locale. For example,
    // "PHOTO.JPEG" gives ".jpeg" and Kind::Jpeg.
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (ext == ".wmf")
        return Kind::Wmf;
    if (ext == ".emf")
        return Kind::Emf;
    if (ext == ".png")
        return Kind::Png;
    if (ext == ".jpg" || ext == ".jpeg")
        return Kind::Jpeg;
    if (ext == ".svg")
        return Kind::Svg;
    return Kind::Unknown;
}

// `size` shrunk, keeping proportions, until it fits in `box` (at most kMaxSide either way).
QSize Bounded(QSizeF size, QSize box) {
    // The factor never exceeds 1, so a picture only shrinks. For example, 8000 × 2000 in a 4096
    // box gives shrink 0.512, that is 4096 × 1024. Clamping after rounding keeps each side between
    // 1 and the box, even for a very thin picture.
    const double shrink = std::min({1.0, box.width() / size.width(), box.height() / size.height()});
    return QSize(std::clamp(int(std::lround(size.width() * shrink)), 1, box.width()),
                 std::clamp(int(std::lround(size.height() * shrink)), 1, box.height()));
}

std::optional<QImage> LoadRaster(QByteArray& bytes, Kind kind, QSize box) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The decoder is fixed by the extension, and content sniffing is off, so a .png file is
    // decoded only as PNG.
    QImageReader reader(&buffer, kind == Kind::Png ? "png" : "jpeg");
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so the pixel cap is checked before read() allocates the image.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        std::int64_t(size.width()) * size.height() > kMaxRasterPixels)
        return std::nullopt;
    // Only a picture larger than the box is scaled while decoding; a smaller one keeps its own
    // pixel size.
    if (size.width() > box.width() || size.height() > box.height())
        reader.setScaledSize(Bounded(QSizeF(size), box));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Every loader returns premultiplied ARGB32, the format the SVG and metafile images are
    // painted into.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What Qt spends on an SVG hardly shrinks with the picture: the budget is for time alone.
bool Affordable(const detail::SvgCost& cost, QSize size) {
    // The cost is weighed at the output size and held to the same budget the metafile player uses.
    return cost.at(QSizeF(size)) <= detail::kMaxBudget;
}

std::optional<QImage> LoadSvg(const QByteArray& bytes, double dotsPerInch, QSize box) {
    // The bytes are weighed before Qt parses them; no cost at all means the file is refused
    // outright.
    const auto cost = detail::WeighSvg(bytes);
    // Refused before Qt reads the file, at the size the file gives, when that is clear; and
    // again at the size Qt takes from it.
    if (!cost || (!cost->size.isEmpty() &&
                  !Affordable(*cost, Bounded(cost->size * (dotsPerInch / 96), box))))
        return std::nullopt;
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return std::nullopt;
    // SVG units are taken as 96 per inch, so a default size of 100 × 50 at 192 dpi becomes 200 ×
    // 100 before bounding.
    const QSizeF natural = QSizeF(renderer.defaultSize()) * (dotsPerInch / 96);
    if (natural.isEmpty() || !std::isfinite(natural.width()) || !std::isfinite(natural.height()))
        return std::nullopt;
    const QSize size = Bounded(natural, box);
    // Checked again because the size Qt takes from the file can differ from the one read by
    // WeighSvg.
    if (!Affordable(*cost, size))
        return std::nullopt;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(image.rect()));
    return image;
}

} // namespace

std::optional<QImage> LoadPicture(const fs::path& file, double dotsPerInch, QSize fit) {
    // Written as a negated range so that NaN fails too.
    if (!(dotsPerInch >= 1 && dotsPerInch <= 9600))
        return std::nullopt;
    const Kind kind = KindOf(file);
    if (kind == Kind::Unknown)
        return std::nullopt;
    // Only a regular file: a pipe or a device could block the read or never end.
    std::error_code ec;
    // The error_code overloads report a missing or unreadable path as false or an error rather
    // than throwing.
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    const auto length = fs::file_size(file, ec);
    const qsizetype limit = kind == Kind::Svg ? kMaxSvgBytes : kMaxFileBytes;
    if (ec || length == 0 || length > std::uintmax_t(limit))
        return std::nullopt;
    bool truncated = false;
    // Exactly the measured length is read; any truncation the read reports refuses the file rather
    // than drawing part of it.
    const auto data = platform::ReadFilePrefix(file, std::size_t(length), &truncated);
    if (!data || data->empty() || truncated)
        return std::nullopt;
    QByteArray bytes(data->data(), qsizetype(data->size()));
    const QSize largest(kMaxSide, kMaxSide);
    // An empty `fit` leaves only the kMaxSide cap; otherwise `fit` is itself capped at kMaxSide
    // per side.
    const QSize box = fit.isEmpty() ? largest : fit.boundedTo(largest);

    switch (kind) {
    case Kind::Wmf:
    case Kind::Emf: {
        const auto metafile = Metafile::parse(std::move(bytes));
        const auto wanted = kind == Kind::Wmf ? Metafile::Format::Wmf : Metafile::Format::Emf;
        // parse() decides the format from the bytes, so an EMF named .wmf (or the reverse) is
        // refused.
        if (!metafile || metafile->format() != wanted)
            return std::nullopt;
        bool whole = false;
        // The metafile is drawn once, directly at the bounded size, never drawn large and then
        // scaled.
        const QImage image =
            metafile->render(Bounded(metafile->sizeInInches() * dotsPerInch, box), &whole);
        // `whole` is false when the paint budget ran out; such a picture is refused instead of
        // returned half drawn.
        if (image.isNull() || !whole)
            return std::nullopt;
        return image;
    }
    case Kind::Png:
    case Kind::Jpeg:
        return LoadRaster(bytes, kind, box);
    case Kind::Svg:
        return LoadSvg(bytes, dotsPerInch, box);
    case Kind::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace picture
