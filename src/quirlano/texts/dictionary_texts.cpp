// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary_texts.h"

#include <QLocale>

namespace fs = std::filesystem;

namespace quirlano {

QString AlreadyThereMessage(const QString& word) {
    return QStringLiteral("La parola '%1' esiste già nel dizionario.").arg(word);
}

QString AddedMessage(const QString& word) {
    return QStringLiteral("La parola '%1' è stata momentaneamente aggiunta al dizionario, "
                          "cliccare sul bottone 'Crea dizionario' per la ricostruzione "
                          "definitiva sul disco.")
        .arg(word);
}

QString CannotStoreMessage(const QString& word) {
    return QStringLiteral("La parola '%1' contiene caratteri che il file di vocabolario "
                          "ALESSICO.DAT non può registrare: non è stata aggiunta.")
        .arg(word);
}

QString DeleteQuestion(const QString& word) {
    return QStringLiteral("Si desidera veramente eliminare la parola: ") + word;
}

// This gives, for example, "(12) parole"; ChangedCountText differs only in the capital P.
QString ReadCountText(int n) {
    return QStringLiteral("(%1) parole").arg(n);
}

QString ChangedCountText(int n) {
    return QStringLiteral("(%1) Parole").arg(n);
}

// Zero gives an empty string.
QString TotalText(int total) {
    if (total == 0)
        return {};
    // The user's regional settings, with their thousands separator even where (as in the C
    // locale) it is left out by default.
    QLocale locale;
    // Only the group-separator bit is cleared; the locale's other number options are kept. With an
    // Italian default locale, 1234567 gives "1.234.567".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(total);
}

namespace {

QString Shown(const fs::path& file) {
    // The path's narrow string is read as UTF-8 for display.
    return QString::fromStdString(file.string());
}

// Each problem goes on its own line after "- ", and the count phrase agrees in number: one gives
// "un problema", three give "3 problemi".
QString DisagreesText(const WriteError& e) {
    QString list;
    for (const std::string& problem : e.problems)
        list += QStringLiteral("\n- ") + QString::fromStdString(problem);
    return QStringLiteral("L'indice del file di vocabolario %1 non va d'accordo "
                          "con il file: riscriverlo perderebbe le parole che non "
                          "vi si trovano più, perciò non è stato modificato. "
                          "'alessico check' trova %2:%3")
        .arg(Shown(e.file))
        .arg(e.problems.size() == 1 ? QStringLiteral("un problema")
                                    : QStringLiteral("%1 problemi").arg(e.problems.size()))
        .arg(list);
}

} // namespace

// Ok and Missing give an empty string, so a caller needs its own text for those two states.
QString DescribeState(const fs::path& file, DictionaryState state) {
    const QString name = Shown(file);
    switch (state) {
    case DictionaryState::Folder:
        return QStringLiteral("%1 è una cartella, non un file di vocabolario").arg(name);
    case DictionaryState::NotAFile:
        return QStringLiteral("%1 non è un file normale").arg(name);
    case DictionaryState::Unreadable:
        return QStringLiteral("%1 non si può leggere").arg(name);
    case DictionaryState::NotADictionary:
        return QStringLiteral("%1 non è un dizionario di Quirlano (non comincia come un file di "
                              "vocabolario)")
            .arg(name);
    case DictionaryState::Ok:
    case DictionaryState::Missing:
        break;
    }
    return {};
}

// Each kind gives one message, most of them naming the file. Vanished reuses the shared
// no-dictionary text, and a value outside the enum gives an empty string.
QString WriteErrorText(const WriteError& e) {
    const QString name = Shown(e.file);
    using Kind = WriteError::Kind;
    switch (e.kind) {
    case Kind::BadName:
        return QStringLiteral("Il nome del file di vocabolario non è valido: non è stato "
                              "scritto nulla.");
    case Kind::LinkOutside:
        return QStringLiteral("Il file di vocabolario %1 è un collegamento a %2, fuori "
                              "dalla cartella %3: non viene modificato.")
            .arg(name, Shown(e.real), Shown(e.root));
    case Kind::Unusable:
        return DescribeState(e.file, e.state) + QStringLiteral(": il dizionario non è stato "
                                                               "scritto.");
    case Kind::ReadOnly:
        return QStringLiteral("Il file di vocabolario %1 è di sola lettura: non viene "
                              "modificato.")
            .arg(name);
    case Kind::Busy:
        return QStringLiteral("Il file di vocabolario %1 è in uso da un altro programma "
                              "che lo sta scrivendo: non è stato modificato. Riprovare "
                              "tra poco.")
            .arg(name);
    case Kind::LockFailed:
        return QStringLiteral("Non è stato possibile riservare il file di vocabolario %1 "
                              "(%2): non è stato modificato.")
            .arg(name, QString::fromStdString(e.detail));
    case Kind::Disagrees:
        return DisagreesText(e);
    case Kind::TooManyWords:
        return QStringLiteral(
                   "Il dizionario non è stato riscritto: le parole sono troppe per il file di "
                   "vocabolario %1, che è rimasto com'era.")
            .arg(name);
    case Kind::ReplaceFailed:
        return QStringLiteral("Non è stato possibile riscrivere il dizionario (%1): il file "
                              "di vocabolario %2 è rimasto com'era.")
            .arg(QString::fromStdString(e.detail), name);
    case Kind::Vanished:
        return kNoDictionary;
    case Kind::NotLanded:
        return QStringLiteral("Il file di vocabolario %1 non contiene ciò che vi è stato "
                              "scritto: il disco non l'ha registrato correttamente.")
            .arg(name);
    }
    return {};
}

} // namespace quirlano
