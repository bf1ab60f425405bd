// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano/texts/dictionary_texts.h"

#include <gtest/gtest.h>

namespace quirlano {
namespace {

// Each refusal says what happened and names the file the caller asked for, whole.
TEST(DictionaryTexts, EveryWriteErrorIsToldWithItsFileAndDetails) {
    using Kind = WriteError::Kind;
    // Checks the Italian texts WriteErrorText builds from a WriteError and the texts DescribeState
    // gives for each DictionaryState. Each case fills every field of one WriteError the same way
    // and changes only kind, so each expected text shows which fields its kind uses: real and root
    // for a link outside the folder, detail for lock and replace failures, and problems listed one
    // per line after their count for Disagrees. Vanished names a fixed file instead of e.file. The
    // last check shows that one problem is counted in words, not as the digit 1.
    struct Case {
        Kind kind;
        const char* expected;
    } const cases[] = {
        {Kind::BadName, "Il nome del file di vocabolario non è valido: non è stato scritto nulla."},
        {Kind::LinkOutside, "Il file di vocabolario /d/A.DAT è un collegamento a /x/B.DAT, fuori "
                            "dalla cartella /d: non viene modificato."},
        {Kind::Unusable, "/d/A.DAT è una cartella, non un file di vocabolario: il dizionario non "
                         "è stato scritto."},
        {Kind::ReadOnly, "Il file di vocabolario /d/A.DAT è di sola lettura: non viene "
                         "modificato."},
        {Kind::Busy, "Il file di vocabolario /d/A.DAT è in uso da un altro programma che lo sta "
                     "scrivendo: non è stato modificato. Riprovare tra poco."},
        {Kind::LockFailed, "Non è stato possibile riservare il file di vocabolario /d/A.DAT "
                           "(disco rotto): non è stato modificato."},
        {Kind::Disagrees, "L'indice del file di vocabolario /d/A.DAT non va d'accordo con il "
                          "file: riscriverlo perderebbe le parole che non vi si trovano più, "
                          "perciò non è stato modificato. 'alessico check' trova 2 problemi:\n"
                          "- uno\n- due"},
        {Kind::TooManyWords, "Il dizionario non è stato riscritto: le parole sono troppe per il "
                             "file di vocabolario /d/A.DAT, che è rimasto com'era."},
        {Kind::ReplaceFailed, "Non è stato possibile riscrivere il dizionario (disco rotto): il "
                              "file di vocabolario /d/A.DAT è rimasto com'era."},
        {Kind::Vanished, "Errore fatale! non trovato file di vocabolario: ALESSICO.DAT"},
        {Kind::NotLanded, "Il file di vocabolario /d/A.DAT non contiene ciò che vi è stato "
                          "scritto: il disco non l'ha registrato correttamente."},
    };
    for (const Case& c : cases) {
        WriteError e;
        e.kind = c.kind;
        e.file = "/d/A.DAT";
        e.real = "/x/B.DAT";
        e.root = "/d";
        // Unusable takes its wording from state. Folder gives the same phrase DescribeState
        // returns for Folder.
        e.state = DictionaryState::Folder;
        e.detail = "disco rotto";
        e.problems = {"uno", "due"};
        EXPECT_EQ(WriteErrorText(e), QString::fromUtf8(c.expected)) << int(c.kind);
    }
    // Kind, file and problems are set, and the other fields keep their defaults.
    WriteError one;
    one.kind = Kind::Disagrees;
    one.file = "A.DAT";
    one.problems = {"solo"};
    EXPECT_TRUE(WriteErrorText(one).endsWith(QStringLiteral("trova un problema:\n- solo")));
}

TEST(DictionaryTexts, WhatStandsInTheDictionarysPlace) {
    const std::pair<DictionaryState, const char*> cases[] = {
        {DictionaryState::Ok, ""},
        {DictionaryState::Missing, ""},
        {DictionaryState::Folder, "/d/A.DAT è una cartella, non un file di vocabolario"},
        {DictionaryState::NotAFile, "/d/A.DAT non è un file normale"},
        {DictionaryState::Unreadable, "/d/A.DAT non si può leggere"},
        {DictionaryState::NotADictionary, "/d/A.DAT non è un dizionario di Quirlano (non comincia "
                                          "come un file di vocabolario)"},
    };
    // Ok and Missing describe nothing, so they give an empty text.
    for (const auto& [state, text] : cases)
        EXPECT_EQ(DescribeState("/d/A.DAT", state), QString::fromUtf8(text)) << int(state);
}

} // namespace
} // namespace quirlano
