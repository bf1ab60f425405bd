// SPDX-License-Identifier: GPL-3.0-or-later
// Text files the users' editors save: decoded as UTF-8 or Windows-1252.

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/text_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString decoded = platform::DecodeText(fuzz::AsText(data, size));
    // Every byte decodes to at least one character in one encoding or the other, but never to
    // more than one UTF-16 unit per byte.
    if (std::size_t(decoded.size()) > size)
        std::abort();

    const auto file = fuzz::WorkFolder() / "testo.txt";
    fuzz::WriteFile(file, data, size);
    for (const std::size_t limit : {std::size_t(0), size / 2, size, size + 1}) {
        const auto read = platform::ReadSmallTextFile(file, limit);
        if (size > limit && read.status != platform::SmallTextFile::TooLong)
            std::abort();
        if (read.status == platform::SmallTextFile::Ok && read.text != decoded)
            std::abort();
        bool truncated = false;
        const auto prefix = platform::ReadFilePrefix(file, limit, &truncated);
        if (!prefix || prefix->size() > limit || truncated != (size > limit))
            std::abort();
    }
    return 0;
}
