// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls.h"
#include "platform/machine.h"
#include "quirlano/progress/recorder.h"
#include "quirlano/quirlano1.h"
#include "quirlano/words/word_turn.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QLineEdit;
class QMenuBar;
class QToolButton;

namespace quirlano {

inline const QString kWordTitle = QStringLiteral("Quirlano - Gioco con le parole");
extern const QString kWordHelp;
// The controls that end the program, off while the game is locked for a child.
inline const QStringList kWordAdultControls = {QStringLiteral("Command3d3")};

// The word game's window: a word of 5 to 8 letters, spoken, laid out letter by letter under the
// pictures of the letter table, typed by the child one cell after the other. Shown modal by the
// main window.
class Form1 : public QDialog {
    Q_OBJECT

public:
    // Speaks a text through the game's voice; false when the program must end.
    using Speak = std::function<bool(QString, const Cue&)>;
    // Opens the dictionary manager modal over `parent`; false when the program must end.
    using OpenDictionary = std::function<bool(QWidget* parent)>;

    Form1(QUIRLANO1& data, platform::Machine machine, Speak speak, OpenDictionary openDictionary,
          QWidget* parent = nullptr);

    // Where each judged cell is kept; none keeps nothing.
    void setRecorder(progress::ProgressRecorder* recorder) { recorder_ = recorder; }

    // `cue`: the word opens a group of its own, or follows the last cell's "Bene".
    void NewWord(const Cue& cue = Cue::NewGroup());
    void CheckLetter(int cell);

    // Left with "Esci", or the voice failed for good: the whole program ends, without farewell.
    bool endRequested() const { return ending_; }
    // The cells of the word now shown.
    int cellsInUse() const;
    // How much larger than its design the window is drawn, to fill the screen it is on.
    double zoom() const { return zoom_; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void BuildMenus();
    void LayOut();
    void Rezoom();
    void ApplyZoom(double zoom);
    // Design pixels on screen.
    int Z(double designPixels) const;
    // The left edge of cell `j` of a row of `cells`, centred in the window.
    int CellLeft(int j, int cells) const;
    std::optional<QImage> CellPicture(QChar letter) const;
    PictureScale Scale() const;
    // Where the child types now: the cell it was in, else the first one still empty.
    QWidget* TypingCell() const;
    void Help();
    void OpenManager();
    void End();
    bool Say(const QString& text, const Cue& cue = Cue::Follows());

    // The row of cells for a new word, as DrawWord gave it.
    void BuildRow(const QString& word);

    QUIRLANO1& data_;
    WordTurn turn_;
    platform::Machine m_;
    Speak speak_;
    OpenDictionary openDictionary_;
    progress::ProgressRecorder* recorder_ = nullptr;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    bool started_ = false;
    bool building_ = false;
    bool closing_ = false;
    bool ending_ = false;
    int cell_ = 0;       // the cell the child was typing in
    double zoom_ = 0;    // none yet: the first Rezoom lays everything out
    int menuHeight_ = 0; // the menu bar's height at zoom 1

    std::array<PictureBox*, 8> Picture1{};
    std::array<LetterLabel*, 8> Label4{};
    std::array<QLineEdit*, 8> Text1{};
    QToolButton* Command3d1 = nullptr;
    QToolButton* Command3d2 = nullptr;
    QToolButton* Command3d3 = nullptr;
    QToolButton* Command3d4 = nullptr;
    PictureBox* Picture2 = nullptr;
};

} // namespace quirlano
