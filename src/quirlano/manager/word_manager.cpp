// SPDX-License-Identifier: GPL-3.0-or-later
#include "word_manager.h"

#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/files.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quirlano {

KeyDecision FilterKey(int key, const QString& text, bool command) {
    // Enter is checked before the modifiers, so Ctrl+Enter adds the word too.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return {KeyDecision::Add, {}};
    // Shortcuts (Ctrl+V pastes) and keys that type nothing or only a control character
    // (backspace, delete, cursor keys) are the box's own business.
    if (command || text.isEmpty())
        return {KeyDecision::Pass, {}};
    // A single control character such as Tab (9) or DEL (127) is also passed on to the box.
    if (text.size() == 1 && (text[0].unicode() < 32 || text[0].unicode() == 127))
        return {KeyDecision::Pass, {}};
    // Only a text that upper-cases to one plain letter from A to Z is taken. 'e' gives 'E'; 'è'
    // becomes 'È', which is outside the range, and 'ß' becomes two characters, so both are
    // dropped.
    const QString upper = text.toUpper();
    if (upper.size() == 1 && upper[0] >= QLatin1Char('A') && upper[0] <= QLatin1Char('Z'))
        return {KeyDecision::Accept, upper[0]};
    return {KeyDecision::Drop, {}};
}

// read_ and the file stamp stay as they are, so later changes are still measured against the last
// reading.
void WordManager::clear() {
    for (QStringList& list : lists_)
        list.clear();
    total_ = 0;
}

void WordManager::Recount() {
    total_ = 0;
    for (const QStringList& list : lists_)
        total_ += int(list.size());
}

WordManager::ReadEnd WordManager::ReadAllWords(const std::filesystem::path& folder,
                                               SectionTable& table, const ReadHooks& hooks) {
    // Everything from a previous reading is dropped first. A stopped, missing or unusable reading
    // therefore never leaves old words, an old stamp or an old message behind.
    clear();
    read_ = {};
    readFrom_.reset();
    unusable_.clear();
    // The whole file at once, under its lock, so that the lists are one moment of it; the
    // hooks are called where a word-by-word reading would.
    // The writers' path: the file the readers find, or what else stands there, to name it.
    const std::filesystem::path file = platform::PathForWriting(folder, kDictionaryFile);
    DictionaryContents contents = ReadDictionaryFile(file);
    // Only a readable file replaces the caller's table. It also sets the stamp that
    // RebuildDictionary later passes to the update.
    if (contents.state == DictionaryState::Ok) {
        table = contents.table;
        readFrom_ = contents.table.source();
    } else if (contents.state != DictionaryState::Missing) {
        unusable_ = DescribeState(file, contents.state) + '.';
    }
    // Every length is walked even without a usable file, so the hooks are called the same way in
    // every case.
    for (int length = kFirstListLength; length <= kLastListLength; ++length) {
        if (hooks.sectionBegins && !hooks.sectionBegins(length))
            return ReadEnd::Stopped;
        QStringList& words = ListOf(contents.lists, length);
        const int count = int(words.size());
        // The hooks fire on the word count alone. With 450 words, progress is reported at 200, 400
        // and 450, and yield is called at 400.
        for (int k = 1; k <= count; ++k) {
            // Returning here leaves this length out of lists_, so only lengths read in full stay
            // in the lists.
            if (k % kYieldEvery == 0 && hooks.yield && !hooks.yield(length, k))
                return ReadEnd::Stopped;
            if ((k % kProgressEvery == 0 || k == count) && hooks.progress)
                hooks.progress(length, k, count);
        }
        QStringList& list = ListOf(lists_, length);
        list = std::move(words);
        std::sort(list.begin(), list.end());
        // read_ keeps the sorted lists as they were read. The rebuild compares lists_ with it to
        // find what was added or deleted here.
        ListOf(read_, length) = list;
        total_ += count;
        if (hooks.sectionDone)
            hooks.sectionDone(length, count);
    }
    if (contents.state == DictionaryState::Missing)
        return ReadEnd::NoFile;
    return unusable_.isEmpty() ? ReadEnd::Complete : ReadEnd::Unusable;
}

