// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary manager's window, driven offscreen on small dictionary files.
#include "quirlano/manager_window/form9.h"

#include "fakes/print_qstring.h"
#include "fakes/replace_fault.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_random.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace quirlano;

namespace {

// The ink the count labels and the total are expected to take once a list has been changed in
// memory; it is compared with the palette's WindowText colour.
const QColor kDarkRed(128, 0, 0);

// `n` different words of `length` capitals, in alphabetical order, from `first` on.
QStringList Words(int length, int n, int first = 0) {
    // Each number i is written in base 26 with 'A' as zero and the lowest digit at the right, so
    // Words(3, 5) gives AAA, AAB, AAC, AAD, AAE. The order stays alphabetical while first + n is
    // at most 26 to the power of length.
    QStringList words;
    for (int i = first; i < first + n; ++i) {
        QString word(length, QLatin1Char('A'));
        // The loop stops once rest reaches zero, so the left positions keep their 'A'. For i = 27
        // and length 4: first 27 % 26 = 1 puts B last, then rest 1 puts B before it, giving AABB.
        for (int c = 0, rest = i; c < length && rest > 0; ++c, rest /= 26)
            word[length - 1 - c] = QChar('A' + rest % 26);
        words << word;
    }
    return words;
}

// Every entry of the list in its own order, so a whole list can be compared at once.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Each test gets a fresh folder holding the dictionary SetUp writes, one section table shared by
// the writing helpers, the window and ReadSection, and scripted dialogs that record the messages
// and questions the window shows.
class Form9Test : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // dir is declared before folder, so the temporary directory already exists when its path is
    // taken here.
    fs::path folder{dir.path().toStdString()};
    // The tests compare this table before and after the window works on the file, so the window
    // changes it only when it writes the file.
    SectionTable sections;
    // Records every message and question. confirmAnswers gives the replies to confirmations in
    // order, one per question.
    fakes::ScriptedDialogs dialogs;
    // Reset in TearDown before the pending events run, so no window outlives its test.
    std::unique_ptr<Form9> w;
    // A default-constructed QLocale takes the default locale in force when the fixture is built,
    // which is before SetUp replaces it; TearDown puts it back.
    QLocale saved;

