// SPDX-License-Identifier: GPL-3.0-or-later
// The word game's dictionary: its directory of sections and the words read through it.

#include "fuzz_support.h"
#include "quirlano/dictionary/dictionary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto file = fuzz::WorkFolder() / "ALESSICO.DAT";
    fuzz::WriteFile(file, data, size);

    quirlano::SectionTable table;
    quirlano::LoadSectionTableFromFile(file, table);
    for (int length = quirlano::kFirstLength; length <= quirlano::kLastLength; ++length) {
        const quirlano::Section section = table[length];
        // The first, the last and the words just outside, as the game and the manager ask.
        for (const int64_t k :
             {int64_t(0), int64_t(1), int64_t(section.count) / 2, int64_t(section.count),
              int64_t(section.count) + 1, int64_t(quirlano::kMaxDrawnWord)}) {
            if (k < INT32_MIN || k > INT32_MAX)
                continue;
            if (const auto word = quirlano::ReadWordFromFile(file, table, length, int(k))) {
                if (word->size() != length)
                    std::abort();
            }
        }
        for (const QString& word : quirlano::ReadSectionFromFile(file, table, length)) {
            if (word.size() != length)
                std::abort();
        }
    }
    quirlano::CheckDictionaryFile(file);

    // A rewrite that keeps the words either is refused, the file untouched, or keeps every word
    // the file held.
    const quirlano::DictionaryContents before = quirlano::ReadDictionaryFile(file);
    quirlano::WriteProgress quiet;
    const auto result = quirlano::UpdateDictionaryFile(
        file, [](quirlano::WordLists&, bool) { return true; }, quiet, table);
    const quirlano::DictionaryContents after = quirlano::ReadDictionaryFile(file);
    if (result.result == quirlano::WriteResult::Written) {
        for (int length = quirlano::kFirstListLength; length <= quirlano::kLastListLength;
             ++length) {
            if (quirlano::ListOf(after.lists, length) != quirlano::ListOf(before.lists, length))
                std::abort();
        }
    } else if (after.table.source() != before.table.source() || after.state != before.state) {
        std::abort();
    }
    return 0;
}
