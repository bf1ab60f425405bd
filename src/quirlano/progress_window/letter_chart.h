// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/progress/summary_view.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <array>

namespace quirlano {

// The 26 letters as bars: as tall as the share right at the first try, coloured by what the
// child knows. Sized by the font, so it reads the same on any screen.
class LetterChart final : public QWidget {
    Q_OBJECT

public:
    explicit LetterChart(QWidget* parent = nullptr);

    void setBars(const std::array<progress::LetterBar, 26>& bars);
    const std::array<progress::LetterBar, 26>& bars() const { return bars_; }
    // Where bar `i` (0 for A) is drawn, and in which colour.
    QRectF barRect(int i) const;
    static QColor colour(progress::BarState state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The area of the bars, 100% at its top, and the row of letters below it.
    QRectF plot() const;

    std::array<progress::LetterBar, 26> bars_;
};

} // namespace quirlano
