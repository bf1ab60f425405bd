// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary manager's actions: reading the file, adding and deleting words, rewriting.
#include "form9.h"

#include "form9_parts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>

namespace quirlano {

using namespace form9;

namespace {

// The hourglass over the whole program, always taken back, also when a pause or an early
// return comes in between.
class Hourglass {
public:
    Hourglass() { resume(); }
    ~Hourglass() { pause(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    // pause and resume each check on_, so this object has at most one entry on the override-cursor
    // stack. Calling either one twice in a row changes nothing, and the destructor restores the
    // cursor only while it is still set.
    void pause() {
        if (on_)
            QApplication::restoreOverrideCursor();
        on_ = false;
    }
    void resume() {
        if (!on_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        on_ = true;
    }

private:
    bool on_ = false;
};

} // namespace

// Shows the rewrite's progress in the window; lets go of it if the window goes away while
// events are handled.
class Form9::Rewrite final : public WriteProgress {
public:
    // A QPointer, so every hook below first checks that the window still exists; it becomes null
    // if the window is destroyed while processEvents runs.
    explicit Rewrite(Form9& w) : w_(&w) {}
    void writingStarted() override {
        if (!w_)
            return;
        w_->Label3->setText(kWriting);
        // Lets the new label text be painted before the writing starts. Events handled here may
        // also close the window, which is why each later hook checks w_ again.
        QCoreApplication::processEvents();
    }
    void sectionCleared(int length) override {
        // The row is the length less kFirstListLength, so the shortest list is row 0 and each
        // longer length is the next row.
        if (w_)
            w_->Label2[std::size_t(length - kFirstListLength)]->clear();
    }
    void sectionBegins(int) override {
        if (!w_)
            return;
        w_->Picture1->clearBar();
        QCoreApplication::processEvents();
    }
    void progress(int index, int total) override {
        // The total > 0 test keeps an empty section from dividing by zero. Otherwise, for example,
        // index 300 of total 1200 fills a quarter of the bar.
        if (w_ && total > 0)
            w_->Picture1->showDone(double(index) / total);
    }
    void sectionDone(int length, int total) override {
        if (!w_)
            return;
        w_->Label2[std::size_t(length - kFirstListLength)]->setText(ChangedCountText(total));
        w_->Picture1->clearBar();
    }
    void written() override {
        if (w_)
            w_->Label3->setText(kWritten);
    }

private:
    QPointer<Form9> w_;
};

// This does nothing while a read or a rewrite is already running, because the hooks below hand
// control back to the event loop and a second click could start it again.
void Form9::ReadAllWords() {
    if (reading_ || writing_)
        return;
    // Events handled inside the hooks may destroy the window, so every step after them first
    // checks self.
    const QPointer<Form9> self(this);
    reading_ = true;
    stopReading_ = false;
    Hourglass hourglass;
    SetReading(true);
    Label3->setText(kReading);
    SetTextColour(Label4, kYellow);
    Label4->clear();
    // Every row is emptied before the read starts, so words from an earlier read are never shown
    // next to new ones.
    for (int i = 0; i < kRows; ++i) {
        Fill(i, {}, {});
        Label2[std::size_t(i)]->clear();
        SetTextColour(Label2[std::size_t(i)], palette().color(QPalette::WindowText));
    }

    WordManager::ReadHooks hooks;
    // Returning false stops the read at this section: either the window is gone or a stop has been
    // asked for.
    hooks.sectionBegins = [&](int) {
        Picture1->fillYellow();
        QCoreApplication::processEvents();
        return self && !stopReading_;
    };
    // k of count words done sets the bar, for example 250 of 1000 shows a quarter.
    hooks.progress = [&](int, int k, int count) { Picture1->showDone(double(k) / count); };
    // The stop flag is checked both before and after processEvents, because the events handled
    // there may set it or destroy the window. The hourglass comes back only when the read goes on.
    hooks.yield = [&](int, int) {
        // The arrow while the window handles its events: the adult may want to leave.
        hourglass.pause();
        if (stopReading_)
            return false;
        QCoreApplication::processEvents();
        if (!self || stopReading_)
            return false;
        hourglass.resume();
        return true;
    };
    // Once a section has been read, its row shows the manager's list for that length, the words
    // read for it, and the new grand total.
    hooks.sectionDone = [&](int length, int count) {
        const int row = length - kFirstListLength;
        Fill(row, words_.list(length), words_.ShownAfterReading(length));
        Label2[std::size_t(row)]->setText(ReadCountText(count));
        ShowTotal();
    };
    // The hooks capture hourglass, self and this by reference, so they are only valid during this
    // call.
    const WordManager::ReadEnd end = words_.ReadAllWords(folder_, sections_, hooks);
    if (!self)
        return;
    reading_ = false;
    if (end == WordManager::ReadEnd::Stopped) {
        // The window is closing; the next opening reads the file again into empty lists.
        stopReading_ = false;
        return;
    }
    // The wait cursor is taken back before any message box appears, so the box is shown with the
    // normal arrow.
    hourglass.pause();
    SetReading(false);
    Label3->setText(kReadDone);
    if (end == WordManager::ReadEnd::NoFile)
        dialogs_.message(kNoDictionaryToRead);
    else if (end == WordManager::ReadEnd::Unusable)
        dialogs_.message(words_.unusableMessage());
}

void Form9::OpenTypingBox() {
    if (reading_ || writing_)
        return;
    Command3->show();
    Text1->show();
    Text1->clear();
    Text1->setFocus();
}

void Form9::HideTypingBox() {
    Command3->hide();
    Text1->hide();
}

// A hidden typing box means no word is being entered, so a stray button press or Enter key is
// ignored.
void Form9::AddWord() {
    if (reading_ || writing_ || Text1->isHidden())
        return;
    AddResult r;
    {
        Hourglass hourglass;
        r = words_.AddWord(Text1->text());
    }
    switch (r.outcome) {
    // A word of the wrong length closes the box. A duplicate, or a word that cannot be stored,
    // leaves the box open and empty for another try.
    case AddOutcome::WrongLength:
        dialogs_.message(r.message);
        HideTypingBox();
        return;
    case AddOutcome::AlreadyThere:
    case AddOutcome::CannotStore:
        dialogs_.message(r.message);
        Text1->clear();
        Text1->setFocus();
        return;
    case AddOutcome::Added:
        break;
    }
    // r.index is the place where the manager put the word, so inserting at the same row keeps the
    // model in the same order as words_.list.
    const int row = r.length - kFirstListLength;
    QStringListModel* model = models_[std::size_t(row)];
    // filling_ marks this as the program's own edit, not a choice made by the user, for the
    // handlers that watch the model.
    filling_ = true;
    model->insertRows(r.index, 1);
    model->setData(model->index(r.index), r.word);
    filling_ = false;
    dialogs_.message(r.message);
    QLabel* count = Label2[std::size_t(row)];
    count->setText(ChangedCountText(int(words_.list(r.length).size())));
    MarkChanged(count);
    ShowTotal();
    MarkChanged(Label4);
    HideTypingBox();
}

void Form9::DeleteWord() {
    if (reading_ || writing_)
        return;
    const int row = current_;
    const int length = row + kFirstListLength;
    QComboBox* combo = Combo1[std::size_t(row)];
    // The entry the list shows, not a text typed over it.
    auto selected = [&] {
        const int index = combo->currentIndex();
        const QStringList& words = words_.list(length);
        // A choice counts only if its index is within the list and the combo's text is the same as
        // that entry. Text typed over the entry gives -1.
        return index >= 0 && index < words.size() && words[index] == combo->currentText() ? index
                                                                                          : -1;
    };
    const int index = selected();
    if (index < 0) {
        dialogs_.message(kSelectFirst);
        return;
    }
    const QString word = words_.list(length)[index];
    if (!dialogs_.confirm(DeleteQuestion(word)))
        return;
    // The choice is checked again after the question. If it no longer points to the same entry,
    // nothing is deleted.
    if (selected() != index)
        return;
    // The manager and then the model lose the same index, so the two stay in step.
    words_.DeleteWord(length, index);
    filling_ = true;
    models_[std::size_t(row)]->removeRows(index, 1);
    filling_ = false;
    QLabel* count = Label2[std::size_t(row)];
    count->setText(ChangedCountText(int(words_.list(length).size())));
    MarkChanged(count);
    ShowTotal();
    MarkChanged(Label4);
    dialogs_.message(kDeleted);
}

void Form9::RebuildDictionary() {
    if (reading_ || writing_)
        return;
    // Declining the question is reported, and nothing is written.
    if (!dialogs_.confirm(kRebuildQuestion)) {
        dialogs_.message(kRebuildCancelled);
        return;
    }
    const QPointer<Form9> self(this);
    writing_ = true;
    SetWriting(true);
    // This object lives on the stack for the rewrite only. It reports progress through its own
    // checked pointer to the window.
    Rewrite progress(*this);
    const WordManager::Rebuilt rebuilt =
        words_.RebuildDictionary(folder_, progress, sections_, dialogs_);
    // The window went away during the rewrite, so no member may be touched.
    if (!self)
        return;
    writing_ = false;
    SetWriting(false);
    Picture1->clearBar();
    if (rebuilt.changedMeanwhile && rebuilt.result == WriteResult::Written) {
        // The lists now hold what another program added too.
        for (int row = 0; row < kRows; ++row) {
            const int length = row + kFirstListLength;
            QComboBox* combo = Combo1[std::size_t(row)];
            // The shown text is remembered so it can be chosen again in the refilled list. If it
            // is no longer there, indexOf gives -1 and nothing is selected.
            const QString shown = combo->currentText();
            Fill(row, words_.list(length), {});
            filling_ = true;
            combo->setCurrentIndex(int(words_.list(length).indexOf(shown)));
            filling_ = false;
        }
        ShowTotal();
    }
    // After any outcome, every count is rewritten in the changed style from the manager's current
    // lists.
    for (int length = kFirstListLength; length <= kLastListLength; ++length)
        Label2[std::size_t(length - kFirstListLength)]->setText(
            ChangedCountText(int(words_.list(length).size())));
    switch (rebuilt.result) {
    case WriteResult::Written:
        if (rebuilt.changedMeanwhile)
            dialogs_.message(kChangedMeanwhile);
        return;
    case WriteResult::Unchanged:
        return;
    case WriteResult::Failed:
        Label3->setText(kNotWritten);
        return;
    // fatal_ is set before reject, so whoever opened the dialog can read fatal() once it has
    // closed.
    case WriteResult::Fatal:
        fatal_ = true;
        reject();
        return;
    }
}

} // namespace quirlano
