// SPDX-License-Identifier: GPL-3.0-or-later
#include "letter_table.h"

#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace quirlano {

namespace {

// A letter table is a couple of kilobytes; only its first 130 fields matter. The rest of a
// larger file is never read, so one endless line costs at most this much.
constexpr std::size_t kMaxBytes = 1u << 20;

// One row of the default table in file order: the letter column, then the four fields that
// LetterTable holds.
struct Row {
    const char* letter;
    const char* nomelung;
    const char* nomecor;
    const char* figura;
    const char* file;
};

// UTF-8 here; written to disk in Windows-1252.
constexpr Row kDefaultRows[kLetters] = {
    {"A", "a", "a", "Albero", "a.wmf"},
    {"B", "BI", "bè", "Barca", "b.wmf"},
    {"C", "CI", "chè", "Casa", "c.wmf"},
    {"D", "DI", "dè", "Dado", "d.wmf"},
    {"E", "e", "e", "Elefante", "e.wmf"},
    {"F", "EFFE", "fè", "Farfalla", "f.wmf"},
    {"G", "GI", "ghè", "Gatto", "g.wmf"},
    {"H", "acca", "acca", "letteramuta", "h.wmf"},
    {"I", "I", "I", "Imbuto", "i.wmf"},
    {"j", "jei", "jei", "Jolly", "j.wmf"},
    {"k", "kappa", "kappa", "Kiwi", "k.wmf"},
    {"L", "ELLE", "lè", "Leone", "l.wmf"},
    {"M", "EMME", "mè", "Mucca", "m.wmf"},
    {"N", "ENNE", "nè", "Nave", "n.wmf"},
    {"O", "o", "o", "Orologio", "o.wmf"},
    {"P", "PI", "pè", "Pesce", "p.wmf"},
    {"Q", "qu", "qu", "Quadrifoglio", "q.wmf"},
    {"R", "ERRE", "rè", "Regalo", "r.wmf"},
    {"S", "ESSE", "sè", "Semaforo", "s.wmf"},
    {"T", "TI", "tè", "Treno", "t.wmf"},
    {"U", "u", "u", "Uva", "u.wmf"},
    {"V", "VU", "vè", "Volpe", "v.wmf"},
    {"w", "vudoppio", "vudoppio", "Windsurf", "w.wmf"},
    {"x", "ics", "ics", "Xilofono", "x.wmf"},
    {"y", "ipsilon", "ipsilon", "Yogurth", "y.wmf"},
    {"Z", "ZETA", "zè", "Zebra", "z.wmf"},
};

// Lines written after the 26 rows, each ended with CR LF; with five fields to a row, the 130-field
// limit stops reading before them.
const char* const kTrailer[] = {
    "--------------------------------------------",
    "L , Nomelung, nomecor, Figura, file",
    "--------------------------------------------",
    "L minuscolo x quirlano inglese jkxyw",
    "",
    "Istruzioni per la evenutuale modifica:",
    "La prima colonna non si puo' evidentemente modificare (minuscolo lingua inglese)",
    "La seconda riporta il nome second lo stile da 'adulti'",
    "La terza riporta il nome corto secondo lo stile da bambini di prima",
    "La quarta riporta il nome dell'oggetto di riferimento con lettera iniziale",
    "La quinta riporta il nome del file vettoriale da caricare .wmf o .emf",
};

// Pads to `width` characters, not bytes, and never cuts a longer text. For example, "BI" at 8
// gains six blanks, so each default row comes to 1 + 3 + 8 + 2 + 8 + 2 + 12 + 2 + 5 = 43
// characters.
QString Padded(const char* text, int width) {
    return QString::fromUtf8(text).leftJustified(width, QLatin1Char(' '));
}

// Only space and tab count as blanks, so skipping blanks never crosses a CR or LF, which end a
// field instead.
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Counts UTF-16 units. When the cut would keep a high surrogate without its low half, one unit
// fewer is kept (199), and a field of 200 units or fewer is never touched.
QString CappedField(QStringView field) {
    qsizetype size = std::min<qsizetype>(field.size(), kLetterTableFieldChars);
    if (size < field.size() && size > 0 && field[size - 1].isHighSurrogate())
        --size;
    return field.first(size).toString();
}

} // namespace

namespace {

// A table never loaded is all empty; a game without names and pictures is no use.
LetterTableLoad KeepOrDefaults(LetterTable& table) {
    // Only a table equal to a default-constructed one is replaced. A table filled by an earlier
    // load keeps its values, and either way the result is Unreadable.
    if (table == LetterTable{})
        table = DefaultLetterTable();
    return LetterTableLoad::Unreadable;
}

} // namespace

const LetterTable& DefaultLetterTable() {
    // Built once, on the first call; later calls return the same object.
    static const LetterTable table = [] {
        LetterTable t;
        for (std::size_t i = 0; i < std::size_t(kLetters); ++i) {
            t.Nomelung[i] = QString::fromUtf8(kDefaultRows[i].nomelung);
            t.nomecor[i] = QString::fromUtf8(kDefaultRows[i].nomecor);
            t.Figura[i] = QString::fromUtf8(kDefaultRows[i].figura);
            t.file[i] = QString::fromUtf8(kDefaultRows[i].file);
        }
        return t;
    }();
    return table;
}

