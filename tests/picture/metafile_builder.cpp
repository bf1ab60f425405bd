// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafile_builder.h"

#include <cstring>

namespace picture::test {

// Keeps only the low byte of v, so u16 and u32 can pass wider values and each byte drops what the
// earlier bytes already took.
Writer& Writer::u8(int v) {
    data_.append(char(v & 0xff));
    return *this;
}

// Low byte first: 0x1234 appends 0x34 then 0x12. Bits above 16 are lost and negative values keep
// their two's complement, so -1 writes 0xff 0xff.
Writer& Writer::u16(int v) {
    return u8(v).u8(v >> 8);
}

// Two 16-bit halves, low half first, give the four bytes of v in little-endian order.
Writer& Writer::u32(std::uint32_t v) {
    return u16(int(v & 0xffff)).u16(int(v >> 16));
}

// The signed value is reinterpreted as unsigned, so -1 becomes 0xffffffff and is written as four
// 0xff bytes.
Writer& Writer::s32(std::int32_t v) {
    return u32(std::uint32_t(v));
}

// memcpy moves the float's bit pattern into an integer unchanged, so infinities and NaNs reach the
// file exactly as the caller built them.
Writer& Writer::f32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

// Red, green, blue, then a zero byte; the DIB palette in MakeDib writes its entries in the other
// order, blue first.
Writer& Writer::color(QColor c) {
    return u8(c.red()).u8(c.green()).u8(c.blue()).u8(0);
}

Writer& Writer::bytes(const QByteArray& b) {
    data_.append(b);
    return *this;
}

// Pads the whole buffer, not just the last value, to the multiple; callers here pass 2 or 4, and a
// buffer already aligned gets nothing.
Writer& Writer::pad(int multiple) {
    while (data_.size() % multiple)
        data_.append('\0');
    return *this;
}

QByteArray MakeDib(int width, int height, int bits, const std::vector<QColor>& palette,
                   const std::function<std::uint32_t(int x, int y)>& pixel) {
    Writer w;
    // The row count is the height's magnitude; the height's sign only chooses the row order below.
    const int rows = std::abs(height);
    // The 40-byte header: size, width, height, one plane, bit depth, no compression and an image
    // size of 0, then the two resolution fields and the colour count, which stretchDiBits later
    // reads back at byte 32.
    w.u32(40).s32(width).s32(height).u16(1).u16(bits).u32(0).u32(0).s32(3780).s32(3780);
    w.u32(std::uint32_t(palette.size())).u32(0);
    // Each palette entry is four bytes: blue, green, red, then a reserved zero.
    for (QColor c : palette)
        w.u8(c.blue()).u8(c.green()).u8(c.red()).u8(0);
    // Rows are padded to whole 32-bit words: 3 pixels at 8 bits need 3 bytes and take 4; at 24
    // bits they need 9 and take 12.
    const int stride = (width * bits + 31) / 32 * 4;
    for (int r = 0; r < rows; ++r) {
        // For a positive height the bottom row is stored first: in a 3-row bitmap r = 0 asks the
        // callback for y = 2.
        const int y = height > 0 ? rows - 1 - r : r; // from the top
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (bits) {
            case 1:
                // Most significant bit first: x = 0 goes to bit 7 of byte 0, x = 9 to bit 6 of
                // byte 1.
                row[x / 8] = char(row[x / 8] | (v & 1) << (7 - x % 8));
                break;
            case 4:
                // Even columns take the high nibble of byte x / 2 and odd columns the low one.
                row[x / 2] = char(row[x / 2] | (v & 0xf) << (x % 2 ? 0 : 4));
                break;
            case 8:
                // Only the low byte of the returned value is kept as the index.
                row[x] = char(v);
                break;
            case 24:
            // 0xAARRGGBB is stored as blue, green, red, plus alpha only at 32 bits; any depth not
            // listed leaves the row all zero.
            case 32: {
                const int n = bits / 8;
                row[n * x] = char(v & 0xff);
                row[n * x + 1] = char(v >> 8 & 0xff);
                row[n * x + 2] = char(v >> 16 & 0xff);
                if (n == 4)
                    row[n * x + 3] = char(v >> 24);
                break;
            }
            }
        }
        w.bytes(row);
    }
    return w.data();
}

