// SPDX-License-Identifier: GPL-3.0-or-later
// A child's record file, which a spreadsheet or another program may have saved: read, written
// again, folded, summarised; and the same bytes as a child's file name and chosen child.

#include "fuzz_support.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress/record_file.h"
#include "quirlano/progress/summary.h"

#include <cstdlib>

using namespace quirlano::progress;

namespace {

// Folding must keep every total.
void CheckSameTotals(const Summary& a, const Summary& b) {
    for (std::size_t i = 0; i < a.letters.size(); ++i)
        if (a.letters[i].shown != b.letters[i].shown ||
            a.letters[i].firstRight != b.letters[i].firstRight ||
            a.letters[i].confusions != b.letters[i].confusions)
            std::abort();
    if (a.wordsFinished != b.wordsFinished || a.wrongInWords != b.wrongInWords)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::SlowInputAlarm alarm;
    const std::string_view text = fuzz::AsText(data, size);
    const auto file = fuzz::WorkFolder() / "progressi.csv";
    fuzz::WriteFile(file, data, size);
    const std::vector<Record> records = ReadRecords(file);
    // A record written again reads back as the same line.
    for (const Record& r : records) {
        const std::string line = RecordLine(r);
        const auto again = ParseRecordLine(std::string_view(line).substr(0, line.size() - 1));
        if (!again || RecordLine(*again) != line)
            std::abort();
    }
    const LocalSeconds now = CivilSeconds(2026, 12, 13, 12);
    const Summary all = Summarise(records, Window::Everything, now);
    if (all.known.size() + all.toPractise.size() + all.notSeen.size() != 26)
        std::abort();
    Summarise(records, Window::Last7Days, now);
    LetterTableCsv(all);

    const std::string folded = FoldedText(text, 0);
    fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(folded.data()), folded.size());
    CheckSameTotals(all, Summarise(ReadRecords(file), Window::Everything, now));

    const std::string name(text.substr(0, 256));
    if (const auto child = ChildNameOfFile(name); child && ChildFileName(*child) != name)
        std::abort();
    const auto valid = ValidChildName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (valid && ChildNameOfFile(ChildFileName(*valid)) != valid)
        std::abort();
    return 0;
}
