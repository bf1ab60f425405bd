// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seeds that the source tree does not hold as files, each made by the program's own
// writer: seed_writer FOLDER [WORD_LIST]; the word list, one word a line in UTF-8, becomes a
// dictionary as large as the shipped one.

#include "quirlano/dictionary/dictionary.h"
#include "quirlano/letters/letter_table.h"
#include "settings/settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Uso: %s CARTELLA [LISTA_PAROLE]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    bool ok = true;

    ok &= Write(root / "settings/default.ini", settings::FormatSettings({}));
    ok &= Write(root / "settings/varied.ini",
                settings::FormatSettings({.patchSpeaker = true, .speed = 290, .romagnaE = false}));
    // The alphabet game's own keys, which the talking program never writes.
    ok &= Write(root / "settings/quirlano.ini",
                "PatchSpeaker= -1 \r\nVelocitaSuono= 175.5 \r\nLettereInglesi= -1\r\n"
                "LettereESSE= 0\r\nEdiRomagna= 0\r\n");

    ok &= Write(root / "letter_table/default.txt", quirlano::DefaultLetterTableBytes());
    ok &= Write(root / "letter_table/quoted.txt",
                "A, \"A, a\" ,a,\"Ape\",a.wmf\r\nB,BI,bi,Barca,b.wmf\r\n");

    // Accented words too: they are stored in Windows-1252, one byte a letter.
    quirlano::WordLists lists;
    quirlano::ListOf(lists, 3) = {QStringLiteral("ape"), QString::fromUtf8("però")};
    quirlano::ListOf(lists, 4) = {QStringLiteral("casa"), QStringLiteral("cane")};
    quirlano::ListOf(lists, 5) = {QString::fromUtf8("città")};
    quirlano::ListOf(lists, 10) = {QStringLiteral("automobile")};
    ok &= Write(root / "dictionary/small.dat", quirlano::FormatDictionary(lists));
    ok &= Write(root / "dictionary/empty.dat", quirlano::FormatDictionary({}));
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        quirlano::WordLists shipped;
        for (std::string line; std::getline(in, line);) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (word.size() >= quirlano::kFirstListLength &&
                word.size() <= quirlano::kLastListLength)
                quirlano::ListOf(shipped, int(word.size())).append(word);
        }
        ok &=
            in.eof() && Write(root / "dictionary/shipped.dat", quirlano::FormatDictionary(shipped));
    }

    return ok ? 0 : 1;
}
