// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/dib.h"

#include <QBuffer>
#include <QImageReader>

#include <uemf.h>

#include <array>
#include <optional>

namespace picture::detail {

namespace {

// The header's first field, its size, tells the header's kind: core (12), info (40) or a later
// version up to V5 (124).
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kAlphaBitfields = 6; // BI_ALPHABITFIELDS, written by some Windows CE tools

// Turns a bit-field pixel's channel into 0 to 255. For example, mask 0x03e0 gives shift 5 and max
// 31, so a field of 31 reads 255 and a field of 16 reads 16*255/31 = 131.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0; // mask >> shift

    Channel() = default;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    // `ifAbsent` is returned for an empty mask. DecodeDib passes 255 for alpha, so a bitmap
    // without an alpha mask is opaque.
    int value(std::uint32_t pixel, int ifAbsent = 0) const {
        if (max == 0)
            return ifAbsent;
        return int(std::uint64_t((pixel & mask) >> shift) * 255 / max);
    }
};

struct Header {
    std::uint32_t size = 0;
    int width = 0;
    int height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    std::uint32_t compression = U_BI_RGB;
    std::uint32_t colorsUsed = 0;
    std::uint32_t imageBytes = 0;
    std::array<Channel, 4> masks{}; // red, green, blue, alpha
    std::uint64_t tableOffset = 0;  // where the colour table starts in `info`
    std::uint32_t tableEntries = 0; // entries stored
    std::uint32_t entrySize = 4;
};

// Validates every size, count and offset against `info` before anything is decoded. Any
// inconsistency gives nothing, and the caller yields a null image.
std::optional<Header> ReadHeader(Bytes info, unsigned usage) {
    Header h;
    h.size = info.u32(0);
    if (!info.has(0, h.size))
        return std::nullopt;
    // A core header has 16-bit unsigned sides and no compression or top-down flag. Its colour
    // entries are 3-byte blue-green-red triples.
    if (h.size == kCoreHeaderSize) {
        h.width = info.u16(4);
        h.height = info.u16(6);
        h.bitCount = info.u16(10);
        h.entrySize = 3;
    } else if (h.size >= kInfoHeaderSize && h.size <= kV5HeaderSize) {
        const auto ih = info.get<U_BITMAPINFOHEADER>();
        // INT32_MIN is refused because std::abs of it overflows.
        if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biHeight == INT32_MIN)
            return std::nullopt;
        if (ih.biWidth > kMaxDibSide || std::abs(ih.biHeight) > kMaxDibSide)
            return std::nullopt;
        h.width = ih.biWidth;
        h.height = std::abs(ih.biHeight);
        h.bottomUp = ih.biHeight > 0;
        h.bitCount = ih.biBitCount;
        h.compression = ih.biCompression;
        h.colorsUsed = ih.biClrUsed;
        h.imageBytes = ih.biSizeImage;
    } else {
        return std::nullopt;
    }
    // A core header can still give a side of 0 or one above the limit, so both kinds are checked
    // again here.
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxDibSide || h.height > kMaxDibSide)
        return std::nullopt;

    h.tableOffset = h.size;
    if (h.compression == U_BI_BITFIELDS || h.compression == kAlphaBitfields) {
        if (h.bitCount != 16 && h.bitCount != 32)
            return std::nullopt;
        // Version 2 headers and later hold the masks themselves; older ones are followed by them.
        const int count = h.compression == kAlphaBitfields ? 4 : 3;
        // A header of 52 bytes or more holds the red, green and blue masks at offset 40. A shorter
        // one is followed by them. A header of at least 56 bytes also holds the alpha mask at 52.
        const std::uint64_t at = h.size >= 52 ? kInfoHeaderSize : h.size;
        if (!info.has(at, count, 4))
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            h.masks[i] = Channel(info.u32(at + 4 * i));
        if (h.size >= 56)
            h.masks[3] = Channel(info.u32(kInfoHeaderSize + 12));
        // Masks that follow the header push the colour table back. For example, a 40-byte header
        // with three masks has its table at 52.
        if (h.size < 52)
            h.tableOffset += 4 * count;
    } else if (h.compression == U_BI_RGB) {
        switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
        case 32:
            break;
        case 16:
            // 16-bit BI_RGB pixels are read as 5-5-5 with no alpha.
            h.masks = {Channel(0x7c00), Channel(0x03e0), Channel(0x001f), Channel()};
            break;
        default:
            return std::nullopt;
        }
    } else if (h.compression != U_BI_JPEG && h.compression != U_BI_PNG) {
        return std::nullopt; // run-length compressed bitmaps are not read
    }

    // For example, a 4-bit bitmap with colorsUsed 0 gets 16 entries. colorsUsed 20 is refused, so
    // the table never exceeds 256 entries here.
    if (h.bitCount <= 8 && h.compression == U_BI_RGB) {
        const std::uint32_t most = 1u << h.bitCount;
        if (h.colorsUsed > most)
            return std::nullopt;
        h.tableEntries = h.colorsUsed ? h.colorsUsed : most;
    } else {
        h.tableEntries = h.colorsUsed; // a palette for display only, skipped
    }
    // Tables of palette indices are accepted only for bitmaps that do not index them. Their 2-byte
    // entries are then only skipped over.
    if (usage != U_DIB_RGB_COLORS && h.bitCount <= 8)
        return std::nullopt;
    if (usage != U_DIB_RGB_COLORS)
        h.entrySize = 2;
    // The whole table must lie inside `info`, because the pixels of a packed bitmap are located
    // right after it.
    if (!info.has(h.tableOffset, h.tableEntries, h.entrySize))
        return std::nullopt;
    return h;
}

