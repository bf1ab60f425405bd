// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls.h"
#include "lock_keeper.h"
#include "platform/machine.h"
#include "quirlano/layout/letter_window_layout.h"
#include "quirlano/letters/letter_turn.h"
#include "quirlano/progress/recorder.h"
#include "quirlano/quirlano1.h"
#include "quirlano/texts/dictionary_texts.h"
#include "speech/engine.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quirlano {

inline const QString kMainTitle = QStringLiteral("Quirlano - Gioco con lettere");
inline const QString kFarewell = QStringLiteral("Arrivederci alla prossima volta.");
inline const QString kNoVocimbox = QStringLiteral(
    "Non trovato Programma per configurare e provare la sintesi vocale! (vOCIMBOX.exe) "
    "controllare l'installazione e riprovare.");
inline const QString kNoUlvario = QStringLiteral(
    "Non trovato Programma per configurare e provare la sintesi vocale! (Parla_Ulvario.exe) "
    "controllare l'installazione e riprovare.");
extern const QString kQuickHelp;
inline const QString kChildPrompt =
    QStringLiteral("Chi gioca? Scegli il nome dalla lista o scrivine uno nuovo:");
inline const QString kChildTitle = QStringLiteral("Bambino che gioca");
inline const QString kChildRefused = QStringLiteral(
    "Questo nome non va bene: può avere solo lettere, spazi e apostrofi, al massimo 30 "
    "caratteri, e deve cominciare con una lettera.");
inline const QString kChildNotRemembered =
    QStringLiteral("Non riesco a ricordare il bambino scelto per la prossima volta: ");

// The alphabet game's main window: the letter game, and the way to everything else.
class Form1a : public QMainWindow {
    Q_OBJECT

public:
    // `makeInfo` makes the information dialog, which the window shows without waiting for it.
    Form1a(platform::Machine machine, std::function<QDialog*()> makeInfo);
    ~Form1a() override;

    // The start-up before the window is shown. False when the program must end: the message
    // has been shown.
    bool Load();

    // `cue`: the name opens a group of its own, or follows a praise.
    void DrawLetter(const Cue& cue = Cue::NewGroup());
    void JudgeKey();

    // The word game and the dictionary manager, shown modal; tests put their own in place.
    void setWordGame(std::function<void()> open) { openWordGame_ = std::move(open); }
    void setDictionaryManager(std::function<void()> open) { openDictionary_ = std::move(open); }
    void OpenWordGame();
    // The dictionary manager over `parent`; false when the program must end.
    bool OpenDictionary(QWidget* parent);

    // How the child lock takes the keyboard; tests put their own in place.
    void setKeyboardGrab(KeyboardGrab grab);
    bool childLocked() const;

    QUIRLANO1& data() { return data_; }
    const LetterTurn& turn() const { return turn_; }
    // The playing child's progress, which the word game adds to as well.
    progress::ProgressRecorder& progress() { return progress_; }
    // The game can no longer speak (the letter table could not be written): it is ending.
    bool failed() const { return failed_; }
    // Screen pixels per twip, across and down, the zoom included.
    double pixelsPerTwipX() const { return pxX_; }
    double pixelsPerTwipY() const { return pxY_; }
    // How much larger than its design the window is drawn, to fill the screen it is on.
    double zoom() const { return zoom_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void BuildMenus();
    void LayOut();
    // What the layout is made for: the window's size and frame, its zoom and its answer face.
    LetterWindowRoom Room() const;
    // The zoom at which the design fills the screen; everything placed and drawn again at it.
    void Rezoom();
    void ApplyZoom(double zoom);
    void ShowDesignState();
    void PlayWords();
    // The title picture and the icons, drawn once the window shows.
    void Decorate();
    // GameSpeak, then the check marks that the settings file may have changed.
    // False when the program is ending.
    bool Speak(QString text, const Cue& cue = Cue::Follows());
    void SyncCheckMarks();
    void StartProgram(const QString& name, const QString& failure);
    void Open(const QUrl& url);
    void OpenHelpPage();
    void ShowInfo();
    void QuickHelp();
    void Farewell();
    void EndNow();
    // The lock's menu item, and the lock kept for the windows.
    void AddChildLock(QMenu* options);
    void ToggleChildLock();
    // The item that chooses who is playing, its caption naming the child.
    void AddChildChoice(QMenu* options);
    void ChooseChild();
    // The adults' summary of the chosen child's play, modal.
    void ShowProgress();
    std::optional<QImage> LoadPicture(const QString& name) const;
    std::optional<QImage> TitlePicture() const;

    platform::Machine m_;
    std::function<QDialog*()> makeInfo_;
    std::function<void()> openWordGame_;
    std::function<void()> openDictionary_;
    QUIRLANO1 data_;
    speech::Parlatore parlatore_;
    GameVoice voice_;
    LetterTurn turn_;
    progress::ProgressRecorder progress_;
    QPointer<QDialog> info_;
    // Each control, and its face at zoom 1, in the design's order.
    std::array<QWidget*, kLetterControls> controls_{};
    std::array<QFont, kLetterControls> faces_;
    int menuHeight_ = 0; // the menu bar's height at zoom 1
    double zoom_ = 0;    // none yet: the first Rezoom lays everything out
    double pxX_ = 1.0 / 15;
    double pxY_ = 1.0 / 15;
    // The picture file of the letter shown; empty for the title picture.
    QString shownPicture_;
    int draws_ = 0;
    bool closing_ = false;
    bool failed_ = false;
    bool layingOut_ = false;
    bool decorated_ = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    PictureBox* Picture1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3d1 = nullptr;
    QPushButton* Command3d2 = nullptr;
    QPushButton* Command3d3 = nullptr;
    QPushButton* Command3d4 = nullptr;
    QAction* MenuMic = nullptr;
    QAction* MenuESSE = nullptr;
    QAction* menuxy = nullptr;
    QAction* MenuBlocco = nullptr;
    QAction* MenuBambino = nullptr;
    LockKeeper* lockKeeper_ = nullptr;
};

} // namespace quirlano
