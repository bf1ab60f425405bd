// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <filesystem>
#include <optional>

class QPainter;

namespace picture {

// The largest picture made, in pixels, on either side. A picture whose natural size is larger
// is scaled down, keeping its proportions, until it fits.
inline constexpr int kMaxSide = 4096;

// Files longer than this are not read at all.
inline constexpr qsizetype kMaxFileBytes = 64 * 1024 * 1024;
// Nor SVG files longer than this: Qt reads them whole before it draws anything.
inline constexpr qsizetype kMaxSvgBytes = 2 * 1024 * 1024;

// Reads a picture file by its extension, case-insensitive: .wmf, .emf (metafiles, played by our
// own player), .png, .jpg/.jpeg, .svg.
//
// The image has the picture's own size in pixels at `dotsPerInch`, at most kMaxSide on either
// side (larger pictures are scaled down to fit, keeping proportions), transparent where the
// picture draws nothing:
// - placeable WMF: the header's bounding box at its units per inch (1440 when it says 0);
// - plain WMF: its first window extent at 1440 units per inch, or, when it sets none,
//   1024 x 768 units at 96 per inch;
// - EMF: the header's frame, in 0.01 mm;
// - SVG: its own size, taken as 96 units per inch;
// - PNG and JPEG: their size in pixels, whatever `dotsPerInch` says.
// When `fit` is not empty, a picture larger than it on either side is made at the size that
// fits, keeping its proportions: a drawing is drawn at that size, once; PNG and JPEG are scaled.
//
// Nothing when the file is missing, not a regular file, empty, longer than kMaxFileBytes (an SVG
// longer than kMaxSvgBytes), unreadable, not a picture of its kind (or of an unknown kind),
// broken beyond drawing, when a PNG or JPEG claims more than 64 million pixels, or when
// `dotsPerInch` is not in 1..9600. A metafile broken part way is drawn up to the broken record.
//
// Nothing, too, for a picture that would take too long to draw, so that no file keeps a window
// waiting: a metafile whose play runs out of its paint budget; an SVG whose elements, nesting or
// `<use>` references are too many, or whose shapes, pens and glyphs, weighed from its text
// before Qt draws it, would cost more than the same budget.
std::optional<QImage> LoadPicture(const std::filesystem::path& file, double dotsPerInch = 96,
                                  QSize fit = {});

// A Windows metafile, WMF (placeable or plain) or EMF, and its player, which draws it with
// QPainter. Records it does not know are skipped; a broken record ends the play quietly, keeping
// what was drawn. Playing is bounded: at most kMaxRecords records, and drawing stops once the
// shapes drawn have covered the target about kPaintBudget times over (counting at least 64 and
// at most 300 million pixels; a hatched or patterned fill's pixels five times). Beyond the
// pixels it covers, each shape counts a few thousand, a pixel for every row each of its edges
// spans, the width of its pen along its outline and at each corner, and more for each dash;
// each glyph counts twelve times its em square, and each change of a clip that is not a
// rectangle the paths it combines. Each bitmap counts its pixels, unpacked, against the 300
// million whatever the target's size. Text needs a QGuiApplication, for its fonts.
class Metafile {
public:
    enum class Format { Wmf, Emf };

    static constexpr int kMaxRecords = 1'000'000;
    static constexpr int kPaintBudget = 1024;

    // Nothing if the bytes are not a metafile or its header is broken, if its frame is empty,
    // or if it is longer than kMaxFileBytes.
    static std::optional<Metafile> parse(QByteArray bytes);

    Format format() const { return format_; }

    // The picture's size, as its header says (see LoadPicture for the rules).
    QSizeF sizeInInches() const { return inches_; }

    // sizeInInches at `dotsPerInch`, rounded, at least 1 and at most kMaxSide on either side.
    // An empty size for a resolution that is not in 1..9600.
    QSize pixelSize(double dotsPerInch = 96) const;

    // Draws the picture stretched over `target`, in the painter's current coordinates; nothing
    // is drawn outside `target`. The painter's state is left as it was. False when the paint
    // budget ran out, and the play stopped short.
    bool play(QPainter& painter, const QRectF& target) const;

    // The picture stretched over a new transparent image of `size` (antialiased). A null image
    // for an empty size or one larger than kMaxSide on either side. `whole`, when given, says
    // whether the play ran to the end of the picture rather than out of its budget.
    QImage render(QSize size, bool* whole = nullptr) const;

private:
    Metafile() = default;

    QByteArray bytes_;
    Format format_ = Format::Wmf;
    qsizetype firstRecord_ = 0; // offset of the first record after the header
    QRectF frame_;              // the picture's rectangle, in reference device units
    QSizeF unitsPerInch_;       // reference device units per inch
    QSizeF inches_;
    int objectSlots_ = 0; // from the header: WMF objects, EMF handles
};

} // namespace picture
