// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder.h"

#include "children.h"
#include "record_file.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace quirlano::progress {

// Only the shown date and time fields are kept, with no zone offset, so a later change of time
// zone moves no date-time already written.
LocalSeconds SystemLocalNow() {
    return LocalSecondsOf(QDateTime::currentDateTime());
}

ProgressRecorder::ProgressRecorder(std::filesystem::path programFolder, QString child,
                                   platform::Clock& clock, platform::Dialogs& dialogs,
                                   LocalNow localNow)
    : folder_(std::move(programFolder)), clock_(clock), dialogs_(dialogs),
      localNow_(std::move(localNow)) {
    // setChild fills both child_ and file_, so the constructor goes through it to keep the two in
    // step from the start.
    setChild(child);
}

void ProgressRecorder::setChild(const QString& name) {
    child_ = name;
    file_ = ChildRecordFile(folder_, child_);
}

void ProgressRecorder::FoldChildFile() {
    // A fold that fails leaves the file as it was; the keys are still added to it.
    FoldIfLarge(file_);
}

void ProgressRecorder::LetterShown(QChar letter) {
    shown_ = letter.unicode();
    // The showing is timed on clock_, while the record's date-time comes from localNow_; the key's
    // ms is the difference of two clock_ readings.
    shownAt_ = clock_.now();
    tried_ = false;
}

std::optional<Record> ProgressRecorder::LetterKey(QChar key, bool right) {
    // shown_ stays 0 until the first LetterShown, so keys before any letter give no record.
    if (shown_ == 0)
        return std::nullopt;
    Record r;
    r.kind = Record::Kind::LetterKey;
    r.when = localNow_();
    r.letter = shown_;
    r.key = key.unicode();
    r.right = right;
    r.firstTry = !tried_;
    // clock_ counts seconds: shown at 10.0 and key at 11.84 gives 1840 ms. The clamp turns a clock
    // that went back into 0 and a huge wait into kMaxCount.
    const double ms = std::round((clock_.now() - shownAt_) * 1000.0);
    r.ms = int(std::clamp(ms, 0.0, double(kMaxCount)));
    // Later keys of the same showing are not first tries until the next LetterShown.
    tried_ = true;
    return r;
}

Record ProgressRecorder::WordCell(const QString& word, int cell, QChar letter, QChar key,
                                  bool right) {
    Record r;
    r.kind = Record::Kind::WordCell;
    r.when = localNow_();
    r.word = word.toStdString();
    // Callers count cells from 0, the file from 1.
    r.cell = cell + 1;
    r.letter = letter.unicode();
    r.key = key.unicode();
    r.right = right;
    return r;
}

void ProgressRecorder::Keep(const std::optional<Record>& record) {
    // An empty record is skipped. Every record is still tried, but only the first failure shows
    // the message.
    if (!record || AppendRecord(file_, *record) || warned_)
        return;
    warned_ = true;
    dialogs_.message(kProgressNotKept);
}

} // namespace quirlano::progress
