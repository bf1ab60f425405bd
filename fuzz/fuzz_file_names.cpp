// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the programs and their files write them ("wav\A.WAV"), looked up in any case.
// Only the name comes from outside; the folder tree is fixed and never written to.

#include "fuzz_support.h"
#include "platform/files.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Folders that differ only in case, a link that loops back to its folder, a name in UTF-8 and
// one that is not.
const fs::path& Tree() {
    static const fs::path root = [] {
        const fs::path r = fuzz::WorkFolder() / "programma";
        for (const char* dir : {"wav", "Wav", "WAV", "dir/x", "dir/X/y"})
            fs::create_directories(r / dir);
        for (const char* file :
             {"wav/A.WAV", "wav/b.wav", "Wav/a.wav", "Wav/C.wav", "dir/x/file.txt",
              "dir/X/y/FILE.TXT", "vOCIMBOX.INI", "citt\xc3\xa0.txt", "\xe0-cp1252.txt"})
            fuzz::WriteFile(r / file, nullptr, 0);
        fs::create_symlink(".", r / "dir/x/X");
        fs::create_symlink("wav", r / "voce");
        return r;
    }();
    return root;
}

// Lexically inside the tree: no component climbs out of it.
bool Inside(const fs::path& path) {
    const fs::path relative = path.lexically_relative(Tree());
    if (relative.empty())
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view name = fuzz::AsText(data, size);
    const bool hasNul = name.find('\0') != std::string_view::npos;

    const auto found = platform::FindFileNoCase(Tree(), name);
    if (found) {
        std::error_code ec;
        if (hasNul || !Inside(*found) || !fs::is_regular_file(*found, ec))
            std::abort();
    }

    const fs::path writing = platform::PathForWriting(Tree(), name);
    if (hasNul && !writing.empty())
        std::abort();
    if (!writing.empty() && !Inside(writing))
        std::abort();
    // Reader and writer agree on the file.
    if (found && writing != *found)
        std::abort();

    static const platform::FolderListing listing(Tree() / "wav");
    if (const auto file = listing.find(name)) {
        std::error_code ec;
        if (hasNul || file->parent_path() != Tree() / "wav" || !fs::is_regular_file(*file, ec))
            std::abort();
    }
    return 0;
}
