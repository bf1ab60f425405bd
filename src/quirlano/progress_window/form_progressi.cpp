// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_progressi.h"

#include "letter_chart.h"

#include "platform/dialogs.h"
#include "quirlano/progress/record_file.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quirlano {

namespace {

// The periods offered, in the order of the choice.
const progress::Window kPeriods[] = {progress::Window::Last7Days, progress::Window::Last30Days,
                                     progress::Window::Everything};

// Makes a wrapping label whose text can be selected with the mouse, named so the widget can be
// found by its object name.
QLabel* TextLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// AutoDefault is off so that a focused button does not become the dialog's default, which keeps
// Enter from pressing Export or Delete by accident.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// What the colours mean, each beside a square of its colour.
QString Legend() {
    // Each swatch is a filled square in the chart's own colour for the state, so the legend and
    // the bars cannot drift apart.
    const auto swatch = [](progress::BarState state, const QString& meaning) {
        return QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2")
            .arg(LetterChart::colour(state).name(), meaning);
    };
    return swatch(progress::BarState::Known, QStringLiteral("conosce")) +
           QStringLiteral(" &nbsp; ") +
           swatch(progress::BarState::Practising, QStringLiteral("da esercitare")) +
           QStringLiteral(" &nbsp; ") +
           swatch(progress::BarState::NotSeen, QStringLiteral("non ancora vista")) +
           QStringLiteral(" &nbsp; (altezza: giusta al primo colpo)");
}

// Asks for room for all its rows and columns, so that the window opens showing them all where
// the screen allows: parents compare the letters.
class WholeTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // The width sums all column widths, both frame edges and a vertical scroll bar's width, so a
    // scroll bar that appears does not cover the last column. The height sums the header, every
    // row and the frame.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return {horizontalHeader()->length() + frame + verticalScrollBar()->sizeHint().width(),
                horizontalHeader()->sizeHint().height() + verticalHeader()->length() + frame};
    }
};

} // namespace

// The order matters. The controls must exist before the read trouble is shown, and FitToScreen
// runs after ShowView so the size hint already reflects the filled table.
FormProgressi::FormProgressi(std::filesystem::path recordFile, QString child,
                             platform::Dialogs& dialogs, progress::LocalNow now, QWidget* parent)
    : QDialog(parent), file_(std::move(recordFile)), child_(std::move(child)), dialogs_(dialogs),
      now_(std::move(now)) {
    setObjectName(QStringLiteral("FormProgressi"));
    setWindowTitle(QStringLiteral("Progressi di %1").arg(child_));
    setSizeGripEnabled(true);
    BuildControls();
    // Read once: changing the period only summarises them again.
    progress::ReadTrouble trouble = progress::ReadTrouble::None;
    records_ = progress::ReadRecords(file_, &trouble);
    switch (trouble) {
    case progress::ReadTrouble::Unreadable:
        problem_->setText(kRecordsUnreadable.arg(child_));
        break;
    case progress::ReadTrouble::Cut:
        problem_->setText(kRecordsCut.arg(child_));
        break;
    case progress::ReadTrouble::None:
        break;
    }
    // The warning label takes space only when reading reported trouble.
    problem_->setVisible(!problem_->text().isEmpty());
    ShowView();
    FitToScreen();
}

// The dialog is capped at 90% of the screen's free area: a 1400×900 hint on a 1280×800 area gives
// 1152×720. With no screen, the size is left as it is.
void FormProgressi::FitToScreen() {
    if (const QScreen* where = screen())
        resize(sizeHint().boundedTo(where->availableGeometry().size() * 0.9));
}