    void SetUp() override {
        // Regional settings as the children's families have them.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // Lengths 7 and 10 stay empty. The total is 5 + 2 + 5 + 1200 + 1 + 26 = 1239.
        WordLists lists;
        ListOf(lists, 3) = Words(3, 5);
        ListOf(lists, 4) = Words(4, 2);
        ListOf(lists, 5) = {"CASCO", "GATTO", "MELAA", "PALLA", "ZAINO"};
        // 1200 six-letter words are enough for the reading to stop and let events through inside
        // one length, at words 400 and 800.
        ListOf(lists, 6) = Words(6, 1200);
        ListOf(lists, 8) = {"ELEFANTE"};
        ListOf(lists, 9) = Words(9, 26);
        Write(lists);
    }
    void TearDown() override {
        // The window goes first; the events still queued for it then run before the locale is
        // restored.
        w.reset();
        QApplication::processEvents();
        QLocale::setDefault(saved);
    }
    void Write(const WordLists& lists) {
        WriteProgress quiet;
        // A failing ASSERT here ends only this helper, not the test that called it.
        ASSERT_EQ(WriteDictionary(folder, lists, quiet, sections), WriteResult::Written);
    }
    std::string File() {
        // The raw bytes of the dictionary, so a test can tell whether anything at all was written.
        std::ifstream in(folder / "ALESSICO.DAT", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // What a fresh look at the file finds, through the program's section table.
    QStringList OnDisk(int length) {
        // Reads one length through the table as it stands now, not through the window's lists.
        const auto words = ReadSection(folder, sections, length);
        return QStringList(words.begin(), words.end());
    }
    // Shown, and read: the reading runs from the first event handling after showing.
    void Open() {
        // Replacing w destroys any earlier window before this one reads the file.
        w = std::make_unique<Form9>(folder, dialogs, sections);
        w->show();
        // The reading starts only once events are handled after show, so it has ended when this
        // returns.
        QApplication::processEvents();
        ASSERT_EQ(Text("Label3"), kReadDone);
    }
    template <class T> T* Find(const QString& name) {
        T* found = w->findChild<T*>(name);
        // EXPECT rather than ASSERT, so the message names the missing control.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    // Row r holds the words of r + 3 letters, so row 0 is three letters and row 7 is ten.
    QString Count(int row) { return Find<QLabel>(QStringLiteral("Label2_%1").arg(row))->text(); }
    QComboBox* Combo(int row) { return Find<QComboBox>(QStringLiteral("Combo1_%1").arg(row)); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    QLineEdit* Box() { return Find<QLineEdit>("Text1"); }
    // The window marks a changed count or total by the colour of its text.
    QColor Ink(const QString& name) {
        return Find<QWidget>(name)->palette().color(QPalette::WindowText);
    }
    // Typed into the box as the keyboard gives it, then Enter.
    void Type(const QString& keys) {
        // The box only appears after the add button is clicked; Enter then confirms the word.
        Button("Command1")->click();
        QTest::keyClicks(Box(), keys);
        QTest::keyClick(Box(), Qt::Key_Return);
    }
    QString LastQuestion() {
        // Gives an empty string when no question has been asked, so a comparison fails instead of
        // reading past the end.
        return dialogs.questions.isEmpty() ? QString() : dialogs.questions.last();
    }
    void Press(const QString& key) {
        // The key has no code, only text, as a keyboard sends accented letters; this exercises the
        // box's filtering of the text it receives.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(Box(), &press);
    }
    // Runs `f` at the next moment the window lets events through.
    void AtNextEvents(std::function<void()> f) {
        // The call is posted to the application and runs the next time events are processed. That
        // happens inside the window's reading and rewriting whenever they let events through.
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
    }
};

TEST_F(Form9Test, OpensWithItsControlsAndReadsTheFile) {
    // Only constructed, not shown, so these checks see the controls before any reading.
    w = std::make_unique<Form9>(folder, dialogs, sections);
    EXPECT_EQ(w->objectName(), "Form9");
    EXPECT_EQ(w->windowTitle(), "Quirlano - Dizionario parole usate");
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Text("Label3"), "In corso la lettura del dizionario ...");
    EXPECT_EQ(Text("Label5"), "Paole presenti");
    EXPECT_FALSE(Find<QLabel>("Picture2")->pixmap().isNull());
    EXPECT_TRUE(Find<QWidget>("Picture1"));
    // Ten letters, the longest length the rows hold.
    EXPECT_EQ(Box()->maxLength(), 10);
    EXPECT_EQ(Button("Command3")->text(), "&Inserisci");
    EXPECT_EQ(Button("Command3")->toolTip(), "Conferma inserimento");
    EXPECT_EQ(Button("Command1")->text(), "&Aggiungi parola");
    EXPECT_EQ(Button("Command5")->text(), "&Cancella parola");
    EXPECT_EQ(Button("Command4")->text(), "&Ricrea dizionario");
    EXPECT_EQ(Button("Command2")->text(), "&Uscita");
    // Adding, deleting and rewriting stay disabled until the reading has finished.
    for (const char* name : {"Command1", "Command5", "Command4"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;

    w->show();
    // Before the reading has run, only leaving is possible.
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_FALSE(Button("Command3")->isVisible());
    // The reading runs here.
    QApplication::processEvents();
    EXPECT_EQ(Text("Label3"), "Lettura dizionario completata");
    // The reading sets no waiting cursor that outlives it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (const char* name : {"Command1", "Command5", "Command4", "Command2"})
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    EXPECT_FALSE(Box()->isVisible());

    // One row for each length from 3 to 10 letters. shown is the entry at the row's own index: row
    // 1 shows AAAB, the second four-letter word, and row 5 shows nothing because its only entry is
    // at index 0.
    const struct Row {
        QString count;
        int items;
        QString shown; // the entry at index row
    } rows[] = {
        {"(5) parole", 5, "AAA"},          {"(2) parole", 2, "AAAB"}, {"(5) parole", 5, "MELAA"},
        {"(1200) parole", 1200, "AAAAAD"}, {"(0) parole", 0, ""},     {"(1) parole", 1, ""},
        {"(26) parole", 26, "AAAAAAAAG"},  {"(0) parole", 0, ""},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1_%1").arg(i))->text(),
                  QStringLiteral("%1 Caratt.").arg(i + 3));
        // After reading, a count reads "(n) parole"; later tests expect "(n) Parole" once a list
        // has been changed or rewritten.
        EXPECT_EQ(Count(i), rows[i].count);
        EXPECT_EQ(Combo(i)->count(), rows[i].items);
        EXPECT_EQ(Combo(i)->currentText(), rows[i].shown);
        EXPECT_TRUE(Combo(i)->isEditable());
        // The game's lengths are shown; the others are kept out of sight.
        const bool shown = i >= 2 && i <= 5;
        for (const QString& name : {QStringLiteral("Label1_%1"), QStringLiteral("Combo1_%1"),
                                    QStringLiteral("Label2_%1")})
            EXPECT_EQ(Find<QWidget>(name.arg(i))->isVisible(), shown) << name.arg(i).toStdString();
    }
    EXPECT_EQ(Items(Combo(2)), (QStringList{"CASCO", "GATTO", "MELAA", "PALLA", "ZAINO"}));
    // 1239 words, grouped in the Italian way.
    EXPECT_EQ(Text("Label4"), "1.239");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Form9Test, AnEmptyLastLengthLeavesTheBarYellow) {
    Open();
    // The middle of the bar, read from the drawn widget.
    const QImage bar = Find<QWidget>("Picture1")->grab().toImage();
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(255, 255, 0));

    WordLists lists;
    // Only the last length, ten letters, has a word.
    ListOf(lists, 10) = {"ELEFANTINO"};
    Write(lists);
    Open();
    const QImage full = Find<QWidget>("Picture1")->grab().toImage();
    EXPECT_EQ(full.pixelColor(full.width() / 2, full.height() / 2), QColor(0, 0, 128));
    // A total of one word shows; none shows nothing.
    EXPECT_EQ(Text("Label4"), "1");
    // With no words at all the total label is left blank rather than showing 0.
    Write({});
    Open();
    EXPECT_EQ(Text("Label4"), "");
}

TEST_F(Form9Test, TheBoxTakesLettersOnlyInCapitals) {
    Open();
    Button("Command1")->click();
    EXPECT_TRUE(Box()->isVisible());
    EXPECT_TRUE(Button("Command3")->isVisible());
    // As the keyboard gives them, accented letters too.
    for (const QChar key : QString::fromUtf8("pa1 l-èx"))
        Press(key);
    EXPECT_EQ(Box()->text(), "PALX");
    // Backspace takes off the X, and "la" makes PALLA.
    QTest::keyClick(Box(), Qt::Key_Backspace);
    QTest::keyClicks(Box(), "la");
    EXPECT_EQ(Box()->text(), "PALLA");
    // Ten more letters after the five already there, yet the box holds no more than its maximum of
    // 10.
    QTest::keyClicks(Box(), "abcdefghij");
    EXPECT_EQ(Box()->text().size(), 10);
}

TEST_F(Form9Test, WordsOfTheWrongLengthAreRefusedAndTheBoxCloses) {
    Open();
    // 4, 9 and 10 letters: each length has a row but lies outside the accepted 5 to 8.
    for (const char* word : {"casa", "margherit", "ippopotamo"}) {
        SCOPED_TRACE(word);
        // Cleared so that each word is checked against its own message only.
        dialogs.messages.clear();
        Type(word);
        EXPECT_EQ(dialogs.messages, QStringList{"Nel dizionario di Quirlano sono ammesse "
                                                "solamente parole formate da 5 a 8 caratteri."});
        EXPECT_FALSE(Box()->isVisible());
        EXPECT_FALSE(Button("Command3")->isVisible());
    }
    // The four-letter and nine-letter lists keep their words, and so does the total.
    EXPECT_EQ(Count(1), "(2) parole");
    EXPECT_EQ(Count(6), "(26) parole");
    EXPECT_EQ(Combo(1)->count(), 2);
    EXPECT_EQ(Combo(6)->count(), 26);
    EXPECT_EQ(Text("Label4"), "1.239");
}

TEST_F(Form9Test, ADuplicateKeepsTheBoxOpenAndEmptyForTheNextWord) {
    Open();
    // The lower-case "palla" is put in capitals before the check, so it matches the PALLA already
    // in the list.
    Type("palla");
    EXPECT_EQ(dialogs.messages, QStringList{"La parola 'PALLA' esiste già nel dizionario."});
    EXPECT_TRUE(Box()->isVisible());
    EXPECT_TRUE(Button("Command3")->isVisible());
    // The box is emptied but stays open, ready for another word.
    EXPECT_EQ(Box()->text(), "");
    EXPECT_EQ(Count(2), "(5) parole");

    // Typed straight into the box that is still open and confirmed with the insert button, without
    // clicking add again.
    QTest::keyClicks(Box(), "fiore");
    Button("Command3")->click();
    EXPECT_EQ(dialogs.messages.last(),
              "La parola 'FIORE' è stata momentaneamente aggiunta al dizionario, cliccare sul "
              "bottone 'Crea dizionario' per la ricostruzione definitiva sul disco.");
    EXPECT_FALSE(Box()->isVisible());
}

TEST_F(Form9Test, AddingAndDeletingChangeTheListsAndLabelsButNotTheFile) {
    Open();
    // Snapshots checked at the end show that adding and deleting change only the window's lists.
    const std::string before = File();
    const SectionTable tableBefore = sections;

    Type("fiore");
    // FIORE is inserted at its alphabetical place, not at the end.
    EXPECT_EQ(Items(Combo(2)), (QStringList{"CASCO", "FIORE", "GATTO", "MELAA", "PALLA", "ZAINO"}));
    EXPECT_EQ(Count(2), "(6) Parole");
    EXPECT_EQ(Ink("Label2_2"), kDarkRed);
    // 1239 + 1.
    EXPECT_EQ(Text("Label4"), "1.240");
    EXPECT_EQ(Ink("Label4"), kDarkRed);
    // Pasted text is put in capitals and trimmed, and goes to the list of its length.
    Button("Command1")->click();
    // setText goes around the key filter, so the blanks and the small letters reach the insert
    // step.
    Box()->setText("  bambola ");
    Button("Command3")->click();
    // BAMBOLA has seven letters and goes to row 4.
    EXPECT_EQ(Items(Combo(4)), QStringList{"BAMBOLA"});
    EXPECT_EQ(Count(4), "(1) Parole");
    EXPECT_EQ(Count(3), "(1200) parole");
    // A list left untouched keeps its original ink.
    EXPECT_NE(Ink("Label2_3"), kDarkRed);

    // The word shown in the list after reading is its selected entry.
    EXPECT_EQ(Combo(2)->currentText(), "MELAA");
    dialogs.messages.clear();
    // Replies are used in order: the first question is declined, the next accepted.
    dialogs.confirmAnswers = {false, true};
    Button("Command5")->click();
    EXPECT_EQ(LastQuestion(), "Si desidera veramente eliminare la parola: MELAA");
    EXPECT_EQ(Combo(2)->count(), 6);
    // A declined deletion removes nothing and shows no message.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    Button("Command5")->click();
    EXPECT_EQ(Items(Combo(2)), (QStringList{"CASCO", "FIORE", "GATTO", "PALLA", "ZAINO"}));
    EXPECT_EQ(Count(2), "(5) Parole");
    // 1239 + FIORE + BAMBOLA − MELAA = 1240.
    EXPECT_EQ(Text("Label4"), "1.240");
    EXPECT_EQ(dialogs.messages,
              QStringList{"Parola eliminata, cliccare su 'Ricostruzione dizionario' per la "
                          "ricostruzione effettiva del dizionario"});

    // Deleting works on the list last used.
    Combo(3)->setCurrentIndex(1199);
    Button("Command5")->click();
    EXPECT_EQ(LastQuestion(),
              "Si desidera veramente eliminare la parola: " + Words(6, 1, 1199).first());
    EXPECT_EQ(Count(3), "(1199) Parole");
    // 1240 minus this six-letter word.
    EXPECT_EQ(w->words().total(), 1239);

    // Only an entry of the list is deleted, not what is typed over it.
    dialogs.messages.clear();
    const int questions = dialogs.questions.size();
    // Text typed over the list that is not one of its entries.
    Combo(3)->setEditText("PALLA");
    Button("Command5")->click();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Selezionare prima una parola da eliminare dal dizionario."});
    // No confirmation is asked for when there is nothing to delete.
    EXPECT_EQ(dialogs.questions.size(), questions);
    // Nor does Enter in a list's text field add what is typed there.
    QTest::keyClick(Combo(3)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Combo(3)->count(), 1199);

    // The file and the table are exactly as before all these changes.
    EXPECT_EQ(File(), before);
    EXPECT_EQ(sections, tableBefore);
}

TEST_F(Form9Test, AnEmptyListHasNothingToDelete) {
    WordLists lists;
    // Only one six-letter word; every list the window shows is empty except this one.
    ListOf(lists, 6) = {"BANANA"};
    Write(lists);
    Open();
    // With no entry chosen, the delete button asks for a selection and asks no question.
    Button("Command5")->click();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Selezionare prima una parola da eliminare dal dizionario."});
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(Form9Test, ARewriteWritesTheListsAndTheGameDrawsFromTheNewFile) {
    Open();
    Type("fiore");
    // Row 5 is eight letters; its only entry, ELEFANTE, is deleted, leaving that length empty.
    Combo(5)->setCurrentIndex(0);
    Button("Command5")->click(); // ELEFANTE
    dialogs.messages.clear();
    dialogs.questions.clear();

    // Cancelled: nothing written.
    const std::string before = File();
    // The first confirmation is declined.
    dialogs.confirmAnswers = {false};
    Button("Command4")->click();
    EXPECT_EQ(dialogs.questions,
              QStringList{"Attenzione non interrompere assolutamente la fase di creazione del "
                          "dizionario! Si desidera veramente ricreare il dizionario principale?"});
    EXPECT_EQ(dialogs.messages, QStringList{"Operazione annulata."});
    EXPECT_EQ(File(), before);

    dialogs.messages.clear();
    // Clicked again with no reply scripted to decline it; the file is rewritten.
    Button("Command4")->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(Text("Label3"), "Dizionario riscritto correttamente");
    EXPECT_TRUE(Button("Command2")->isEnabled());
    EXPECT_TRUE(Button("Command4")->isEnabled());
    // After the rewrite every count reads "Parole", unchanged lists too.
    const QString counts[] = {"(5) Parole", "(2) Parole", "(6) Parole",  "(1200) Parole",
                              "(0) Parole", "(0) Parole", "(26) Parole", "(0) Parole"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Count(i), counts[i]) << i;
    // The lists and the labels' colours stay.
    EXPECT_EQ(Ink("Label4"), kDarkRed);
    // 1239 + FIORE − ELEFANTE.
    EXPECT_EQ(Text("Label4"), "1.239");

    // The section table describes the new file, in the lists' order.
    EXPECT_EQ(sections[5].count, 6);
    EXPECT_EQ(sections[8].count, 0);
    // Reading through the updated table finds the new contents, and the unchanged lengths intact.
    EXPECT_EQ(OnDisk(5), (QStringList{"CASCO", "FIORE", "GATTO", "MELAA", "PALLA", "ZAINO"}));
    EXPECT_EQ(OnDisk(8), QStringList{});
    EXPECT_EQ(OnDisk(3), Words(3, 5));
    EXPECT_EQ(OnDisk(9), Words(9, 26));
    fakes::ScriptedRandom random;
    // 1.5 / 6 lies in the middle of the second of six equal parts, and FIORE is the second of the
    // six five-letter words.
    random.values = {1.5 / 6};
    const auto drawn = ReadRandomWord(folder, sections, 5, random);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(*drawn, "FIORE");
}

// alessico import ran while the window was open: its word is kept, shown, and the adult told.
TEST_F(Form9Test, ARewriteKeepsTheWordsAnotherProgramAddedAndSaysSo) {
    Open();
    Type("fiore");
    WordLists theirs;
    // Copies every length from the file as it still stands, read through the window's table.
    for (int length = 3; length <= 10; ++length)
        ListOf(theirs, length) = OnDisk(length);
    // TORTA is appended out of alphabetical order; after the rewrite it appears sorted before
    // ZAINO.
    ListOf(theirs, 5) << "TORTA";
    SectionTable other;
    WriteProgress quiet;
    // Written to the file itself with a table of its own, so sections still describes the file as
    // the window read it.
    ASSERT_EQ(WriteDictionaryFile(folder / "ALESSICO.DAT", theirs, quiet, other),
              WriteResult::Written);
    dialogs.messages.clear();

    Button("Command4")->click();
    EXPECT_EQ(dialogs.messages, QStringList{kChangedMeanwhile});
    EXPECT_EQ(Text("Label3"), "Dizionario riscritto correttamente");
    const QStringList five{"CASCO", "FIORE", "GATTO", "MELAA", "PALLA", "TORTA", "ZAINO"};
    // Five original words + FIORE + TORTA = 7, on disk and in the list; the total becomes 1239 + 2
    // = 1241.
    EXPECT_EQ(OnDisk(5), five);
    EXPECT_EQ(Items(Combo(2)), five);
    EXPECT_EQ(Count(2), "(7) Parole");
    EXPECT_EQ(Text("Label4"), "1.241");
    EXPECT_EQ(sections[5].count, 7);
}

TEST_F(Form9Test, ClosingWithoutRewritingLosesTheChanges) {
    Open();
    Type("fiore");
    const std::string before = File();
    // The exit button hides the window without writing anything.
    Button("Command2")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(File(), before);
    // A new window reads the file again, and FIORE is gone.
    Open();
    EXPECT_EQ(Items(Combo(2)), (QStringList{"CASCO", "GATTO", "MELAA", "PALLA", "ZAINO"}));
    EXPECT_EQ(Count(2), "(5) parole");
    EXPECT_NE(Ink("Label2_2"), kDarkRed);
    EXPECT_EQ(Text("Label4"), "1.239");
}

// A disk that fills up, and a folder the program may not write to: the old file stays whole,
// the lists stay for another try.
TEST_F(Form9Test, AFailedRewriteKeepsTheOldFileAndTheLists) {
    struct Case {
        const char* what;
        // Each case breaks the writing and returns a function that mends it.
        std::function<std::function<void()>()> breakIt; // returns how to mend it
    } cases[] = {
        {"disk full",
         [] {
             // Makes the Write step of the replacement fail for as long as the object exists.
             auto fault = std::make_shared<fakes::ReplaceFault>(
                 [](platform::ReplaceStep step) { return step == platform::ReplaceStep::Write; });
             // The lambda's copy is the only owner left, so resetting it ends the fault; mutable
             // is needed to change the captured copy.
             return [fault]() mutable { fault.reset(); };
         }},
        {"read-only folder",
         [this] {
             // Read and enter permissions only, so no file can be created in the folder.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             return [this] { fs::permissions(folder, fs::perms::owner_all); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser writes regardless of the permissions, so this case would not fail.
        if (std::string(c.what) == "read-only folder" && geteuid() == 0) {
            std::cout << "skipped the read-only folder: root writes into it\n";
            continue;
        }
        Open();
        Type("fiore");
        const std::string before = File();
        const SectionTable tableBefore = sections;
        dialogs.messages.clear();
        // Broken after the snapshots, so they show the good file.
        auto mend = c.breakIt();
        Button("Command4")->click();
        // Mended right after the failed rewrite, so the checks can read the file and the retry can
        // write.
        mend();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith("Non è stato possibile riscrivere il "
                                                   "dizionario"))
            << dialogs.messages[0].toStdString();
        // Only one message, the file and the table untouched, and the lists still holding FIORE.
        EXPECT_EQ(Text("Label3"), kNotWritten);
        EXPECT_EQ(File(), before);
        EXPECT_EQ(sections, tableBefore);
        EXPECT_EQ(Items(Combo(2)),
                  (QStringList{"CASCO", "FIORE", "GATTO", "MELAA", "PALLA", "ZAINO"}));
        EXPECT_EQ(Count(2), "(6) Parole");
        EXPECT_TRUE(Button("Command2")->isEnabled());
        EXPECT_TRUE(Button("Command4")->isEnabled());

        // Trying again works.
        Button("Command4")->click();
        EXPECT_EQ(Text("Label3"), kWritten);
        EXPECT_EQ(OnDisk(5).size(), 6);
        // Rewrites the first dictionary and sets the locale again; the next Open replaces this
        // window.
        SetUp(); // the first file again for the next case
    }
}

TEST_F(Form9Test, NothingChangesWhileTheRewriteRuns) {
    Open();
    bool visibleDuringRewrite = false;
    // Queued before the click, so it runs while the rewrite lets events through.
    AtNextEvents([&] {
        EXPECT_FALSE(Button("Command2")->isEnabled());
        EXPECT_FALSE(Button("Command4")->isEnabled());
        EXPECT_FALSE(Button("Command1")->isEnabled());
        EXPECT_FALSE(Button("Command5")->isEnabled());
        // Whatever reaches the window meanwhile changes no list and starts no rewrite.
        w->RebuildDictionary();
        Combo(2)->setCurrentIndex(0);
        w->DeleteWord();
        w->close();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        // Closing and Escape are ignored while the rewrite runs.
        visibleDuringRewrite = w->isVisible();
    });
    Button("Command4")->click();
    EXPECT_TRUE(visibleDuringRewrite);
    EXPECT_TRUE(w->isVisible());
    // The rewrite asked once and the call inside asked nothing more.
    EXPECT_EQ(dialogs.questions.size(), 1);
    // The deletion during the rewrite removed nothing.
    EXPECT_EQ(Combo(2)->count(), 5);
    EXPECT_EQ(Text("Label3"), kWritten);
    EXPECT_TRUE(Button("Command2")->isEnabled());
}

// Leaving while the file is read: the reading ends with the window, the pointer is the arrow
// again, and the next opening reads the whole file into empty lists.
TEST_F(Form9Test, LeavingDuringTheReadingEndsIt) {
    const std::pair<const char*, std::function<void(Form9&)>> ways[] = {
        {"Uscita", [](Form9& f) { f.findChild<QPushButton*>("Command2")->click(); }},
        {"close box", [](Form9& f) { f.close(); }},
        {"Escape", [](Form9& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        w = std::make_unique<Form9>(folder, dialogs, sections);
        w->show();
        // The reading runs first; this comes at its first moment for other events.
        AtNextEvents([&, leave = leave] { leave(*w); });
        // The reading starts here, and the queued call leaves at the reading's first pause, before
        // any length is read.
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The status still reads as during the reading, and adding stays disabled.
        EXPECT_EQ(Text("Label3"), kReading);
        EXPECT_FALSE(Button("Command1")->isEnabled());
        // Stopped as the first length was about to start.
        EXPECT_EQ(w->words().total(), 0);
        EXPECT_EQ(Count(0), "");
        // The next window reads the whole file, so the stopped reading left nothing behind.
        Open();
        EXPECT_EQ(w->words().total(), 1239);
        EXPECT_EQ(Combo(3)->count(), 1200);
    }
}

TEST_F(Form9Test, LeavingStopsTheReadingAtTheCheckEveryFourHundredWords) {
    w = std::make_unique<Form9>(folder, dialogs, sections);
    w->show();
    // Not at the start of a length but among the 1200 words of six letters, where the reading
    // lets events through at words 400 and 800: the starts of 3, 4, 5 and 6 letters come first.
    int moments = 0;
    // Each run queues itself again until the fifth pause, the check at word 400 of six letters.
    std::function<void()> later = [&] {
        if (++moments < 5) {
            AtNextEvents(later);
            return;
        }
        Button("Command2")->click();
    };
    AtNextEvents(later);
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Three, four and five letters were read, 5 + 2 + 5 = 12 words, and the six-letter list is
    // left empty.
    EXPECT_EQ(Count(2), "(5) parole");
    EXPECT_EQ(Count(3), "");
    EXPECT_EQ(Combo(3)->count(), 0);
    EXPECT_EQ(w->words().total(), 5 + 2 + 5);
    // The bar shows how far it got: the check at word 400 comes before that word's progress,
    // so the last drawn was word 200 of 1200.
    const QImage bar = Find<QWidget>("Picture1")->grab().toImage();
    const int y = bar.height() / 2;
    // The drawn part reaches past 15 % of the width but not 19 %.
    EXPECT_EQ(bar.pixelColor(bar.width() * 15 / 100, y), QColor(0, 0, 128));
    EXPECT_EQ(bar.pixelColor(bar.width() * 19 / 100, y), QColor(255, 255, 0));
}

TEST_F(Form9Test, AMissingFileIsReportedAndGivesEmptyLists) {
    // Without the file the window reports it, shows empty lists and a blank total, and gives back
    // the normal pointer.
    fs::remove(folder / "ALESSICO.DAT");
    w = std::make_unique<Form9>(folder, dialogs, sections);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Errore 0002: Non trovato file di vocabolario aLESSICO.DAT"});
    EXPECT_EQ(Combo(2)->count(), 0);
    EXPECT_EQ(Count(2), "(0) parole");
    EXPECT_EQ(Text("Label4"), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
