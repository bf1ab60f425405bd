// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the default letter table to the file named, so that the start-up benchmark measures a
// normal start of the alphabet game and not the first one, which asks about the missing table.
// Run: build/bench/default_letter_table build/programma/datiquirlano.txt
#include "quirlano/letters/letter_table.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string bytes = quirlano::DefaultLetterTableBytes();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "Non riesco a scrivere %s\n", argv[1]);
        return 1;
    }
    return 0;
}
