// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the games tell about each judged key, kept in the playing child's record file: one line
// added per key, so that it costs the game nothing the child could notice.

#include "quirlano/progress/records.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Clock;
class Dialogs;
} // namespace platform

namespace quirlano::progress {

inline const QString kProgressNotKept =
    QStringLiteral("Non riesco a salvare i progressi del bambino: il gioco continua senza "
                   "salvarli.");

// The local date-time now; tests put a fixed one in place.
using LocalNow = std::function<LocalSeconds()>;
LocalSeconds SystemLocalNow();

class ProgressRecorder {
public:
    ProgressRecorder(std::filesystem::path programFolder, QString child, platform::Clock& clock,
                     platform::Dialogs& dialogs, LocalNow localNow = SystemLocalNow);

    const QString& child() const { return child_; }
    // Where the records' date-times come from, for whatever else must agree with them.
    const LocalNow& localNow() const { return localNow_; }
    // Records from now on go to `name`'s file (a valid name); its file is folded when large.
    void setChild(const QString& name);
    // Folds the child's file when it has grown large: once a session, never per key.
    void FoldChildFile();

    // A letter shown to the child: its keys are timed from now, the first one is the first try.
    void LetterShown(QChar letter);
    // The record of a judged key of the letter game; nothing before any letter was shown.
    std::optional<Record> LetterKey(QChar key, bool right);
    // The record of a judged cell of the word game; `cell` counts from 0.
    Record WordCell(const QString& word, int cell, QChar letter, QChar key, bool right);

    // Adds the record to the child's file. The first that cannot be kept is said once; the game
    // goes on and the later ones are tried all the same.
    void Keep(const std::optional<Record>& record);

private:
    std::filesystem::path folder_;
    QString child_;
    platform::Clock& clock_;
    platform::Dialogs& dialogs_;
    LocalNow localNow_;
    std::filesystem::path file_;
    char32_t shown_ = 0;
    double shownAt_ = 0;
    bool tried_ = false;
    bool warned_ = false;
};

} // namespace quirlano::progress