void FormProgressi::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    sentences_ = TextLabel("Riassunto", this);
    QFont larger = sentences_->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    sentences_->setFont(larger);
    layout->addWidget(sentences_);
    problem_ = TextLabel("Avviso", this);
    layout->addWidget(problem_);

    auto* periodRow = new QHBoxLayout;
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("Periodo"));
    period_->addItems({QStringLiteral("Ultimi 7 giorni"), QStringLiteral("Ultimi 30 giorni"),
                       QStringLiteral("Tutto")});
    // Index 1 is Last30Days, following the order of kPeriods, which must match the item order
    // above.
    period_->setCurrentIndex(1);
    auto* periodLabel = new QLabel(QStringLiteral("&Periodo:"), this);
    periodLabel->setBuddy(period_);
    periodRow->addWidget(periodLabel);
    periodRow->addWidget(period_);
    periodRow->addStretch();
    layout->addLayout(periodRow);
    // A period change only re-summarises records_, which is already in memory; the file is not
    // read again.
    connect(period_, &QComboBox::currentIndexChanged, this, [this] { ShowView(); });

    chart_ = new LetterChart(this);
    // The chart keeps the height it asks for; the table takes the rest, to show every letter.
    layout->addWidget(chart_);
    auto* legend = new QLabel(Legend(), this);
    legend->setObjectName(QStringLiteral("Legenda"));
    legend->setWordWrap(true);
    layout->addWidget(legend);
    // Only the table gets stretch, so any extra height goes to it while the other rows keep their
    // hints.
    layout->addWidget(BuildTable(), 1);
    words_ = TextLabel("Parole", this);
    layout->addWidget(words_);

    auto* buttons = new QHBoxLayout;
    auto* exportButton = Button("Esporta", QStringLiteral("&Esporta ..."), this);
    delete_ = Button("Cancella", QStringLiteral("&Cancella i dati di %1").arg(child_), this);
    auto* close = Button("Chiudi", QStringLiteral("C&hiudi"), this);
    buttons->addWidget(exportButton);
    buttons->addWidget(delete_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
    connect(delete_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Tab moves from the period to the table, then to the three buttons; the table's own Tab
    // navigation is turned off below so Tab leaves it.
    QWidget* order[] = {period_, table_, exportButton, delete_, close};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    period_->setFocus();
}

QWidget* FormProgressi::BuildTable() {
    // The table has 26 rows, one per view row, and 5 columns, the same count ShowView fills from
    // each row's cells.
    table_ = new WholeTable(int(view_.rows.size()), 5, this);
    table_->setObjectName(QStringLiteral("TabellaLettere"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Lettera"), QStringLiteral("Mostrata"),
                                       QStringLiteral("Giusta al primo colpo"),
                                       QStringLiteral("Tempo mediano"),
                                       QStringLiteral("Al suo posto")});
    table_->verticalHeader()->hide();
    // Rows as tall as their text: the 26 letters then fit on a laptop's screen.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // The last column, with the longest texts (the confusions), takes the leftover width.
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setTabKeyNavigation(false);
    table_->setAlternatingRowColors(true);
    return table_;
}

void FormProgressi::ShowView() {
    // The clamp keeps the index inside kPeriods: an index of -1, when nothing is chosen, becomes
    // 0, which is Last7Days.
    const auto window = kPeriods[std::clamp(period_->currentIndex(), 0, 2)];
    // now_ is called on each refresh, so the window ends at the current time even when the dialog
    // has stayed open across midnight.
    view_ = progress::ViewOf(records_, window, now_(), child_);
    sentences_->setText(view_.sentences.join(QLatin1Char('\n')));
    chart_->setBars(view_.bars);
    // For a screen reader, which cannot see the bars: what they add up to.
    chart_->setAccessibleDescription(view_.sentences.join(QLatin1Char(' ')));
    for (int r = 0; r < int(view_.rows.size()); ++r) {
        const progress::LetterRow& row = view_.rows[std::size_t(r)];
        // The cell order must match the header labels set in BuildTable.
        const QString cells[] = {row.letter, row.shown, row.firstRight, row.median, row.confusions};
        for (int c = 0; c < 5; ++c) {
            // New items are made on every refresh; the table takes ownership of each one set.
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 1 to 3 (shown, percent, median) hold numbers and are right-aligned; the
            // letter and the confusions stay left.
            if (c > 0 && c < 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    words_->setText(view_.words.join(QLatin1Char('\n')));
    // Delete depends on records in memory, not on the period, so it stays enabled even when the
    // chosen window is empty.
    delete_->setEnabled(!records_.empty());
}

// The suggested file is in the home folder. The export writes the summary of the period now shown,
// not the raw records.
void FormProgressi::Export() {
    const QString suggested =
        QDir::home().filePath(QStringLiteral("Progressi di %1.csv").arg(child_));
    const auto chosen = dialogs_.saveFile(kExportTitle, suggested, kExportFilter);
    if (!chosen)
        return;
    std::string error;
    // encodeName turns the chosen name into the file system's local 8-bit encoding before it
    // becomes a path.
    if (!progress::ExportLetterTable(QFile::encodeName(*chosen).toStdString(), view_.summary,
                                     &error))
        dialogs_.message(kExportFailed + QString::fromStdString(error));
}

// A refused confirmation or a failed delete leaves records_ and the view unchanged. After a
// successful delete, the read warning no longer applies, and the empty records give the "nothing
// yet" sentence and disable Delete.
void FormProgressi::Delete() {
    if (!dialogs_.confirm(kDeleteQuestion.arg(child_)))
        return;
    std::string error;
    if (!progress::DeleteRecords(file_, &error)) {
        dialogs_.message(kDeleteFailed.arg(child_) + QString::fromStdString(error));
        return;
    }
    records_.clear();
    problem_->hide();
    ShowView();
}

} // namespace quirlano
