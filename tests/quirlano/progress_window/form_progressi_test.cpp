// SPDX-License-Identifier: GPL-3.0-or-later
// The adults' summary window over a few records of one child.
#include "quirlano/progress_window/form_progressi.h"

#include "quirlano/progress_window/letter_chart.h"

#include "fakes/file_bytes.h"
#include "fakes/find.h"
#include "fakes/print_qstring.h"
#include "fakes/screens.h"
#include "fakes/scripted_dialogs.h"
#include "progress_fixture.h"
#include "quirlano/progress/children.h"
#include "quirlano/progress/record_file.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace fs = std::filesystem;
namespace progress = quirlano::progress;
using progress::BarState;
using progress::CivilSeconds;
using progress::kSecondsPerDay;
using progress::LocalSeconds;
using progress::Record;
using progress_test::Key;

namespace {

// Checks the adults' progress window, FormProgressi, against records written to one child's file
// in a temporary folder. Write appends records with AppendRecords, and Open builds the window with
// scripted dialogs and a clock fixed at kNow, shows it at 800 x 600, waits until it is exposed and
// then picks a period in the "Periodo" combo box. Records must be written before Open, because the
// window shows what it read when it opened. The helpers find child widgets by object name. Row
// reads the table row whose index is the letter's distance from 'A'.
const LocalSeconds kNow = CivilSeconds(2026, 12, 13, 18);
const QString kAnna = QStringLiteral("Anna");
// The enumerators are passed straight to setCurrentIndex, so their order (0, 1, 2) must match the
// order of the combo's entries.
enum Period { Days7, Days30, Everything };

// The SmallPlay records are placed relative to kNow, so they fall inside every period the tests
// pick.
std::vector<Record> Fixture() {
    return progress_test::SmallPlay(kNow);
}

class FormProgressiTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path folder{tmp.path().toStdString()};
    // This is the same path the window is given in Open, so what Write appends is what the window
    // reads.
    fs::path file = progress::ChildRecordFile(folder, kAnna);
    fakes::ScriptedDialogs dialogs;
    // Held by pointer so that Open can replace the window and w.reset() can close it between the
    // phases of one test.
    std::unique_ptr<quirlano::FormProgressi> w;

    void Write(const std::vector<Record>& records) {
        ASSERT_TRUE(progress::AppendRecords(file, records));
    }
    void Open(Period period = Everything) {
        // The clock always returns kNow, so the 7- and 30-day periods are counted back from a
        // fixed moment and give the same rows on every run.
        w = std::make_unique<quirlano::FormProgressi>(file, kAnna, dialogs, [] { return kNow; });
        w->resize(800, 600);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The period is chosen after the window is exposed, through the same combo box an adult
        // would use.
        Find<QComboBox>("Periodo")->setCurrentIndex(period);
    }
    template <class T> T* Find(const char* name) { return fakes::Find<T>(w.get(), name); }
    std::string Text(const char* label) { return Find<QLabel>(label)->text().toStdString(); }
    // The table's row of `letter`, cell by cell.
    QStringList Row(char letter) {
        auto* table = Find<QTableWidget>("TabellaLettere");
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(letter - 'A', c)->text();
        return cells;
    }
    quirlano::LetterChart* Chart() { return Find<quirlano::LetterChart>("GraficoLettere"); }
};

