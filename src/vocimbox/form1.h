// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/machine.h"
#include "settings/settings.h"
#include "speech/engine.h"
#include "vocimbox/talk/talk_session.h"

#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

namespace vocimbox {

inline const QString kTitle = QStringLiteral("Vocimbo");

// The talking program's window: type a sentence, hear it, watch the mouth move.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // `showInfo` shows the information dialog, modal.
    Form1(platform::Machine machine, std::function<void(QWidget* parent)> showInfo);
    ~Form1() override;

    // The start-up of the window, before it is shown. False when a recording of the voice is
    // missing: the message has been shown and the program must end.
    bool Load();

    // The speaking action of "&Parla".
    void Speak();

    speech::Parlatore* voice() { return talk_.voice(); }
    int mouth() const { return mouth_; }
    // How much larger than its design the window is drawn on its screen.
    double zoom() const { return zoom_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class SpeedBar;
    // The makers' home page, or the help page when the build names none.
    void OpenHomePage();
    // Shows the information dialog; the window's activation runs when it closes.
    void ShowInfo();
    void Activate();
    void ShowMouth(int shape);
    settings::VocimboxSettings ShownSettings() const;
    void ApplySettings(const settings::VocimboxSettings& s);
    void SaveSettings();
    void LoadTextFile();
    void CenterOnScreen();
    void BuildControls();
    void BuildSentence();
    void BuildPictureStores();
    void BuildSpeedBar();
    void BuildMenus();
    // A control at its design place, named as in the form; a label takes the labels' face too.
    void Place(QWidget* w, const char* name, QRect where);
    QLabel* AddLabel(const char* name, const QString& text, QRect where);
    // Lays the window out again, enlarged for the screen it is on, with its pictures drawn for
    // that screen's pixels; false when the screen wants the zoom and pixel ratio it has already.
    bool FitScreen();

    platform::Machine m_;
    std::function<void(QWidget* parent)> showInfo_;
    TalkSession talk_;
    int mouth_ = 4;

    QSize design_; // the window at zoom 1, menu bar included
    double zoom_ = 1;
    double ratio_ = 1; // the device pixel ratio the pictures were drawn for
    bool fitted_ = false;
    QFont labelFont_;
    // Each control with its place at zoom 1, and the labels in labelFont_.
    std::vector<std::pair<QWidget*, QRect>> placed_;
    std::vector<QLabel*> labelled_;
    std::array<QPixmap, 5> faces_;
    std::array<QIcon, 5> buttonIcons_;

    QWidget* central_ = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3d1 = nullptr;
    QPushButton* Command3d2 = nullptr;
    QPushButton* Command3d3 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* Picture2 = nullptr;
    std::array<QLabel*, 6> Picture1{};
    std::array<QLabel*, 5> Picture3{};
    QAction* MenuE = nullptr;
    QAction* MenuSPKR = nullptr;
};

} // namespace vocimbox
