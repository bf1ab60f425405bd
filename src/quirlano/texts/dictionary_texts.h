// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text that the dictionary manager shows, and those that tell what the dictionary layer
// found wrong: the layer itself shows nothing.

#include "quirlano/dictionary/dictionary.h"

#include <QString>

#include <filesystem>

namespace quirlano {

inline const QString kManagerTitle = QStringLiteral("Quirlano - Dizionario parole usate");
inline const QString kReading = QStringLiteral("In corso la lettura del dizionario ...");
inline const QString kReadDone = QStringLiteral("Lettura dizionario completata");
inline const QString kWriting = QStringLiteral("In corso la scrittura del dizionario ...");
inline const QString kWritten = QStringLiteral("Dizionario riscritto correttamente");
// Said when a rewrite failed; the message box has told why, and that the old file is kept.
inline const QString kNotWritten = QStringLiteral("Dizionario NON riscritto");
inline const QString kWrongLength = QStringLiteral(
    "Nel dizionario di Quirlano sono ammesse solamente parole formate da 5 a 8 caratteri.");
inline const QString kSelectFirst =
    QStringLiteral("Selezionare prima una parola da eliminare dal dizionario.");
inline const QString kDeleted =
    QStringLiteral("Parola eliminata, cliccare su 'Ricostruzione dizionario' per la "
                   "ricostruzione effettiva del dizionario");
inline const QString kRebuildQuestion = QStringLiteral(
    "Attenzione non interrompere assolutamente la fase di creazione del dizionario! Si "
    "desidera veramente ricreare il dizionario principale?");
inline const QString kRebuildCancelled = QStringLiteral("Operazione annulata.");
// No dictionary file: for the manager's reading and for the word game's draw alike.
inline const QString kNoDictionaryToRead =
    QStringLiteral("Errore 0002: Non trovato file di vocabolario aLESSICO.DAT");
// After a rewrite that found the file changed by another program since it was read.
inline const QString kChangedMeanwhile = QStringLiteral(
    "Il dizionario era stato cambiato da un altro programma dopo la lettura: le sue parole sono "
    "state tenute, insieme alle parole aggiunte ed eliminate qui.");
// No dictionary at the game's start, or after a rewrite: the program ends after it.
inline const QString kNoDictionary =
    QStringLiteral("Errore fatale! non trovato file di vocabolario: ALESSICO.DAT");

QString AlreadyThereMessage(const QString& word);
QString AddedMessage(const QString& word);
QString CannotStoreMessage(const QString& word);
QString DeleteQuestion(const QString& word);

// "(n) parole" after reading, "(n) Parole" once the list has been changed or rewritten.
QString ReadCountText(int n);
QString ChangedCountText(int n);
// The word total with the thousands separator of the user's regional settings ("1.234" on
// Italian ones); empty for 0.
QString TotalText(int total);

// What stands in a dictionary's place when it is not one that can be read, naming `file`: an
// Italian sentence without its full stop, for the caller to go on. Empty for Ok and Missing.
QString DescribeState(const std::filesystem::path& file, DictionaryState state);

// The message that tells why a rewrite was refused or failed, naming the file.
QString WriteErrorText(const WriteError& error);

} // namespace quirlano