WordManager::Rebuilt WordManager::RebuildDictionary(const std::filesystem::path& folder,
                                                    WriteProgress& progress, SectionTable& table,
                                                    platform::Dialogs& dialogs) {
    // What was done here, as counts per word: a word read twice and deleted once stays once.
    const auto apply = [this](WordLists& words, bool) {
        for (int length = kFirstListLength; length <= kLastListLength; ++length) {
            QHash<QString, int> change; // + added here, - deleted here
            // Each word counts +1 for every copy in the lists now and -1 for every copy as read.
            // So 1 means added here, -1 deleted here, and 0 untouched.
            for (const QString& word : ListOf(lists_, length))
                ++change[word];
            for (const QString& word : ListOf(read_, length))
                --change[word];
            QStringList& now = ListOf(words, length);
            QStringList kept;
            kept.reserve(now.size());
            // Each copy in the file as it is now is dropped while its count is negative, one copy
            // per deletion. Words this window never saw get a count of 0 through operator[] and
            // are kept.
            for (const QString& word : now) {
                int& n = change[word];
                if (n < 0)
                    ++n; // deleted here
                else
                    kept.push_back(word);
            }
            const QSet<QString> there(kept.begin(), kept.end());
            // A word whose count is still positive is appended that many times, unless the file
            // already holds it.
            for (auto it = change.cbegin(); it != change.cend(); ++it) {
                // Added here, unless another program put it there meanwhile.
                for (int i = 0; i < it.value() && !there.contains(it.key()); ++i)
                    kept.push_back(it.key());
            }
            // The list is sorted again so it keeps the order that AddWord's binary search relies
            // on.
            std::sort(kept.begin(), kept.end());
            now = std::move(kept);
        }
        return true;
    };
    UpdateOptions options;
    options.within = folder;
    // This is the stamp of the file as read, so the update can compare it with the file as it is
    // now.
    options.expected = readFrom_;
    UpdateResult r = UpdateDictionaryFile(platform::PathForWriting(folder, kDictionaryFile), apply,
                                          progress, table, options);
    if (r.error)
        dialogs.message(WriteErrorText(*r.error));
    // Only a written file becomes the new baseline. lists_, read_ and the stamp all follow it, and
    // the total is counted again because the file may hold words written by other programs.
    if (r.result == WriteResult::Written) {
        lists_ = std::move(r.lists);
        read_ = lists_;
        readFrom_ = table.source();
        Recount();
    }
    return {r.result, r.changedMeanwhile};
}

QString WordManager::ShownAfterReading(int length) const {
    const QStringList& words = list(length);
    // The index is length - 3, so length 5 shows entry 2. A list shorter than that shows nothing.
    const int index = length - kFirstListLength;
    return index < words.size() ? words[index] : QString();
}

AddResult WordManager::AddWord(const QString& typed) {
    AddResult r;
    // The word is upper-cased before it is trimmed. Its length counts the UTF-16 units of the
    // trimmed word.
    r.word = typed.toUpper().trimmed();
    r.length = int(r.word.size());
    if (r.length < kShortestWord || r.length > kLongestWord) {
        r.outcome = AddOutcome::WrongLength;
        r.message = kWrongLength;
        return r;
    }
    // Pasted text may bring characters the file has no byte for: the rewrite would drop the
    // word without a word of warning.
    bool lossless = false;
    // The word must convert to exactly one byte per character, with nothing replaced by '?'.
    if (platform::ToCp1252(r.word, '?', &lossless).size() != std::size_t(r.length) || !lossless) {
        r.outcome = AddOutcome::CannotStore;
        r.message = CannotStoreMessage(r.word);
        return r;
    }
    QStringList& words = ListOf(lists_, r.length);
    // The binary search needs the list sorted by QString's code order, which reading and
    // rebuilding keep. The position found is also where the new word goes.
    const auto at = std::lower_bound(words.begin(), words.end(), r.word);
    if (at != words.end() && *at == r.word) {
        r.outcome = AddOutcome::AlreadyThere;
        r.message = AlreadyThereMessage(r.word);
        return r;
    }
    r.index = int(at - words.begin());
    // Inserting at the position found keeps the list sorted. r.index tells the window where the
    // new word stands.
    words.insert(r.index, r.word);
    ++total_;
    r.outcome = AddOutcome::Added;
    r.message = AddedMessage(r.word);
    return r;
}

bool WordManager::DeleteWord(int length, int index) {
    // A length outside 3 to 10, or an index past the list, is refused without changing the total.
    if (length < kFirstListLength || length > kLastListLength)
        return false;
    QStringList& words = ListOf(lists_, length);
    if (index < 0 || index >= words.size())
        return false;
    words.removeAt(index);
    --total_;
    return true;
}

} // namespace quirlano
