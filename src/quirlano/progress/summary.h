// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a child's records say, for the adults: per letter, the known letters and those to
// practise, the word game. Pure functions over records.

#include "quirlano/progress/records.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quirlano::progress {

// Today and the 6 days before it, today and the 29 before it, or every record.
enum class Window { Last7Days, Last30Days, Everything };

// A folded day counts as many first keys of its median time as the letter was shown that day,
// and, its order being lost, as its right first tries followed by the wrong ones.
struct LetterSummary {
    char32_t letter = 0;
    int shown = 0;               // showings: first keys
    int firstRight = 0;          // of which right
    int firstRightPercent = 0;   // rounded; 0 when never shown
    std::optional<int> medianMs; // of the first keys
    Confusions confusions;       // keys typed in its place, most often first (ties by key)
    bool known = false;          // right at the first try in at least 3 of its last 4 showings
};

struct Summary {
    std::array<LetterSummary, 26> letters; // A to Z
    QString known;                         // the known letters, in alphabet order
    QString toPractise;                    // shown but not known
    QString notSeen;                       // never shown
    int wordsFinished = 0;
    Confusions wrongInWords; // the cells' letters most often wrong, with how often
};

// Every figure, the known letters included, counts only the records inside the window.
Summary Summarise(const std::vector<Record>& records, Window window, LocalSeconds now);

// "4 volte", "1 volta".
QString TimesText(int times);
// "b al posto di d: 4 volte" ("1 volta" for one).
QString ConfusionText(char32_t typed, char32_t shown, int times);

// The per-letter table as the record file's kind of text: a header, then a line per letter.
std::string LetterTableCsv(const Summary& summary);
// Writes it crash-safely to `file`.
bool ExportLetterTable(const std::filesystem::path& file, const Summary& summary,
                       std::string* error = nullptr);

} // namespace quirlano::progress
