// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the adults' summary window shows, worked out here so the window only lays it out: the
// sentences at the top, the bars of the chart, the table's texts and the word game's lines.
// Every number is written by hand, never through the locale.

#include "quirlano/progress/summary.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace quirlano::progress {

enum class BarState { Known, Practising, NotSeen };

struct LetterBar {
    char32_t letter = 0;
    int percent = 0; // right at the first try; 0 when never shown
    BarState state = BarState::NotSeen;
    bool operator==(const LetterBar&) const = default;
};

// The table's texts of one letter; a letter never shown has only its letter and "0".
struct LetterRow {
    QString letter, shown, firstRight, median, confusions;
};

struct SummaryView {
    Summary summary; // what the export writes
    QStringList sentences;
    std::array<LetterBar, 26> bars;
    std::array<LetterRow, 26> rows;
    QStringList words;
};

// The few sentences for the parents. `anyRecord`: the child has records at all, perhaps
// outside the window.
QStringList SummarySentences(const Summary& summary, const QString& child, bool anyRecord);

std::array<LetterBar, 26> LetterBars(const Summary& summary);

// "A, B, C".
QString LetterList(const QString& letters);
// Tenths of a second with a decimal comma, "1,8 s"; empty for none.
QString MedianText(std::optional<int> ms);
// The `most` most frequent keys typed in the letter's place, "b al posto di d: 4 volte; ...".
QString ConfusionsText(const LetterSummary& letter, std::size_t most = 3);
// The words finished, and the letters most often wrong inside words.
QStringList WordLines(const Summary& summary, std::size_t most = 5);

SummaryView ViewOf(const std::vector<Record>& records, Window window, LocalSeconds now,
                   const QString& child);

} // namespace quirlano::progress