TEST_F(FormProgressiTest, TheFiguresTheBarsAndTheWordsOfTheRecords) {
    Write(Fixture());
    Open();
    EXPECT_EQ(w->windowTitle(), "Progressi di Anna");
    EXPECT_EQ(Text("Riassunto"), "Anna conosce: A.\nDa esercitare: B, C.");
    EXPECT_FALSE(Find<QLabel>("Avviso")->isVisible());
    auto* table = Find<QTableWidget>("TabellaLettere");
    ASSERT_EQ(table->rowCount(), 26);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Giusta al primo colpo");
    // The columns are letter, times shown, share right at the first try, median time with a
    // decimal comma, and confusions. B's median of 800 ms is shown as "0,8 s".
    EXPECT_EQ(Row('A'), (QStringList{"A", "3", "100%", "2,0 s", ""}));
    EXPECT_EQ(Row('B'),
              (QStringList{"B", "2", "50%", "0,8 s",
                           "d al posto di b: 3 volte; p al posto di b: 1 volta; q al posto di b: "
                           "1 volta"}));
    EXPECT_EQ(Row('C'), (QStringList{"C", "1", "0%", "4,0 s", "o al posto di c: 1 volta"}));
    // A letter never shown gets 0 and then empty cells, not "0%".
    EXPECT_EQ(Row('D'), (QStringList{"D", "0", "", "", ""}));
    EXPECT_EQ(Text("Parole"),
              "Parole finite: 1.\nLettere sbagliate più spesso nelle parole: S (1 volta).");

    // Heights in proportion to the share right at the first try; a stub where it is nothing.
    const auto* chart = Chart();
    const struct {
        char letter;
        BarState state;
        double share; // of the tallest bar's height; 0 for a stub
    } bars[] = {{'A', BarState::Known, 1.0},
                {'B', BarState::Practising, 0.5},
                {'C', BarState::Practising, 0},
                {'D', BarState::NotSeen, 0}};
    // A is the tallest bar because its share is 1.0, so its height is the unit. Requiring more
    // than 40 pixels keeps the 1-pixel tolerance below meaningful.
    const double full = chart->barRect(0).height();
    ASSERT_GT(full, 40);
    for (const auto& b : bars) {
        const int i = b.letter - 'A';
        EXPECT_EQ(chart->bars()[std::size_t(i)].state, b.state) << b.letter;
        const double h = chart->barRect(i).height();
        // With full at 100, B at 0.5 must be 49 to 51 pixels high. A stub must be at least 2
        // pixels high but under a tenth of the tallest bar.
        if (b.share > 0)
            EXPECT_NEAR(h, full * b.share, 1) << b.letter;
        else
            EXPECT_TRUE(h >= 2 && h < full / 10) << b.letter << " " << h;
        // All bars stand on A's baseline.
        EXPECT_EQ(chart->barRect(i).bottom(), chart->barRect(0).bottom()) << b.letter;
    }
    EXPECT_NE(quirlano::LetterChart::colour(BarState::Known),
              quirlano::LetterChart::colour(BarState::Practising));
    EXPECT_NE(quirlano::LetterChart::colour(BarState::Practising),
              quirlano::LetterChart::colour(BarState::NotSeen));
    // The first two bars do not overlap horizontally.
    EXPECT_LT(chart->barRect(0).right(), chart->barRect(1).left());
}

TEST_F(FormProgressiTest, ThePeriodSummarisesTheRecordsReadAtOpeningAgain) {
    // M falls 10 days back, so it is outside the 7-day period and inside the 30-day one. N is one
    // minute old and is inside every period.
    const LocalSeconds tenDaysAgo = kNow - 10 * kSecondsPerDay;
    Write({Key(tenDaysAgo, U'M', U'M', true), Key(kNow - 60, U'N', U'N', true)});
    Open(Days7);
    // Gone from the disk: what is shown comes from the reading at opening.
    fs::remove(file);
    const struct {
        Period period;
        const char* mShown;
    } cases[] = {{Days7, "0"}, {Days30, "1"}, {Everything, "1"}, {Days7, "0"}};
    for (const auto& c : cases) {
        Find<QComboBox>("Periodo")->setCurrentIndex(c.period);
        EXPECT_EQ(Row('M')[1].toStdString(), c.mShown) << c.period;
        EXPECT_EQ(Row('N')[1], "1") << c.period;
        // Bar 12 is M ('M' - 'A'). A single right answer leaves it Practising rather than Known.
        EXPECT_EQ(Chart()->bars()[12].state,
                  c.mShown == QString("1") ? BarState::Practising : BarState::NotSeen)
            << c.period;
    }
    Find<QComboBox>("Periodo")->setCurrentIndex(Days7);
    // In the last 7 days only N counts, and one showing of N makes no letter known.
    EXPECT_EQ(Text("Riassunto"), "Anna non conosce ancora bene nessuna lettera.\n"
                                 "Da esercitare: N.");
}

