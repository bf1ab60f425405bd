// SPDX-License-Identifier: GPL-3.0-or-later
#include "letter_chart.h"

#include <QPainter>

#include <algorithm>

namespace quirlano {

namespace {

constexpr int kLetters = 26;

} // namespace

// The bars are labelled A to Z from the start, with percent 0 and NotSeen, so the chart draws a
// full row of letters before the first setBars.
LetterChart::LetterChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GraficoLettere"));
    setAccessibleName(QStringLiteral("Grafico delle lettere"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (int i = 0; i < kLetters; ++i)
        bars_[std::size_t(i)].letter = char32_t('A' + i);
}

// The bars are stored and a repaint is scheduled; nothing is drawn here.
void LetterChart::setBars(const std::array<progress::LetterBar, 26>& bars) {
    bars_ = bars;
    update();
}

// NotSeen, and any value not listed, falls through to grey.
QColor LetterChart::colour(progress::BarState state) {
    switch (state) {
    case progress::BarState::Known:
        return QColor(46, 160, 67);
    case progress::BarState::Practising:
        return QColor(240, 140, 0);
    case progress::BarState::NotSeen:
        break;
    }
    return QColor(170, 170, 170);
}

// Half a font line of margin is left on the left, top and right; the bottom leaves 2.5 lines, half
// a margin plus two for the letter labels. The width and height never drop below 1.
QRectF LetterChart::plot() const {
    const double line = fontMetrics().height();
    return QRectF(line / 2, line / 2, std::max(1.0, width() - line),
                  std::max(1.0, height() - 2.5 * line));
}

// Each letter gets 1/26 of the plot. Its bar is 70% of that slot, inset 15% on each side. Its
// height is the clamped percent of the plot's height, but never less than the stub: with a
// 100-pixel plot and 40%, the bar is 40 pixels tall.
QRectF LetterChart::barRect(int i) const {
    const QRectF area = plot();
    const double slot = area.width() / kLetters;
    const auto& bar = bars_[std::size_t(std::clamp(i, 0, kLetters - 1))];
    // A letter shown but never right, or not seen yet, keeps a stub so that it can be seen.
    const double stub = std::max(2.0, fontMetrics().height() / 6.0);
    const double tall = std::max(stub, area.height() * std::clamp(bar.percent, 0, 100) / 100.0);
    return QRectF(area.left() + slot * (i + 0.15), area.bottom() - tall, slot * 0.7, tall);
}

// With a 16-pixel line, this asks for 26·16·3/2 = 624 by 144 pixels.
QSize LetterChart::sizeHint() const {
    const int line = fontMetrics().height();
    return QSize(kLetters * line * 3 / 2, line * 9);
}

// The minimum is one 'W' width per letter, so the labels fit, and six lines high.
QSize LetterChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return QSize(kLetters * fontMetrics().horizontalAdvance(QLatin1Char('W')), line * 6);
}

void LetterChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plot();
    // Light lines at half and all right, so the heights can be read.
    p.setPen(QPen(palette().color(QPalette::Mid), 0, Qt::DotLine));
    for (const double share : {0.5, 1.0}) {
        const double y = area.bottom() - area.height() * share;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    const double slot = area.width() / kLetters;
    for (int i = 0; i < kLetters; ++i) {
        const auto& bar = bars_[std::size_t(i)];
        p.fillRect(barRect(i), colour(bar.state));
        // Each label spans one slot, from the plot's bottom to the widget's bottom.
        const QRectF label(area.left() + slot * i, area.bottom(), slot, height() - area.bottom());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::fromUcs4(&bar.letter, 1));
    }
    p.setPen(palette().color(QPalette::WindowText));
    // The baseline is drawn last, over the bottoms of the bars.
    p.drawLine(area.bottomLeft(), area.bottomRight());
}

} // namespace quirlano