// Pixels are read in place from `bits` without being copied. The size is checked from the stream's
// header before the full decode is attempted.
QImage DecodeEncoded(Bytes bits, const Header& h) {
    const std::uint64_t length =
        h.imageBytes ? std::min<std::uint64_t>(h.imageBytes, bits.size()) : bits.size();
    // fromRawData does not copy, so `bits` must outlive the reader. It does, since both live only
    // inside this call.
    QByteArray data = QByteArray::fromRawData(bits.data(), qsizetype(length));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, h.compression == U_BI_PNG ? "png" : "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxDibSide || size.height() > kMaxDibSide)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The colours of a bitmap of up to 8 bits a pixel; black past the entries the header gives.
std::array<QRgb, 256> ColorTable(Bytes info, const Header& h) {
    std::array<QRgb, 256> table{};
    if (h.bitCount <= 8) {
        for (std::uint32_t i = 0; i < h.tableEntries; ++i) {
            // Each entry is stored blue, green, red. A 4-byte entry's fourth byte is ignored.
            const std::uint64_t at = h.tableOffset + std::uint64_t(i) * h.entrySize;
            table[i] = qRgb(info.u8(at + 2), info.u8(at + 1), info.u8(at));
        }
        for (std::uint32_t i = h.tableEntries; i < table.size(); ++i)
            table[i] = qRgb(0, 0, 0);
    }
    return table;
}

} // namespace

// The colour table is always 256 entries long, so any 1-, 4- or 8-bit index reads inside it.
Dib DecodeDib(Bytes info, Bytes bits, unsigned usage) {
    const auto header = ReadHeader(info, usage);
    if (!header)
        return {};
    const Header& h = *header;
    Dib dib;
    dib.bottomUp = h.bottomUp;
    if (h.compression == U_BI_JPEG || h.compression == U_BI_PNG) {
        dib.image = DecodeEncoded(bits, h);
        // JPEG and PNG streams already store the top row first.
        dib.bottomUp = false;
        return dib;
    }

    // Rows are padded to 4 bytes. For example, width 5 at 24 bits is 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bitCount + 31) / 32 * 4;
    // Every row must lie inside `bits`, so the per-pixel reads below need no checks.
    if (!bits.has(0, h.height, stride))
        return {};

    const std::array<QRgb, 256> table = ColorTable(info, h);

    QImage image(h.width, h.height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    bool anyAlpha = false;
    const auto* base = reinterpret_cast<const std::uint8_t*>(bits.data());
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* in = base + stride * std::uint64_t(row);
        // A bottom-up bitmap stores its last row first, so it is written from the image's bottom
        // scan line upward.
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(h.bottomUp ? h.height - 1 - row : row));
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The leftmost pixel is the byte's most significant bit. With 4 bits per pixel,
                // the high nibble comes first.
                out[x] = table[(in[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = table[(in[x / 2] >> (x % 2 ? 0 : 4)) & 0xf];
                break;
            case 8:
                out[x] = table[in[x]];
                break;
            case 16: {
                // 16-bit pixels are little-endian.
                const std::uint32_t p = in[2 * x] | (in[2 * x + 1] << 8);
                const int a = h.masks[3].value(p, 255);
                anyAlpha |= h.masks[3].max != 0 && a != 0;
                out[x] = qRgba(h.masks[0].value(p), h.masks[1].value(p), h.masks[2].value(p), a);
                break;
            }
            case 24:
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            case 32: {
                const std::uint8_t* p = in + 4 * x;
                if (h.compression == U_BI_RGB) {
                    // BI_RGB 32-bit pixels are blue, green, red, then a fourth byte that counts as
                    // alpha only if it is not zero somewhere.
                    out[x] = qRgba(p[2], p[1], p[0], p[3]);
                    anyAlpha |= p[3] != 0;
                } else {
                    const std::uint32_t v =
                        p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
                    const int a = h.masks[3].value(v, 255);
                    anyAlpha |= h.masks[3].max != 0 && a != 0;
                    out[x] =
                        qRgba(h.masks[0].value(v), h.masks[1].value(v), h.masks[2].value(v), a);
                }
                break;
            }
            }
        }
    }
    // Most writers leave the fourth byte of 32-bit pixels at 0: then it is not an alpha channel.
    if (!anyAlpha) {
        // Every pixel is forced opaque, then the image is relabelled RGB32 without being
        // converted.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
        dib.image = std::move(image);
    } else {
        // Premultiplied alpha is the format Qt paints fastest.
        dib.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return dib;
}

// In a packed bitmap, the pixels start right after the colour table. The header is read here to
// find that offset, and DecodeDib reads it again.
Dib DecodePackedDib(Bytes dib, unsigned usage) {
    const auto header = ReadHeader(dib, usage);
    if (!header)
        return {};
    const std::uint64_t bitsAt =
        header->tableOffset + std::uint64_t(header->tableEntries) * header->entrySize;
    // With a count of 0, this only checks that the offset is not past the end. An empty pixel part
    // then fails in DecodeDib's row check.
    if (!dib.has(bitsAt, 0))
        return {};
    return DecodeDib(dib, dib.sub(bitsAt, dib.size() - bitsAt), usage);
}

} // namespace picture::detail
