// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture.h"
#include "picture/players.h"

#include <QPainter>

#include <uemf.h>

#include <algorithm>
#include <cmath>

namespace picture {

using detail::Bytes;

std::optional<Metafile> Metafile::parse(QByteArray bytes) {
    // Empty input and input over kMaxFileBytes are refused before any header is read.
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes)
        return std::nullopt;
    // libUEMF checks EMF records through pointers to its structs: they must be aligned.
    if (reinterpret_cast<quintptr>(bytes.constData()) % alignof(std::uint32_t) != 0)
        bytes = QByteArray(bytes.constData(), bytes.size());
    // The copy is a fresh allocation; if even that is not aligned, the bytes are refused rather
    // than handed to libUEMF.
    if (reinterpret_cast<quintptr>(bytes.constData()) % alignof(std::uint32_t) != 0)
        return std::nullopt;

    const Bytes file(bytes.constData(), std::size_t(bytes.size()));
    Metafile m;
    std::optional<detail::MetafileHeader> header;
    // EMF is recognised by a header record type together with the signature at its offset.
    // Anything else is tried as WMF, whose header reader may still refuse it.
    if (file.u32(0) == U_EMR_HEADER &&
        file.u32(offsetof(U_EMRHEADER, dSignature)) == U_ENHMETA_SIGNATURE) {
        m.format_ = Format::Emf;
        header = detail::ReadEmfHeader(file);
    } else {
        m.format_ = Format::Wmf;
        header = detail::ReadWmfHeader(file);
    }
    if (!header)
        return std::nullopt;
    m.bytes_ = std::move(bytes);
    m.firstRecord_ = qsizetype(header->firstRecord);
    m.frame_ = header->frame;
    m.unitsPerInch_ = header->unitsPerInch;
    m.objectSlots_ = header->objectSlots;
    // Inches come from frame size over units per inch on each axis. For example, an EMF frame
    // 21000 wide at 2540 units per inch (0.01 mm) gives about 8.27 inches.
    m.inches_ = QSizeF(m.frame_.width() / m.unitsPerInch_.width(),
                       m.frame_.height() / m.unitsPerInch_.height());
    // The negated tests also reject NaN; the finiteness tests reject the infinity a zero
    // units-per-inch would give.
    if (!(m.inches_.width() > 0) || !(m.inches_.height() > 0) ||
        !std::isfinite(m.inches_.width()) || !std::isfinite(m.inches_.height()))
        return std::nullopt;
    return m;
}

QSize Metafile::pixelSize(double dotsPerInch) const {
    if (!(dotsPerInch >= 1 && dotsPerInch <= 9600))
        return {};
    const double w = inches_.width() * dotsPerInch;
    const double h = inches_.height() * dotsPerInch;
    // The same shrink rule as LoadPicture uses. For example, 10 × 5 inches at 600 dpi is 6000 ×
    // 3000; shrink 0.683 gives 4096 × 2048.
    const double shrink = std::min({1.0, kMaxSide / w, kMaxSide / h});
    return QSize(std::clamp(int(std::lround(w * shrink)), 1, kMaxSide),
                 std::clamp(int(std::lround(h * shrink)), 1, kMaxSide));
}

bool Metafile::play(QPainter& painter, const QRectF& target) const {
    // An inactive painter or empty target draws nothing and counts as a whole play.
    if (!painter.isActive() || target.normalized().isEmpty())
        return true;
    detail::PlayFrame frame;
    frame.frame = frame_;
    frame.unitsPerMm = unitsPerInch_ / 25.4;
    frame.wmf = format_ == Format::Wmf;
    frame.objectSlots = objectSlots_;
    detail::Gdi gdi(painter, target, frame, kPaintBudget);
    const Bytes file(bytes_.constData(), std::size_t(bytes_.size()));
    if (format_ == Format::Wmf)
        detail::PlayWmf(file, std::uint64_t(firstRecord_), gdi, kMaxRecords);
    else
        detail::PlayEmf(file, std::uint64_t(firstRecord_), gdi, kMaxRecords);
    // Only an exhausted budget makes this false; hitting kMaxRecords or a broken record still
    // returns true.
    return !gdi.exhausted();
}

QImage Metafile::render(QSize size, bool* whole) const {
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool played = play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter is ended before the image is returned, so every drawing step is finished in it.
    painter.end();
    if (whole)
        *whole = played;
    return image;
}

} // namespace picture