// WMF --------------------------------------------------------------------------------------

WmfBuilder::WmfBuilder(QRect box, int unitsPerInch, bool placeable) {
    // The 22-byte placeable header: key, a zero word, the box as left, top, right, bottom, then
    // units per inch, a zero reserved value and a checksum. finish puts the standard header after
    // it.
    if (placeable) {
        Writer p;
        p.u32(0x9AC6CDD7).u16(0);
        p.u16(box.left()).u16(box.top()).u16(box.left() + box.width());
        p.u16(box.top() + box.height()).u16(unitsPerInch).u32(0);
        // The checksum XORs the ten little-endian words written so far, all 20 bytes, and is
        // appended as the eleventh word.
        std::uint16_t sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= std::uint16_t(std::uint8_t(p.data()[i]) | std::uint8_t(p.data()[i + 1]) << 8);
        p.u16(sum);
        header_.bytes(p.data());
    }
}

// Each value becomes one 16-bit word, so negative coordinates go out in two's complement.
WmfBuilder& WmfBuilder::record(int function, std::initializer_list<int> words) {
    Writer params;
    for (int w : words)
        params.u16(w);
    return record(function, params.data());
}

WmfBuilder& WmfBuilder::record(int function, const QByteArray& parameters) {
    // An odd-length parameter block gets one zero byte, because the record size counts 16-bit
    // words.
    QByteArray params = parameters;
    if (params.size() % 2)
        params.append('\0');
    // Three words of head, the 32-bit size and the function, come before the parameters: a
    // rectangle's four words make a record of 7.
    const int words = 3 + int(params.size() / 2);
    records_.u32(std::uint32_t(words)).u16(function).bytes(params);
    // largest_ keeps the longest record in words; finish puts it in the header.
    largest_ = std::max(largest_, words);
    // The function's low byte decides whether the record makes an object. Pen, brush and font here
    // end in 0xFA, 0xFC and 0xFB; each such record raises objects_, which finish writes into the
    // header.
    const int type = function & 0xff;
    if (type == 0xFA || type == 0xFB || type == 0xFC || type == 0x42 || type == 0xF7 ||
        type == 0xFF || type == 0xF9)
        ++objects_;
    return *this;
}

WmfBuilder& WmfBuilder::pen(int style, int width, QColor c) {
    Writer w;
    // Style, then width followed by a zero word, then the COLORREF colour.
    w.u16(style).u16(width).u16(0).color(c);
    return record(0x02FA, w.data());
}

WmfBuilder& WmfBuilder::brush(int style, QColor c, int hatch) {
    Writer w;
    w.u16(style).color(c).u16(hatch);
    return record(0x02FC, w.data());
}

WmfBuilder& WmfBuilder::font(int height, int weight, bool italic, const QByteArray& face) {
    Writer w;
    // Height, three zero words, weight and the italic byte, then seven zero bytes before the face
    // and its terminating zero. A face of even length makes the block odd, and record() pads it.
    w.u16(height).u16(0).u16(0).u16(0).u16(weight).u8(italic).u8(0).u8(0).u8(0);
    w.u8(0).u8(0).u8(0).u8(0).bytes(face).u8(0);
    return record(0x02FB, w.data());
}

WmfBuilder& WmfBuilder::polygon(const std::vector<QPoint>& points, int function) {
    Writer w;
    // Point count, then x and y for each point.
    w.u16(int(points.size()));
    for (QPoint p : points)
        w.u16(p.x()).u16(p.y());
    return record(function, w.data());
}

WmfBuilder& WmfBuilder::polyPolygon(const std::vector<std::vector<QPoint>>& polygons) {
    Writer w;
    // Polygon count, then each polygon's point count, then all the points in one run.
    w.u16(int(polygons.size()));
    for (const auto& poly : polygons)
        w.u16(int(poly.size()));
    for (const auto& poly : polygons)
        for (QPoint p : poly)
            w.u16(p.x()).u16(p.y());
    return record(0x0538, w.data());
}