std::string DefaultLetterTableBytes() {
    // Each row is the letter, " , ", the three padded fields joined by ", ", and the file name.
    // The whole text is converted to Windows-1252 at the end, so "è" takes one byte.
    QString text;
    for (const Row& row : kDefaultRows) {
        text += QString::fromUtf8(row.letter) + QStringLiteral(" , ") + Padded(row.nomelung, 8) +
                QStringLiteral(", ") + Padded(row.nomecor, 8) + QStringLiteral(", ") +
                Padded(row.figura, 12) + QStringLiteral(", ") + QString::fromUtf8(row.file) +
                QStringLiteral("\r\n");
    }
    for (const char* line : kTrailer)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return platform::ToCp1252(text);
}

// Every line end is a separator, so an empty line yields an empty field and shifts the fields
// after it. A separator at the very end adds no empty field. For example, "A , a , b\r\nB" gives
// "A", "a", "b" and "B".
std::vector<QString> LetterTableFields(QStringView text, int limit) {
    std::vector<QString> fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isLineEnd = [&](qsizetype at) {
        return text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n');
    };
    while (i < n && int(fields.size()) < limit) {
        while (i < n && IsBlank(text[i]))
            ++i;
        QString field;
        if (i < n && text[i] == QLatin1Char('"')) {
            // Quoted: taken as it stands, commas and line ends included; anything after the
            // closing quote up to the field's end is dropped.
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            // With no closing quote, the field runs to the end of the text.
            const qsizetype end = close < 0 ? n : close;
            field = CappedField(text.mid(i + 1, end - i - 1));
            i = close < 0 ? n : close + 1;
            // Text between the closing quote and the next comma or line end is dropped.
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(i))
                ++i;
            qsizetype end = i;
            while (end > start && IsBlank(text[end - 1]))
                --end;
            field = CappedField(text.mid(start, end - start));
        }
        fields.push_back(std::move(field));
        // Stopping here keeps the separator checks below from reading past the text.
        if (i >= n)
            break;
        // The separator: a comma, or a line end (CR LF, LF or CR).
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        // Steps over the comma, the LF or a lone CR; for CR LF, the CR was passed just above.
        ++i;
    }
    return fields;
}

LetterTable ParseLetterTable(QStringView text) {
    // Starts from the defaults, so fields past the text's end keep them. A field present but empty
    // still replaces its default with an empty string.
    LetterTable table = DefaultLetterTable();
    const std::vector<QString> fields = LetterTableFields(text);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        // Field f belongs to row f / 5 and column f % 5. For example, field 7 is row 1 (B), column
        // 2, so it goes to nomecor.
        const std::size_t letter = f / 5;
        switch (f % 5) {
        case 1:
            table.Nomelung[letter] = fields[f];
            break;
        case 2:
            table.nomecor[letter] = fields[f];
            break;
        case 3:
            table.Figura[letter] = fields[f];
            break;
        case 4:
            table.file[letter] = fields[f];
            break;
        default: // the letter column: the row's position decides
            break;
        }
    }
    return table;
}

bool WriteDefaultLetterTable(const std::filesystem::path& folder, platform::Dialogs& dialogs) {
    // On success nothing is shown; otherwise the message is shown and the caller must end the
    // program.
    if (platform::ReplaceFileSafely(platform::PathForWriting(folder, kLetterTableFile),
                                    DefaultLetterTableBytes()))
        return true;
    dialogs.message(QStringLiteral(
        "Il file non puo' essere salvato, accertarsi di possedere i diritti in scrittura sul "
        "disco/cartella di installazione, il programma verra' terminato"));
    return false;
}

LetterTableLoad LoadLetterTable(const std::filesystem::path& folder, LetterTable& table,
                                platform::Dialogs& dialogs) {
    // The file is found under its name in any case; when it cannot be read, the table is kept or
    // falls back to defaults.
    if (const auto file = platform::FindFileNoCase(folder, kLetterTableFile)) {
        const auto bytes = platform::ReadFilePrefix(*file, kMaxBytes);
        if (!bytes)
            return KeepOrDefaults(table);
        // At most kMaxBytes are read, and only the first 130 fields of the decoded text are used.
        table = ParseLetterTable(platform::DecodeText(*bytes));
        return LetterTableLoad::Read;
    }
    // Something that is not a file (a folder, say) in its place: neither read nor replaced.
    std::error_code ec;
    // symlink_status does not follow links, so a link there, even a dangling one, counts as
    // present and is left alone. The error_code overload does not throw.
    if (std::filesystem::exists(std::filesystem::symlink_status(
            platform::PathForWriting(folder, kLetterTableFile), ec)))
        return KeepOrDefaults(table);
    dialogs.message(QStringLiteral("Errore - Non trovato file datiquirlano.txt! verra' ora "
                                   "ricostruito con i valori di default!"));
    // The message comes first, then the write; the defaults are put in use only once the file has
    // been written.
    if (!WriteDefaultLetterTable(folder, dialogs))
        return LetterTableLoad::Fatal;
    table = DefaultLetterTable();
    return LetterTableLoad::Rewritten;
}

QString LetterName(const LetterTable& table, QChar letter, bool adultNames) {
    // 'A' (65) gives 1 and 'Z' (90) gives 26. Any other character, lowercase included ('a' gives
    // 33), returns an empty string.
    const int number = letter.unicode() - 64;
    if (number < 1 || number > kLetters)
        return {};
    return adultNames ? table.Nomelung[LetterRow(number)] : table.nomecor[LetterRow(number)];
}

} // namespace quirlano
