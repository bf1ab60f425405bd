// SPDX-License-Identifier: GPL-3.0-or-later
// The letter table, the file an adult edits by hand.

#include "fuzz_support.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"
#include "quirlano/letters/letter_table.h"

#include <cstdlib>

namespace {

// The file is always there, so no message is ever due; one would be a fault.
class NoDialogs : public platform::Dialogs {
public:
    // Each override aborts, so any dialog the loader asks for is kept by the fuzzer as a crash.
    void message(const QString&) override { std::abort(); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        std::abort();
    }
    bool confirm(const QString&) override { std::abort(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = platform::DecodeText(fuzz::AsText(data, size));
    const auto fields = quirlano::LetterTableFields(text);
    // Whatever the input, the field count stays within kLetterTableFields and each field within
    // kLetterTableFieldChars.
    if (fields.size() > std::size_t(quirlano::kLetterTableFields))
        std::abort();
    for (const QString& field : fields)
        if (field.size() > quirlano::kLetterTableFieldChars)
            std::abort();
    // Called with 3 only to reach that path; its result is not checked.
    quirlano::LetterTableFields(text, 3);
    const quirlano::LetterTable table = quirlano::ParseLetterTable(text);
    // Every letter A to Z, with both flag values, is looked up, so only a crash or sanitizer
    // report can fail here.
    for (char c = 'A'; c <= 'Z'; ++c) {
        quirlano::LetterName(table, QChar(c), true);
        quirlano::LetterName(table, QChar(c), false);
    }

    const auto folder = fuzz::WorkFolder();
    // The same bytes go into a file named in upper case, and loading it must end neither Rewritten
    // nor Fatal.
    fuzz::WriteFile(folder / "DATIQUIRLANO.TXT", data, size);
    NoDialogs dialogs;
    quirlano::LetterTable loaded;
    const auto result = quirlano::LoadLetterTable(folder, loaded, dialogs);
    if (result == quirlano::LetterTableLoad::Rewritten ||
        result == quirlano::LetterTableLoad::Fatal)
        std::abort();
    return 0;
}