WmfBuilder& WmfBuilder::textOut(int x, int y, const QByteArray& cp1252) {
    Writer w;
    // Byte count, then the text padded to an even length, then y before x.
    w.u16(int(cp1252.size())).bytes(cp1252).pad(2).u16(y).u16(x);
    return record(0x0521, w.data());
}

WmfBuilder& WmfBuilder::extTextOut(int x, int y, const QByteArray& cp1252,
                                   const std::vector<int>& dx) {
    Writer w;
    // y, x, byte count and a zero options word, then the text padded to an even length and one
    // word per advance; no clipping rectangle is written.
    w.u16(y).u16(x).u16(int(cp1252.size())).u16(0).bytes(cp1252).pad(2);
    for (int d : dx)
        w.u16(d);
    return record(0x0A32, w.data());
}

WmfBuilder& WmfBuilder::stretchDib(QRect destination, QRect source, const QByteArray& dib,
                                   std::uint32_t rop) {
    Writer w;
    // Raster operation as 32 bits and a zero word, then source and destination each as height,
    // width, y, x (the reverse of QRect order), then the packed DIB.
    w.u32(rop).u16(0);
    w.u16(source.height()).u16(source.width()).u16(source.y()).u16(source.x());
    w.u16(destination.height()).u16(destination.width()).u16(destination.y());
    w.u16(destination.x()).bytes(dib);
    return record(0x0F43, w.data());
}

WmfBuilder& WmfBuilder::textColor(QColor c) {
    Writer w;
    w.color(c);
    return record(0x0209, w.data());
}

WmfBuilder& WmfBuilder::bkColor(QColor c) {
    Writer w;
    w.color(c);
    return record(0x0201, w.data());
}

QByteArray WmfBuilder::finish() const {
    // Works on a copy, so finish can run more than once and the builder can keep growing
    // afterwards.
    Writer records = records_;
    // End record: a size of 3 words and function 0, the six bytes that the broken-record tests
    // chop off.
    records.u32(3).u16(0);
    Writer h;
    // Counts the 18-byte standard header and the records but not the placeable header: one 14-byte
    // rectangle plus the 6-byte end gives (18 + 20) / 2 = 19 words.
    const std::uint32_t total = std::uint32_t((18 + records.size()) / 2);
    // Type 1, a header of 9 words, version 0x0300, total size, object count, largest record and a
    // zero parameter count.
    h.u16(1).u16(9).u16(0x0300).u32(total).u16(objects_).u32(std::uint32_t(largest_)).u16(0);
    // The placeable header when there is one, then the standard header, then the records.
    return header_.data() + h.data() + records.data();
}

// EMF --------------------------------------------------------------------------------------

EmfBuilder::EmfBuilder(QSize size) : size_(size) {}

EmfBuilder& EmfBuilder::record(std::uint32_t type, const QByteArray& parameters) {
    QByteArray params = parameters;
    // Parameters are padded to 4 bytes, so the record size stays a multiple of 4. That size
    // includes the 8-byte type and size head.
    while (params.size() % 4)
        params.append('\0');
    records_.u32(type).u32(std::uint32_t(8 + params.size())).bytes(params);
    // count_ starts at 1 for the header, and finish adds one more for the end record.
    ++count_;
    return *this;
}

EmfBuilder& EmfBuilder::record(std::uint32_t type, std::initializer_list<std::int32_t> values) {
    Writer w;
    for (std::int32_t v : values)
        w.s32(v);
    return record(type, w.data());
}

EmfBuilder& EmfBuilder::pen(std::uint32_t index, std::uint32_t style, int width, QColor c) {
    Writer w;
    // Index, style, then width followed by a zero value, then the colour.
    w.u32(index).u32(style).s32(width).s32(0).color(c);
    // handles_ ends one above the largest index used and never drops below 1.
    handles_ = std::max(handles_, index + 1);
    return record(38, w.data());
}

