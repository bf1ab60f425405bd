// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace platform {

struct SmallTextFile {
    enum Status {
        Ok,
        TooLong,    // more than the limit: nothing was decoded
        Unreadable, // missing, a folder, unreadable, or binary (it has NUL bytes)
    } status = Unreadable;
    QString text;
};

// Text as the users' editors save it: UTF-8 when the bytes are valid UTF-8 (a byte-order mark
// dropped), Windows-1252 otherwise, which every byte sequence is. Accented Windows-1252 text is
// practically never valid UTF-8.
QString DecodeText(std::string_view bytes);

// Reads a text file of at most `limit` bytes. Text that is valid UTF-8 is read as UTF-8 (a
// byte-order mark dropped); anything else as Windows-1252, which every byte sequence is.
SmallTextFile ReadSmallTextFile(const std::filesystem::path& file, std::size_t limit);

} // namespace platform
