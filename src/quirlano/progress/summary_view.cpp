// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/progress/summary_view.h"

#include <algorithm>

namespace quirlano::progress {

namespace {

// Wraps one code point in a string; a letter outside the 16-bit range still comes out as one
// character, as a surrogate pair.
QString Letter(char32_t letter) {
    return QString::fromUcs4(&letter, 1);
}

// Every shown letter is either known or to practise, so these two being empty means no letter was
// shown inside the window.
bool AnyLetterShown(const Summary& summary) {
    return !summary.known.isEmpty() || !summary.toPractise.isEmpty();
}

} // namespace

// There are three outcomes. With no records at all, one sentence. With records but no letter shown
// in the window, one sentence about the word game or about nothing played. Otherwise, exactly two
// sentences: the known letters, then the ones to practise.
QStringList SummarySentences(const Summary& summary, const QString& child, bool anyRecord) {
    if (!anyRecord)
        return {QStringLiteral("Non c'è ancora niente da mostrare: quando %1 avrà giocato, qui "
                               "si vedrà come va con le lettere.")
                    .arg(child)};
    if (!AnyLetterShown(summary)) {
        // Words finished or letters wrong in words are the only traces the word game leaves in the
        // summary, so either one means it was played in the window.
        if (summary.wordsFinished > 0 || !summary.wrongInWords.empty())
            return {
                QStringLiteral("In questo periodo %1 ha giocato solo con le parole.").arg(child)};
        return {QStringLiteral("In questo periodo %1 non ha giocato: scegli un periodo più lungo.")
                    .arg(child)};
    }
    QStringList sentences;
    if (summary.known.isEmpty())
        sentences << QStringLiteral("%1 non conosce ancora bene nessuna lettera.").arg(child);
    else
        sentences << QStringLiteral("%1 conosce: %2.").arg(child, LetterList(summary.known));
    if (summary.toPractise.isEmpty())
        sentences << QStringLiteral("Nessuna lettera da esercitare.");
    else
        sentences << QStringLiteral("Da esercitare: %1.").arg(LetterList(summary.toPractise));
    return sentences;
}

// Known is checked before shown, so a known letter is never Practising. A letter shown 3 times but
// not known becomes Practising, and a letter never shown becomes NotSeen with percent 0.
std::array<LetterBar, 26> LetterBars(const Summary& summary) {
    std::array<LetterBar, 26> bars;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const LetterSummary& s = summary.letters[i];
        bars[i] = {s.letter, s.firstRightPercent,
                   s.known       ? BarState::Known
                   : s.shown > 0 ? BarState::Practising
                                 : BarState::NotSeen};
    }
    return bars;
}

// Each UTF-16 unit becomes its own item: "ABD" gives "A, B, D", and an empty string gives an empty
// string.
QString LetterList(const QString& letters) {
    QStringList each;
    for (const QChar c : letters)
        each << QString(c);
    return each.join(QStringLiteral(", "));
}

QString MedianText(std::optional<int> ms) {
    if (!ms)
        return {};
    // This rounds half up to tenths of a second, with negatives counted as 0. For example, 1749 ms
    // gives 1799/100 = 17, so "1,7 s"; 1750 gives 18, so "1,8 s". The long long keeps the +50 from
    // overflowing at the largest int.
    const long long tenths = (std::max(0LL, (long long)*ms) + 50) / 100;
    // Whole seconds and the tenth are joined with a comma by hand, so the locale never changes the
    // separator.
    return QStringLiteral("%1,%2 s").arg(QString::number(tenths / 10),
                                         QString::number(tenths % 10));
}

// The confusions are already sorted most frequent first, so the first `most` are the top ones.
// Each pair is the typed key and its count, and the result is empty when there are none.
QString ConfusionsText(const LetterSummary& letter, std::size_t most) {
    QStringList texts;
    for (std::size_t i = 0; i < letter.confusions.size() && i < most; ++i)
        texts << ConfusionText(letter.confusions[i].first, letter.letter,
                               letter.confusions[i].second);
    return texts.join(QStringLiteral("; "));
}

// Always two lines: the finished count, then up to `most` wrong letters, for example "e (4 volte),
// a (1 volta)".
QStringList WordLines(const Summary& summary, std::size_t most) {
    QStringList lines;
    if (summary.wordsFinished > 0)
        lines << QStringLiteral("Parole finite: %1.").arg(QString::number(summary.wordsFinished));
    else
        lines << QStringLiteral("Nessuna parola finita.");
    QStringList wrong;
    for (std::size_t i = 0; i < summary.wrongInWords.size() && i < most; ++i)
        wrong << QStringLiteral("%1 (%2)").arg(Letter(summary.wrongInWords[i].first),
                                               TimesText(summary.wrongInWords[i].second));
    if (wrong.isEmpty())
        lines << QStringLiteral("Nessuna lettera sbagliata nelle parole.");
    else
        lines << QStringLiteral("Lettere sbagliate più spesso nelle parole: %1.")
                     .arg(wrong.join(QStringLiteral(", ")));
    return lines;
}

// Every part of the view is derived from the one summary, so the sentences, bars, table and word
// lines always agree on the period.
SummaryView ViewOf(const std::vector<Record>& records, Window window, LocalSeconds now,
                   const QString& child) {
    SummaryView view;
    view.summary = Summarise(records, window, now);
    // "Any record" looks at all records, not only the window, so an empty period is told apart
    // from a child who never played.
    view.sentences = SummarySentences(view.summary, child, !records.empty());
    view.bars = LetterBars(view.summary);
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const LetterSummary& s = view.summary.letters[i];
        LetterRow& row = view.rows[i];
        row.letter = Letter(s.letter);
        row.shown = QString::number(s.shown);
        // A never-shown letter keeps an empty percentage cell rather than "0%", and its median is
        // empty as well.
        if (s.shown > 0)
            row.firstRight = QString::number(s.firstRightPercent) + QLatin1Char('%');
        row.median = MedianText(s.medianMs);
        row.confusions = ConfusionsText(s);
    }
    view.words = WordLines(view.summary);
    return view;
}

} // namespace quirlano::progress