TEST_F(FormProgressiTest, ExportWritesThePeriodsTableWhereTheAdultChose) {
    Write(Fixture());
    // Z is 20 days old, so in the 7-day export its row has zeros.
    Write({Key(kNow - 20 * kSecondsPerDay, U'Z', U'Z', true)});
    Open(Days7);
    const fs::path out = folder / "tabella.csv";
    // One scripted answer, consumed by this click. The second click below finds none and is
    // treated as cancelled.
    dialogs.saveAnswers = {QString::fromStdString(out.string())};
    Find<QPushButton>("Esporta")->click();
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].title, quirlano::kExportTitle);
    // The suggested name is built from the child's name and ends up in some folder, so only its
    // end is compared.
    EXPECT_TRUE(dialogs.saves[0].suggested.endsWith("/Progressi di Anna.csv"));
    EXPECT_EQ(dialogs.saves[0].filter, quirlano::kExportFilter);
    const std::string csv = fakes::ReadBytes(out);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "lettera;mostrata;giusta_al_primo;percentuale;mediana_ms;confusioni");
    // In the CSV the confusions are joined with commas because the semicolon separates fields. The
    // share is a whole number and the median is in milliseconds. B's row lists a fourth confusion,
    // v for b, which does not appear in B's table row in the first test.
    EXPECT_NE(csv.find("\nB;2;1;50;800;d al posto di b: 3 volte, p al posto di b: 1 volta, q al "
                       "posto di b: 1 volta, v al posto di b: 1 volta\n"),
              std::string::npos)
        << csv;
    // Unlike the table, the CSV writes 0 for the share of a letter never shown.
    EXPECT_NE(csv.find("\nZ;0;0;0;;\n"), std::string::npos) << csv; // 20 days ago: not in 7
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Cancelled: nothing written.
    fs::remove(out);
    Find<QPushButton>("Esporta")->click();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A folder in the way: said in Italian, and left alone.
    fs::create_directory(out);
    dialogs.saveAnswers = {QString::fromStdString(out.string())};
    Find<QPushButton>("Esporta")->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(quirlano::kExportFailed))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(fs::is_directory(out));
}

