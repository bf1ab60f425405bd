// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dictionary manager without its window: the eight word lists, the word total, the reading
// of the dictionary file into them, and the rules for adding and deleting words.

#include "platform/dialogs.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/texts/dictionary_texts.h"
#include "quirlano/words/word_lengths.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

namespace quirlano {

// Progress is shown every this many words of a length, and at the last one.
inline constexpr int kProgressEvery = 200;
// The window handles its events every this many words of a length.
inline constexpr int kYieldEvery = 400;

// What the typing box does with a key press.
struct KeyDecision {
    enum Kind {
        Pass,   // not a character: the box handles it (backspace, cursor keys, Ctrl+V)
        Drop,   // a character the dictionary does not take
        Accept, // a letter: the box receives `letter`, a capital
        Add,    // Enter: add the word, the key itself goes nowhere
    };
    Kind kind = Pass;
    QChar letter;
};
// `key` is a Qt::Key, `text` the characters it types, `command` whether Ctrl or Meta is held.
KeyDecision FilterKey(int key, const QString& text, bool command);

enum class AddOutcome {
    Added,
    WrongLength,  // not 5 to 8 characters once trimmed
    AlreadyThere, // exactly that word is in its list
    CannotStore,  // a character the dictionary file cannot hold
};

struct AddResult {
    AddOutcome outcome = AddOutcome::WrongLength;
    QString word;    // in capitals, trimmed
    int length = 0;  // of the list it belongs to
    int index = -1;  // where it now stands in that list (Added)
    QString message; // what the user is told
};

// Eight lists, one per word length 3 to 10, each kept in alphabetical order (character codes:
// A to Z first, then letters with accents), and the word total.
class WordManager {
public:
    struct ReadHooks {
        // Before each length; false stops the reading.
        std::function<bool(int length)> sectionBegins;
        // At words 200, 400, … of a length, and at its last word (k counts from 1).
        std::function<void(int length, int k, int count)> progress;
        // At words 400, 800, … of a length; false stops the reading.
        std::function<bool(int length, int k)> yield;
        // After each length, once its words are in its list.
        std::function<void(int length, int count)> sectionDone;
    };
    enum class ReadEnd {
        Complete,
        Stopped,
        NoFile,
        Unusable, // something else in the file's place: unusableMessage() says what
    };

    // Empties the lists, then reads every word of 3 to 10 letters of folder's ALESSICO.DAT as
    // it is now, into the lists and `table` (the program's section table, which then describes
    // the file as read). A section the file holds only in part gives the words it holds whole.
    // When a hook stops it, the lengths read whole stay in their lists; nothing of this object
    // is touched after the stopping hook returns, so the owner may be gone by then.
    ReadEnd ReadAllWords(const std::filesystem::path& folder, SectionTable& table,
                         const ReadHooks& hooks);
    const QString& unusableMessage() const { return unusable_; }

    struct Rebuilt {
        WriteResult result = WriteResult::Failed;
        bool changedMeanwhile = false; // another program had changed the file since the reading
    };
    // Rewrites the dictionary file: the additions and deletions made here since the reading,
    // applied to the file as it is now, so that words another program put there meanwhile are
    // kept. Written: the lists are what the file now holds. Otherwise they stay as they were,
    // and `dialogs` has said why.
    Rebuilt RebuildDictionary(const std::filesystem::path& folder, WriteProgress& progress,
                              SectionTable& table, platform::Dialogs& dialogs);

    const WordLists& lists() const { return lists_; }
    const QStringList& list(int length) const { return ListOf(lists_, length); }
    int total() const { return total_; }
    void clear();

    // The word shown in a list's text field after reading: its entry at index length - 3.
    QString ShownAfterReading(int length) const;

    // Takes a typed or pasted word: capitals, blanks trimmed at both ends, 5 to 8 characters,
    // not yet in its list (compared exactly).
    AddResult AddWord(const QString& typed);
    // Removes entry `index` of the list of `length`; false when there is none.
    bool DeleteWord(int length, int index);

private:
    void Recount();

    WordLists lists_;
    WordLists read_; // the lists as the file gave them, to tell what was changed here
    std::optional<platform::FileStamp> readFrom_;
    QString unusable_;
    int total_ = 0;
};

} // namespace quirlano