EmfBuilder& EmfBuilder::extPen(std::uint32_t index, std::uint32_t style, int width, QColor c,
                               const std::vector<std::uint32_t>& dashes) {
    Writer w;
    w.u32(index).u32(0).u32(0).u32(0).u32(0); // no bitmap
    // Style, width, a zero brush style, the colour and a zero hatch, then the number of dashes and
    // the dashes themselves.
    w.u32(style).u32(std::uint32_t(width)).u32(0).color(c).u32(0);
    w.u32(std::uint32_t(dashes.size()));
    for (std::uint32_t d : dashes)
        w.u32(d);
    handles_ = std::max(handles_, index + 1);
    return record(95, w.data());
}

EmfBuilder& EmfBuilder::brush(std::uint32_t index, std::uint32_t style, QColor c,
                              std::uint32_t hatch) {
    Writer w;
    w.u32(index).u32(style).color(c).u32(hatch);
    handles_ = std::max(handles_, index + 1);
    return record(39, w.data());
}

EmfBuilder& EmfBuilder::font(std::uint32_t index, int height, int weight, const QString& face) {
    Writer w;
    w.u32(index).s32(height).s32(0).s32(0).s32(0).s32(weight);
    // Eight zero bytes fill the one-byte fields between the weight and the face name.
    for (int i = 0; i < 8; ++i)
        w.u8(0);
    for (int i = 0; i < 32; ++i)
        w.u16(i < face.size() ? face[i].unicode() : 0);
    handles_ = std::max(handles_, index + 1);
    return record(82, w.data());
}

EmfBuilder& EmfBuilder::poly16(std::uint32_t type, const std::vector<QPoint>& points) {
    Writer w;
    // Bounds of (0, 0, -1, -1), with right below left, then the count and the points as 16-bit
    // pairs.
    w.s32(0).s32(0).s32(-1).s32(-1).u32(std::uint32_t(points.size()));
    for (QPoint p : points)
        w.u16(p.x()).u16(p.y());
    return record(type, w.data());
}

EmfBuilder& EmfBuilder::polyPolygon16(const std::vector<std::vector<QPoint>>& polygons) {
    Writer w;
    std::uint32_t total = 0;
    for (const auto& poly : polygons)
        total += std::uint32_t(poly.size());
    // Polygon count and point total come before the per-polygon counts, and then all the points
    // together.
    w.s32(0).s32(0).s32(-1).s32(-1).u32(std::uint32_t(polygons.size())).u32(total);
    for (const auto& poly : polygons)
        w.u32(std::uint32_t(poly.size()));
    for (const auto& poly : polygons)
        for (QPoint p : poly)
            w.u16(p.x()).u16(p.y());
    return record(91, w.data());
}

EmfBuilder& EmfBuilder::textOutW(int x, int y, const QString& text, std::uint32_t options,
                                 const std::vector<int>& dx) {
    // Fixed part: bounds, graphics mode, two scales, then the text header.
    const bool rect = !(options & 0x100);
    // With the default options of 0x100 no rectangle is written and the text starts 60 bytes from
    // the record's start; with that bit clear, the 16-byte rectangle moves it to 76.
    const std::uint32_t fixed = 8 + 16 + 12 + 20 + (rect ? 16 : 0) + 4;
    const std::uint32_t textAt = fixed;
    Writer w;
    w.s32(0).s32(0).s32(-1).s32(-1).u32(1).f32(0).f32(0);
    // Reference point, character count, text offset and options. Offsets are measured from the
    // record's start, its 8-byte head included.
    w.s32(x).s32(y).u32(std::uint32_t(text.size())).u32(textAt).u32(options);
    if (rect)
        w.s32(0).s32(0).s32(0).s32(0);
    // The advances start at the next 4-byte boundary after the text: "Ciao" from 60 ends at 68, so
    // dx sits at 68. An offset of 0 means no advances.
    const std::uint32_t dxAt =
        dx.empty() ? 0 : (textAt + 2 * std::uint32_t(text.size()) + 3) / 4 * 4;
    w.u32(dxAt);
    for (QChar c : text)
        w.u16(c.unicode());
    // Padding puts the first advance on the boundary that dxAt names.
    w.pad(4);
    for (int d : dx)
        w.s32(d);
    return record(84, w.data());
}

