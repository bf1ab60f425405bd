// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/progress/recorder.h"
#include "quirlano/progress/summary_view.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace platform {
class Dialogs;
}

namespace quirlano {

class LetterChart;

inline const QString kExportTitle = QStringLiteral("Esporta la tabella delle lettere");
inline const QString kExportFilter = QStringLiteral("Tabella per fogli di calcolo (*.csv)");
inline const QString kExportFailed = QStringLiteral("Non riesco a esportare la tabella: ");
inline const QString kDeleteQuestion =
    QStringLiteral("Cancellare tutti i dati dei progressi di %1? Non si potranno più recuperare.");
inline const QString kDeleteFailed = QStringLiteral("Non riesco a cancellare i dati di %1: ");
inline const QString kRecordsUnreadable =
    QStringLiteral("Non riesco a leggere il file dei progressi di %1: qui manca quello che "
                   "contiene.");
inline const QString kRecordsCut = QStringLiteral(
    "Il file dei progressi di %1 è molto grande: qui si vede solo la sua prima parte.");

// The adults' summary of one child's play, from the records read once at opening: the
// sentences, the chart, the table per letter and the word game, for the period chosen.
class FormProgressi final : public QDialog {
    Q_OBJECT

public:
    FormProgressi(std::filesystem::path recordFile, QString child, platform::Dialogs& dialogs,
                  progress::LocalNow now, QWidget* parent = nullptr);

private:
    void BuildControls();
    QWidget* BuildTable();
    // As large as it asks to be, within the screen.
    void FitToScreen();
    // The view of the records for the period chosen, shown.
    void ShowView();
    void Export();
    void Delete();

    std::filesystem::path file_;
    QString child_;
    platform::Dialogs& dialogs_;
    progress::LocalNow now_;
    std::vector<progress::Record> records_;
    progress::SummaryView view_;

    QLabel* sentences_ = nullptr;
    QLabel* problem_ = nullptr;
    QComboBox* period_ = nullptr;
    LetterChart* chart_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* words_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace quirlano
