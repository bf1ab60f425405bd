#pragma once

#include <QString>

#include <cstddef>
#include <filesystem>

namespace platform {

struct SmallTextFile {
    enum Status {
        Ok,
        TooLong,    // more than the limit: nothing was decoded
        Unreadable, // missing, a folder, unreadable, or binary (it has NUL bytes)
    } status = Unreadable;
    QString text;
};

// Reads a text file of at most `limit` bytes. Text that is valid UTF-8 is read as UTF-8 (a
// byte-order mark dropped); anything else as Windows-1252, which every byte sequence is.
SmallTextFile ReadSmallTextFile(const std::filesystem::path& file, std::size_t limit);

} // namespace platform