EmfBuilder& EmfBuilder::stretchDiBits(QRect destination, QRect source, const QByteArray& packedDib,
                                      std::uint32_t rop) {
    // The header and colour table are everything before the rows; the rows are the rest.
    const std::uint32_t headerSize = 40;
    // Only the low 16 bits of the colour count, at byte 32 of the DIB header, are read; they give
    // where the colour table ends.
    const std::uint32_t colors = std::uint8_t(packedDib[32]) | std::uint8_t(packedDib[33]) << 8;
    // For a 3 x 3, 8-bit, two-colour bitmap from MakeDib this is 40 + 8 = 48 bytes, and the rows
    // after it take 12.
    const std::uint32_t bmiSize = headerSize + 4 * colors;
    // 80 bytes of fixed fields, the 8-byte head included, put the bitmap info at offset 80 and the
    // rows right after it.
    const std::uint32_t fixed = 80;
    Writer w;
    w.s32(0).s32(0).s32(-1).s32(-1);
    w.s32(destination.x()).s32(destination.y()).s32(source.x()).s32(source.y());
    w.s32(source.width()).s32(source.height());
    // Offset and size of the header with its table, then offset and size of the rows.
    w.u32(fixed).u32(bmiSize).u32(fixed + bmiSize).u32(std::uint32_t(packedDib.size()) - bmiSize);
    // Zero usage, the raster operation, then the destination size.
    w.u32(0).u32(rop).s32(destination.width()).s32(destination.height());
    w.bytes(packedDib);
    return record(81, w.data());
}

EmfBuilder& EmfBuilder::textColor(QColor c) {
    Writer w;
    w.color(c);
    return record(24, w.data());
}

QByteArray EmfBuilder::finish() const {
    Writer records = records_;
    // End record of 20 bytes: type 14, size 20, no palette entries, a palette offset of 16, and
    // the size repeated last.
    records.u32(14).u32(20).u32(0).u32(16).u32(20);
    Writer h;
    // 200 pixels give 5080 hundredths of a millimetre, which is 2 inches.
    const int frameW = size_.width() * 254 / 10; // 0.01 mm at 100 pixels an inch
    const int frameH = size_.height() * 254 / 10;
    h.u32(1).u32(108);
    // Bounds are inclusive, hence size - 1; a zero size gives bounds of (0, 0, -1, -1) and a zero
    // frame.
    h.s32(0).s32(0).s32(size_.width() - 1).s32(size_.height() - 1);
    h.s32(0).s32(0).s32(frameW).s32(frameH);
    // The signature at byte 40, the version, then the byte count of the whole file, header
    // included.
    h.u32(0x464D4520).u32(0x10000).u32(std::uint32_t(108 + records.size()));
    // The record count includes header and end record. Then come the handle count, a zero reserved
    // word, and zero description and palette fields.
    h.u32(std::uint32_t(count_ + 1)).u16(int(handles_)).u16(0).u32(0).u32(0).u32(0);
    // 1000 device pixels over 254 millimetres is 1000 pixels over 10 inches.
    h.s32(1000).s32(1000).s32(254).s32(254); // 100 pixels an inch
    // No pixel format and no OpenGL, then the device size again in micrometres, which brings the
    // header to 108 bytes.
    h.u32(0).u32(0).u32(0).s32(254000).s32(254000);
    return h.data() + records.data();
}

// Pixels -----------------------------------------------------------------------------------

bool Near(const QImage& image, int x, int y, QColor color, int tolerance) {
    // Alpha is compared too, so a transparent pixel is never near an opaque colour at the default
    // tolerance of 8.
    const QColor c = image.pixelColor(x, y);
    return std::abs(c.red() - color.red()) <= tolerance &&
           std::abs(c.green() - color.green()) <= tolerance &&
           std::abs(c.blue() - color.blue()) <= tolerance &&
           std::abs(c.alpha() - color.alpha()) <= tolerance;
}

bool Clear(const QImage& image, int x, int y) {
    // Only an alpha of exactly 0 counts; a faint anti-aliased edge does not.
    return image.pixelColor(x, y).alpha() == 0;
}

int CountColor(const QImage& image, QColor color, int tolerance) {
    int n = 0;
    // Visits every pixel, so its cost grows with the image's area.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image, x, y, color, tolerance);
    return n;
}

} // namespace picture::test
