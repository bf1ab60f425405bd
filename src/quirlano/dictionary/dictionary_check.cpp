// SPDX-License-Identifier: GPL-3.0-or-later
// What 'alessico check' and a rewrite find wrong with a dictionary file's directory.
#include "dictionary.h"

#include "quirlano/dictionary/word_file.h"

namespace fs = std::filesystem;

namespace quirlano {

using namespace detail;

namespace {

// Empty stands for a section with no words, written as zero fill or blanks.
enum class FieldKind { Empty, Number, Garbage };

// Returns Empty when the field holds only NUL and blank bytes. Otherwise leading blanks are
// skipped and the rest must be all digits. "     440" is a Number, while "  440  " and "4 4" are
// Garbage.
FieldKind KindOf(std::string_view field) {
    if (field.find_first_not_of(std::string_view("\0 ", 2)) == std::string_view::npos)
        return FieldKind::Empty;
    // This cannot be npos here, because an all-blank field has already returned Empty.
    const std::size_t digits = field.find_first_not_of(' ');
    if (field.substr(digits).find_first_not_of("0123456789") == std::string_view::npos)
        return FieldKind::Number;
    return FieldKind::Garbage;
}

std::string Num(int64_t n) {
    return std::to_string(n);
}

} // namespace

// Walks the lengths in order, with `expected` holding where the next section must start: 440
// first, then each checked section's end. Every problem found is collected rather than stopping at
// the first.
std::vector<std::string> detail::CheckDirectory(const WordFile& words) {
    std::vector<std::string> problems;
    if (!words.ok())
        return {"il file non si può leggere o non è un file normale"};
    const auto read = words.directory();
    if (!read)
        return {"il file non si può leggere"};
    const std::string& directory = *read;
    // Checking goes on for a short file, since its directory is still read and the fields can
    // still be judged.
    if (words.size() < int64_t(kDirectoryEnd))
        problems.push_back("il file è lungo " + Num(words.size()) +
                           " byte: troppo corto per contenere l'indice delle sezioni (" +
                           Num(int64_t(kDirectoryEnd)) + " byte)");

    int64_t expected = kFirstWordPosition;
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        const std::string where = std::to_string(length) + " lettere: ";
        const std::string_view startText =
            std::string_view(directory).substr(StartField(length), kFieldWidth);
        const std::string_view endText =
            std::string_view(directory).substr(EndField(length), kFieldWidth);
        const FieldKind startKind = KindOf(startText), endKind = KindOf(endText);
        if (startKind == FieldKind::Garbage)
            problems.push_back(where + "il campo di inizio non è un numero allineato a destra");
        if (endKind == FieldKind::Garbage)
            problems.push_back(where + "il campo di fine non è un numero allineato a destra");
        if (startKind == FieldKind::Garbage || endKind == FieldKind::Garbage)
            continue;
        // A section with no words does not move `expected`, so the next section must start where
        // the last non-empty one ended.
        if (startKind == FieldKind::Empty && endKind == FieldKind::Empty)
            continue;
        if (startKind == FieldKind::Empty || endKind == FieldKind::Empty) {
            problems.push_back(where + (startKind == FieldKind::Empty
                                            ? "l'indice ha la fine ma non l'inizio"
                                            : "l'indice ha l'inizio ma non la fine"));
            continue;
        }
        const int64_t start = FieldValue(startText), end = FieldValue(endText);
        if (start != expected)
            problems.push_back(
                where + "la sezione comincia alla posizione " + Num(start) + " invece che alla " +
                Num(expected) +
                (expected == kFirstWordPosition ? "" : ", dove finisce la sezione precedente"));
        if (end <= start)
            problems.push_back(where + "la fine (" + Num(end) + ") non viene dopo l'inizio (" +
                               Num(start) + ")");
        else if ((end - start) % length != 0)
            problems.push_back(where + "la sezione è lunga " + Num(end - start) +
                               " byte, che non sono un multiplo di " + Num(length));
        // `end` is the position just after the last byte, so the section fits when end − 1 ≤ size.
        // For a 469-byte file, end 470 passes and end 471 fails.
        if (end - 1 > words.size())
            problems.push_back(where + "la sezione finisce alla posizione " + Num(end) +
                               ", oltre la fine del file (" + Num(words.size()) + " byte)");
        // The next section is checked against this end even when this one had problems, so a
        // single bad entry is not reported again for every section after it.
        expected = end;
    }
    return problems;
}

std::vector<std::string> CheckDictionaryFile(const fs::path& file) {
    // Opens the file once for this check alone.
    return CheckDirectory(WordFile(file));
}

} // namespace quirlano