TEST_F(FormProgressiTest, DeleteAfterConfirmingEmptiesTheRecordsAndTheView) {
    Write(Fixture());
    Open();
    auto* erase = Find<QPushButton>("Cancella");
    EXPECT_EQ(erase->text(), "&Cancella i dati di Anna");
    // The first confirmation is answered no. The question names the child, and the file and the
    // view stay as they were.
    dialogs.confirmAnswers = {false};
    erase->click();
    EXPECT_EQ(dialogs.questions, QStringList{quirlano::kDeleteQuestion.arg(kAnna)});
    EXPECT_EQ(progress::ReadRecords(file).size(), Fixture().size());
    EXPECT_EQ(Row('A')[1].toStdString(), "3");

    dialogs.confirmAnswers = {true};
    erase->click();
    EXPECT_FALSE(fs::exists(file));
    // After a confirmed delete the file is gone and every part of the view falls back to its empty
    // texts.
    EXPECT_EQ(Text("Riassunto"), "Non c'è ancora niente da mostrare: quando Anna avrà giocato, "
                                 "qui si vedrà come va con le lettere.");
    EXPECT_EQ(Row('A'), (QStringList{"A", "0", "", "", ""}));
    EXPECT_EQ(Chart()->bars()[0].state, BarState::NotSeen);
    EXPECT_EQ(Text("Parole"), "Nessuna parola finita.\nNessuna lettera sbagliata nelle parole.");
    // With no data left, the delete button is disabled.
    EXPECT_FALSE(erase->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FormProgressiTest, ADeleteThatFailsIsSaidAndKeepsTheView) {
    Write(Fixture());
    Open();
    // Something else in the file's place since the window read it.
    fs::remove(file);
    fs::create_directories(file);
    Find<QPushButton>("Cancella")->click();
    EXPECT_EQ(dialogs.messages,
              QStringList{quirlano::kDeleteFailed.arg(kAnna) + "non è un file normale"});
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(Row('A')[1].toStdString(), "3");
    EXPECT_TRUE(Find<QPushButton>("Cancella")->isEnabled());
}

TEST_F(FormProgressiTest, AFileThatCannotBeReadOrIsHugeIsSaidADamagedOneShowsWhatCanBeRead) {
    // A directory where the file should be cannot be read. The warning label says so, and the
    // summary shows the empty state.
    fs::create_directories(file); // a folder where the file should be
    Open();
    EXPECT_TRUE(Find<QLabel>("Avviso")->isVisible());
    EXPECT_EQ(Text("Avviso"), quirlano::kRecordsUnreadable.arg(kAnna).toStdString());
    EXPECT_TRUE(Text("Riassunto").starts_with("Non c'è ancora niente da mostrare"));
    w.reset();

    fs::remove(file);
    // A file in which only the two RecordLine records are whole. Lines with bad bytes, an
    // impossible date or a truncated tail are skipped, giving row A as 1, 0%, 0,9 s and one
    // confusion.
    std::string bytes = std::string(progress::kHeader) + "\n";
    bytes += progress::RecordLine(Key(kNow - 60, U'A', U'B', true));
    bytes += std::string("lettera;\xff\xfe;;;\n") + std::string(100000, 'x') + "\n";
    bytes += "lettera;2026-13-45T99:00:00;A;A;giusto;sì;5;;;;;;;;\n";
    bytes += progress::RecordLine(Key(kNow - 30, U'A', U'A', false));
    bytes += "lettera;2026-12-13T17:"; // cut short
    fakes::WriteBytes(file, bytes);
    Open();
    // A damaged file that still gives records raises no warning.
    EXPECT_FALSE(Find<QLabel>("Avviso")->isVisible());
    EXPECT_EQ(Row('A'), (QStringList{"A", "1", "0%", "0,9 s", "b al posto di a: 1 volta"}));
    w.reset();

    // Larger than is ever read: its beginning is shown, and that it is only the beginning.
    fs::resize_file(file, progress::kMaxReadBytes + 1);
    Open();
    EXPECT_EQ(Text("Avviso"), quirlano::kRecordsCut.arg(kAnna).toStdString());
    EXPECT_EQ(Row('A')[1].toStdString(), "1");
}

// Everything at once on an old 800 x 600 screen, the buttons included.
TEST_F(FormProgressiTest, ItFitsAnOldScreen) {
    Write(Fixture());
    Open();
    // The minimum size hint leaves 40 pixels spare each way inside 800 x 600.
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), 760);
    EXPECT_LE(least.height(), 560);
    EXPECT_LE(w->width(), 800);
    EXPECT_LE(w->height(), 600);
    for (const char* name : {"Riassunto", "GraficoLettere", "TabellaLettere", "Parole", "Chiudi"}) {
        QWidget* control = Find<QWidget>(name);
        // Each control's rectangle, mapped into window coordinates, must lie wholly inside the
        // window and have some height.
        const QRect where(control->mapTo(w.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(w->rect().contains(where)) << name;
        EXPECT_GT(control->height(), 0) << name;
    }
}

// On a larger screen it opens with every letter's row in view; on a small one it stays on it.
TEST_F(FormProgressiTest, OpensWithTheWholeTableWhereTheScreenAllows) {
    Write(Fixture());
    for (const char* name : {"1920x1080", "800x600"}) {
        SCOPED_TRACE(name);
        QScreen* screen = fakes::ScreenNamed(name);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        QWidget owner;
        // The form gets the owner as its parent, so it opens on the screen the owner was put on.
        fakes::PutOn(owner, *screen);
        quirlano::FormProgressi form(
            file, kAnna, dialogs, [] { return kNow; }, &owner);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QSize room = screen->availableGeometry().size();
        EXPECT_LE(form.width(), room.width());
        EXPECT_LE(form.height(), room.height());
        auto* table = fakes::Find<QTableWidget>(&form, "TabellaLettere");
        if (std::string(name) == "1920x1080") {
            // On the large screen, zero as the scroll maximum means all 26 rows and all columns
            // fit without scrolling.
            EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << "rows out of view";
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "columns out of view";
        }
    }
}

TEST_F(FormProgressiTest, EscapeAndChiudiClose) {
    Open();
    // Escape rejects the dialog, and a second Open builds a fresh window for the Chiudi button.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    Open();
    Find<QPushButton>("Chiudi")->click();
    EXPECT_FALSE(w->isVisible());
}

} // namespace
