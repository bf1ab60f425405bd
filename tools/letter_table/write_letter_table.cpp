// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's default letter table, byte for byte as the game writes it at a first start,
// so the installed program folder can carry one: each user then starts with a copy of it.
//   write_letter_table FILE
#include "platform/files.h"
#include "quirlano/letters/letter_table.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Uso: write_letter_table FILE\n", stderr);
        return 2;
    }
    std::string error;
    if (!platform::ReplaceFileSafely(argv[1], quirlano::DefaultLetterTableBytes(), &error)) {
        std::fprintf(stderr, "write_letter_table: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
