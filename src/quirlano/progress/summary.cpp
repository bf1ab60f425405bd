// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/summary.h"

#include "platform/files.h"
#include "platform/utf8.h"

#include <QChar>

#include <algorithm>
#include <limits>
#include <map>

namespace quirlano::progress {

namespace {

// A letter is known when at least kRightToKnow of its last kShowingsJudged first tries were right.
constexpr int kShowingsJudged = 4;
constexpr int kRightToKnow = 3;

// Windows include today: Last7Days starts at the midnight six days before today's. Everything uses
// the lowest value, so every record passes.
LocalSeconds FirstDay(Window window, LocalSeconds now) {
    switch (window) {
    case Window::Last7Days:
        return DayStart(now) - 6 * kSecondsPerDay;
    case Window::Last30Days:
        return DayStart(now) - 29 * kSecondsPerDay;
    case Window::Everything:
        break;
    }
    return std::numeric_limits<LocalSeconds>::min();
}

int Slot(char32_t letter) {
    // Only A to Z get a slot; other letters still count in word totals but get no letter figures.
    return letter >= 'A' && letter <= 'Z' ? int(letter - 'A') : -1;
}

void MostFirst(Confusions& confusions) {
    std::sort(confusions.begin(), confusions.end(), [](const auto& a, const auto& b) {
        // Most frequent first, with ties broken by code point, so the order is the same on every
        // run.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
}

// What one letter gathers before its figures are worked out.
struct Tally {
    std::vector<std::pair<int, int>> times; // ms, weight
    std::vector<bool> firstTries;           // right or not, oldest first
};

// Sorted by ms, it returns the first ms at which the weight seen reaches half. For (1000,1),
// (2000,1), (3000,2), the total is 4 and seen is 2 at 2000, so 2000. No weight gives nothing.
std::optional<int> WeightedMedian(std::vector<std::pair<int, int>>& times) {
    long long total = 0;
    for (const auto& t : times)
        total += t.second;
    if (total == 0)
        return std::nullopt;
    std::sort(times.begin(), times.end());
    long long seen = 0;
    for (const auto& [ms, weight] : times) {
        seen += weight;
        if (2 * seen >= total)
            return ms;
    }
    return times.back().first;
}

void TallyLetterKey(const Record& r, LetterSummary& s, Tally& t) {
    // Only the first key of a showing counts as a showing and a timing; later keys of that showing
    // can only add confusions.
    if (r.firstTry) {
        AddCount(s.shown, 1);
        AddCount(s.firstRight, r.right ? 1 : 0);
        t.times.emplace_back(r.ms, 1);
        t.firstTries.push_back(r.right);
    }
    if (!r.right)
        AddConfusion(s.confusions, r.key, 1);
}

void TallyDay(const Record& r, LetterSummary& s, Tally& t) {
    AddCount(s.shown, r.shown);
    AddCount(s.firstRight, r.firstRight);
    // The Day's median counts as many times as its showings.
    if (r.shown > 0)
        t.times.emplace_back(r.ms, r.shown);
    // Only the last showings count, so a day adds at most that many.
    const int right = std::min(r.firstRight, kShowingsJudged);
    // A Day keeps no order, so its right first tries go before its wrong ones. For shown 7 and
    // firstRight 4, that adds 4 rights and then 3 wrongs, and the last four judged hold only one
    // right.
    const int wrong = std::min(r.shown - r.firstRight, kShowingsJudged);
    t.firstTries.insert(t.firstTries.end(), std::size_t(right), true);
    t.firstTries.insert(t.firstTries.end(), std::size_t(wrong), false);
    for (const auto& [key, times] : r.confusions)
        AddConfusion(s.confusions, key, times);
}

void TallyWords(const Record& r, Summary& summary, std::map<char32_t, int>& wrong) {
    if (r.kind == Record::Kind::WordCell) {
        if (!r.right)
            AddCount(wrong[r.letter], 1);
        else if (r.cell == platform::CodePointCount(r.word))
            AddCount(summary.wordsFinished, 1);
        return;
    }
    // Word totals from folded Days are added as counts rather than cell by cell.
    AddCount(summary.wordsFinished, r.wordsFinished);
    if (r.wordWrong > 0)
        AddCount(wrong[r.letter], r.wordWrong);
}

void Conclude(LetterSummary& s, Tally& t, Summary& summary) {
    const QChar letter(char16_t(s.letter));
    s.medianMs = WeightedMedian(t.times);
    // Rounded to the nearest percent: 2 of 3 gives (400 + 3) / 6 = 67.
    s.firstRightPercent = s.shown > 0 ? int((200LL * s.firstRight + s.shown) / (2LL * s.shown)) : 0;
    MostFirst(s.confusions);
    // Only the last kShowingsJudged first tries count, or all of them when there are fewer, so
    // fewer than kRightToKnow can never make a letter known.
    const auto last = t.firstTries.size() > kShowingsJudged ? t.firstTries.end() - kShowingsJudged
                                                            : t.firstTries.begin();
    s.known = std::count(last, t.firstTries.end(), true) >= kRightToKnow;
    if (s.known)
        summary.known += letter;
    else if (s.shown > 0)
        summary.toPractise += letter;
    else
        summary.notSeen += letter;
}

} // namespace

Summary Summarise(const std::vector<Record>& records, Window window, LocalSeconds now) {
    const LocalSeconds from = FirstDay(window, now);
    std::vector<const Record*> inWindow;
    inWindow.reserve(records.size());
    // A Day's when is its midnight, so a folded Day on the window's first date is still counted.
    for (const Record& r : records)
        if (r.when >= from)
            inWindow.push_back(&r);
    // Oldest first, so that the last showings are the last ones; a folded day before the keys
    // of that day.
    std::stable_sort(inWindow.begin(), inWindow.end(),
                     [](const Record* a, const Record* b) { return a->when < b->when; });
    Summary summary;
    std::array<Tally, 26> tallies;
    std::map<char32_t, int> wrongInWords;
    for (int i = 0; i < 26; ++i)
        summary.letters[std::size_t(i)].letter = char32_t('A' + i);
    for (const Record* r : inWindow) {
        // Word cells and Day lines both feed the word totals; a Day line with a letter also feeds
        // that letter's figures below.
        if (r->kind == Record::Kind::WordCell || r->kind == Record::Kind::Day)
            TallyWords(*r, summary, wrongInWords);
        const int slot = Slot(r->letter);
        // Word cells add nothing to the per-letter figures of the letter game.
        if (slot < 0 || r->kind == Record::Kind::WordCell)
            continue;
        auto& s = summary.letters[std::size_t(slot)];
        auto& t = tallies[std::size_t(slot)];
        if (r->kind == Record::Kind::LetterKey)
            TallyLetterKey(*r, s, t);
        else
            TallyDay(*r, s, t);
    }
    for (int i = 0; i < 26; ++i)
        Conclude(summary.letters[std::size_t(i)], tallies[std::size_t(i)], summary);
    for (const auto& [letter, times] : wrongInWords)
        summary.wrongInWords.emplace_back(letter, times);
    MostFirst(summary.wrongInWords);
    return summary;
}

QString ConfusionText(char32_t typed, char32_t shown, int times) {
    const auto small = [](char32_t c) {
        // Both letters are shown in lower case in the text.
        const char32_t lower = QChar::toLower(c);
        return QString::fromUcs4(&lower, 1);
    };
    return QStringLiteral("%1 al posto di %2: %3")
        .arg(small(typed), small(shown), TimesText(times));
}

QString TimesText(int times) {
    return QString::number(times) +
           (times == 1 ? QStringLiteral(" volta") : QStringLiteral(" volte"));
}

std::string LetterTableCsv(const Summary& summary) {
    std::string out = "lettera;mostrata;giusta_al_primo;percentuale;mediana_ms;confusioni\n";
    for (const LetterSummary& s : summary.letters) {
        platform::AppendUtf8(out, s.letter);
        out += ';' + std::to_string(s.shown) + ';' + std::to_string(s.firstRight) + ';' +
               std::to_string(s.firstRightPercent) + ';';
        if (s.medianMs)
            out += std::to_string(*s.medianMs);
        out += ';';
        bool first = true;
        for (const auto& [key, times] : s.confusions) {
            if (!first)
                out += ", ";
            first = false;
            out += ConfusionText(key, s.letter, times).toStdString();
        }
        out += '\n';
    }
    return out;
}

bool ExportLetterTable(const std::filesystem::path& file, const Summary& summary,
                       std::string* error) {
    return platform::ReplaceFileSafely(file, LetterTableCsv(summary), error);
}

} // namespace quirlano::progress
