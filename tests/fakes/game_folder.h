// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The alphabet game's program folder, for the tests of the game's windows and voice; they link
// the game's libraries themselves.

#include "fakes/fake_machine.h"
#include "quirlano/letters/letter_table.h"

#include <filesystem>

namespace fakes {

// What the game finds in its folder besides the recordings and the default letter table.
struct GameFiles {
    std::filesystem::path pictures;   // the pictures of this folder come in, when not empty
    std::filesystem::path dictionary; // the dictionary of this folder comes in, when not empty
};

// `fake`'s program folder made the game's: the build's recordings from `programDir`, the default
// letter table, and `files`.
inline void FillGameFolder(FakeMachine& fake, const std::filesystem::path& programDir,
                           const GameFiles& files = {}) {
    fake.CopyRecordings(programDir);
    if (!files.pictures.empty())
        fake.CopyFiles(files.pictures, {".wmf", ".jpg"});
    if (!files.dictionary.empty())
        std::filesystem::copy_file(files.dictionary / "ALESSICO.DAT", fake.folder / "ALESSICO.DAT");
    fake.Store(std::string(quirlano::kLetterTableFile), quirlano::DefaultLetterTableBytes());
}

} // namespace fakes
