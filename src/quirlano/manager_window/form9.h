// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/manager/word_manager.h"

#include <QColor>
#include <QDialog>
#include <QRect>

#include <array>
#include <filesystem>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

namespace quirlano {

// A progress bar drawn by hand: a dark-blue box from the left edge over a yellow or plain
// background.
class ProgressPicture final : public QWidget {
public:
    using QWidget::QWidget;
    void fillYellow();              // the whole bar yellow, no box
    void clearBar();                // the background colour, no box
    void showDone(double fraction); // the box, 0 to 1 of the width

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool yellow_ = false;
    double done_ = 0;
};

// The dictionary manager: lists the words of the dictionary file by length, adds and deletes
// words in its lists, and rewrites the file from them. Shown modal; each opening reads the
// file afresh.
class Form9 : public QDialog {
    Q_OBJECT

public:
    // `sections` is the program's section table: read here, reloaded by a rewrite.
    Form9(std::filesystem::path folder, platform::Dialogs& dialogs, SectionTable& sections,
          QWidget* parent = nullptr);
    ~Form9() override;

    // A rewrite left no dictionary file: the message has been shown, the dialog has closed,
    // and the program must end.
    bool fatal() const { return fatal_; }

    void ReadAllWords();
    void AddWord();
    void DeleteWord();
    void RebuildDictionary();

    const WordManager& words() const { return words_; }
    // The list that DeleteWord works on, 0 to 7.
    int currentList() const { return current_; }
    // How much larger than its design the window is drawn on its screen.
    double zoom() const { return zoom_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Rewrite;
    void BuildControls();
    // The label, list and count of words of length row + 3.
    void BuildRow(int row);
    // `w` named, with its place in twips.
    void Place(QWidget* w, const QString& name, const QRect& twips);
    QLabel* PlaceLabel(const QString& name, const QRect& twips, Qt::Alignment align);
    // Lays the window out again, enlarged for the screen it is on, and centres it there, when
    // that screen wants another zoom, resolution or pixel ratio than the last one.
    void FitScreen();
    void OpenTypingBox();
    void HideTypingBox();
    void Leave();
    void SetReading(bool reading);
    void SetWriting(bool writing);
    void ShowTotal();
    // Dark red: the lists no longer match the file that was read.
    void MarkChanged(QLabel* label);
    // The program's own changes to the lists' text fields: not a choice of the user.
    void Fill(int row, const QStringList& words, const QString& shown);
    int Px(double twips) const;
    int Py(double twips) const;

    std::filesystem::path folder_;
    platform::Dialogs& dialogs_;
    SectionTable& sections_;
    WordManager words_;
    // Pixels a twip, the zoom included.
    double pxX_ = 1.0 / 15;
    double pxY_ = 1.0 / 15;
    double zoom_ = 1;
    double ratio_ = 1; // the device pixel ratio the picture was drawn for
    bool fitted_ = false;
    // Each control with its place in twips.
    std::vector<std::pair<QWidget*, QRect>> placed_;
    int current_ = 2; // the first list shown, 5 letters, until the user picks one
    bool readPending_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool stopReading_ = false;
    bool filling_ = false;
    bool fatal_ = false;

    QLabel* Picture2 = nullptr;
    QLabel* Label3 = nullptr;
    ProgressPicture* Picture1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command2 = nullptr;
    std::array<QLabel*, 8> Label1{};
    std::array<QComboBox*, 8> Combo1{};
    std::array<QStringListModel*, 8> models_{};
    std::array<QLabel*, 8> Label2{};
};

} // namespace quirlano
