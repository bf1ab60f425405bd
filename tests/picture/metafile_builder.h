// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Builders of small metafiles and bitmaps, byte by byte, for the player's tests.
namespace picture::test {

// Appends little-endian values.
class Writer {
public:
    Writer& u8(int v);
    Writer& u16(int v);
    Writer& u32(std::uint32_t v);
    Writer& s32(std::int32_t v);
    Writer& f32(float v);
    Writer& color(QColor c); // COLORREF
    Writer& bytes(const QByteArray& b);
    Writer& pad(int multiple); // zero bytes up to a multiple of `multiple`
    const QByteArray& data() const { return data_; }
    qsizetype size() const { return data_.size(); }

private:
    QByteArray data_;
};

// A packed DIB: BITMAPINFOHEADER, colour table, rows from the bottom (or from the top when
// `height` is negative). `pixel(x, y)` gives, for y counted from the top, a palette index at 8
// bits or less, else 0xAARRGGBB (the alpha byte only written at 32 bits).
QByteArray MakeDib(int width, int height, int bits, const std::vector<QColor>& palette,
                   const std::function<std::uint32_t(int x, int y)>& pixel);

class WmfBuilder {
public:
    // With a placeable header for `box` at `unitsPerInch`; or plain when `placeable` is false.
    explicit WmfBuilder(QRect box = QRect(0, 0, 100, 100), int unitsPerInch = 96,
                        bool placeable = true);

    // Any record: its function number and its parameters as 16-bit words.
    WmfBuilder& record(int function, std::initializer_list<int> words);
    WmfBuilder& record(int function, const QByteArray& parameters);

    WmfBuilder& windowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfBuilder& windowExt(int w, int h) { return record(0x020C, {h, w}); }
    WmfBuilder& viewportOrg(int x, int y) { return record(0x020D, {y, x}); }
    WmfBuilder& viewportExt(int w, int h) { return record(0x020E, {h, w}); }
    WmfBuilder& mapMode(int mode) { return record(0x0103, {mode}); }
    WmfBuilder& pen(int style, int width, QColor c);
    WmfBuilder& brush(int style, QColor c, int hatch = 0);
    WmfBuilder& font(int height, int weight, bool italic, const QByteArray& face);
    WmfBuilder& select(int index) { return record(0x012D, {index}); }
    WmfBuilder& deleteObject(int index) { return record(0x01F0, {index}); }
    WmfBuilder& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
    WmfBuilder& ellipse(int l, int t, int r, int b) { return record(0x0418, {b, r, t, l}); }
    WmfBuilder& polygon(const std::vector<QPoint>& points, int function = 0x0324);
    WmfBuilder& polyline(const std::vector<QPoint>& points) { return polygon(points, 0x0325); }
    WmfBuilder& polyPolygon(const std::vector<std::vector<QPoint>>& polygons);
    WmfBuilder& textOut(int x, int y, const QByteArray& cp1252);
    // EXTTEXTOUT without a rectangle, with an advance for each character.
    WmfBuilder& extTextOut(int x, int y, const QByteArray& cp1252, const std::vector<int>& dx);
    WmfBuilder& stretchDib(QRect destination, QRect source, const QByteArray& dib,
                           std::uint32_t rop = 0x00CC0020);
    WmfBuilder& textColor(QColor c);
    WmfBuilder& bkColor(QColor c);
    WmfBuilder& bkMode(int mode) { return record(0x0102, {mode}); }
    WmfBuilder& fillMode(int mode) { return record(0x0106, {mode}); }
    WmfBuilder& saveDc() { return record(0x001E, {}); }
    WmfBuilder& restoreDc(int which) { return record(0x0127, {which}); }

    // The file, ended by an end record.
    QByteArray finish() const;

private:
    Writer header_;
    Writer records_;
    int objects_ = 0;
    int largest_ = 0;
};

class EmfBuilder {
public:
    // A picture of `size` reference device pixels, at 100 pixels an inch.
    explicit EmfBuilder(QSize size = QSize(100, 100));

    EmfBuilder& record(std::uint32_t type, const QByteArray& parameters);
    EmfBuilder& record(std::uint32_t type, std::initializer_list<std::int32_t> values);

    EmfBuilder& pen(std::uint32_t index, std::uint32_t style, int width, QColor c);
    // EXTCREATEPEN of a solid brush, with `dashes` for PS_USERSTYLE.
    EmfBuilder& extPen(std::uint32_t index, std::uint32_t style, int width, QColor c,
                       const std::vector<std::uint32_t>& dashes = {});
    EmfBuilder& brush(std::uint32_t index, std::uint32_t style, QColor c, std::uint32_t hatch = 0);
    EmfBuilder& font(std::uint32_t index, int height, int weight, const QString& face);
    EmfBuilder& select(std::uint32_t index) { return record(37, {std::int32_t(index)}); }
    EmfBuilder& rectangle(int l, int t, int r, int b) { return record(43, {l, t, r, b}); }
    EmfBuilder& ellipse(int l, int t, int r, int b) { return record(42, {l, t, r, b}); }
    EmfBuilder& moveTo(int x, int y) { return record(27, {x, y}); }
    EmfBuilder& lineTo(int x, int y) { return record(54, {x, y}); }
    // POLYGON16 and its kin (type 85..89).
    EmfBuilder& poly16(std::uint32_t type, const std::vector<QPoint>& points);
    EmfBuilder& polyPolygon16(const std::vector<std::vector<QPoint>>& polygons);
    // `dx`: an advance for each character, or none for the font's own.
    EmfBuilder& textOutW(int x, int y, const QString& text, std::uint32_t options = 0x100,
                         const std::vector<int>& dx = {});
    EmfBuilder& stretchDiBits(QRect destination, QRect source, const QByteArray& packedDib,
                              std::uint32_t rop = 0x00CC0020);
    EmfBuilder& textColor(QColor c);

    QByteArray finish() const;

private:
    QSize size_;
    Writer records_;
    int count_ = 1;
    std::uint32_t handles_ = 1;
};

// The number of pixels of `image` within `tolerance` of `color` on every channel.
int CountColor(const QImage& image, QColor color, int tolerance = 8);

// Whether the pixel at (x, y) is within `tolerance` of `color` (alpha included).
bool Near(const QImage& image, int x, int y, QColor color, int tolerance = 8);

// Whether the pixel at (x, y) is fully transparent.
bool Clear(const QImage& image, int x, int y);

} // namespace picture::test
