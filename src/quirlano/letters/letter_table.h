// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Dialogs;
}

namespace quirlano {

// The file an adult edits to change how letters are named and illustrated, in the program folder.
inline constexpr std::string_view kLetterTableFile = "datiquirlano.txt";
inline constexpr int kLetters = 26;
// 26 rows of five fields: the letter, Nomelung, nomecor, Figura, file.
inline constexpr int kLetterTableFields = 5 * kLetters;
// Far more than any name or file name needs; every field is spoken or shown, so a longer one
// is cut here rather than cost the voice minutes of audio.
inline constexpr int kLetterTableFieldChars = 200;

// The row of letter number `letter`, 1 (A) to 26 (Z), in each array of a LetterTable.
constexpr std::size_t LetterRow(int letter) {
    return std::size_t(letter - 1);
}

// How each letter is named aloud and illustrated: one array per field of the file, A first.
struct LetterTable {
    std::array<QString, kLetters> Nomelung; // the name as adults say it ("ESSE")
    std::array<QString, kLetters> nomecor;  // the short name of the first school year ("sè")
    std::array<QString, kLetters> Figura;   // the object that begins with the letter
    std::array<QString, kLetters> file;     // its picture, relative to the program folder

    bool operator==(const LetterTable&) const = default;
};

// The table the program writes when the file is missing.
const LetterTable& DefaultLetterTable();

// The default file, byte for byte: 26 rows of 43 characters, an 11-line trailer, Windows-1252,
// CR LF.
std::string DefaultLetterTableBytes();

// The fields of a letter table file, in order: a field ends at a comma or a line end, blanks
// around it dropped; a field that starts with a double quote runs to the next one, commas
// included. Each field keeps its first kLetterTableFieldChars characters (never half a
// surrogate pair). Only the first `limit` fields are taken.
std::vector<QString> LetterTableFields(QStringView text, int limit = kLetterTableFields);

// The table from a file's text: fields five at a time for A to Z, the first of each group (the
// letter column) ignored; the position of a row decides its letter. Fields the file lacks keep
// their default values, so a short file never leaves the table half-filled.
LetterTable ParseLetterTable(QStringView text);

enum class LetterTableLoad {
    Read,       // the table holds the file's values
    Rewritten,  // the file was missing: message shown, default file written, defaults in use
    Unreadable, // the file is there but cannot be read: the table keeps the last load's values,
                // or the defaults when there was none
    Fatal,      // the missing file could not be written: message shown, the program must end
};

// Loads the letter table of `folder` (its name in any case) into `table`.
LetterTableLoad LoadLetterTable(const std::filesystem::path& folder, LetterTable& table,
                                platform::Dialogs& dialogs);

// Writes the default file. False when it cannot: the message has been shown and the program
// must end.
bool WriteDefaultLetterTable(const std::filesystem::path& folder, platform::Dialogs& dialogs);

// The spoken name of a capital letter "A" to "Z": its Nomelung when adults' names are chosen,
// its nomecor otherwise.
QString LetterName(const LetterTable& table, QChar letter, bool adultNames);

} // namespace quirlano
