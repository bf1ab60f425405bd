// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/audio_loader.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/program_folder.h"
#include "platform/random.h"
#include "platform/system_voice.h"
#include "platform_qt/qt_platform.h"
#include "speech/durations.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace app {

// What a program says before it ends because a recording of its voice is missing.
QString MissingRecordingMessage(const speech::MeasureResult& measured,
                                const std::filesystem::path& folder);

// Makes the system voice when it is first needed, so a program that never speaks with it opens
// no second sound stream.
class LazyVoice final : public platform::SystemVoice {
public:
    using Factory = std::function<std::unique_ptr<platform::SystemVoice>()>;
    explicit LazyVoice(Factory make) : make_(std::move(make)) {}
    void setSpeed(int wordsPerMinute) override;
    void finish(std::chrono::milliseconds limit) override;
    bool pending() override;

private:
    bool say(const QString& text, platform::SpeakMode mode) override;
    platform::SystemVoice* voice();

    Factory make_;
    std::unique_ptr<platform::SystemVoice> voice_;
};

// A program's start: Italian standard buttons, its own folder made current, and the real
// adapters of every port, made once here and lent to the windows.
class Program {
public:
    Program(QApplication& app, const QString& name, const QString& title,
            LazyVoice::Factory makeVoice);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    platform::Machine machine();
    // Message boxes then belong to `window`.
    void setMainWindow(QWidget* window) { dialogs_.setParent(window); }
    // Opens the sound output; called once the window shows, so the start does not wait for it.
    void prepareSound() { sound_.prepare(); }
    // Says why the per-user program folder could not be made, if it could not.
    void reportStartProblem();

private:
    platform::ProgramFolders folders_;
    LazySoundOut sound_;
    platform::SteadyClock clock_;
    platform::QtDialogs dialogs_;
    platform::QtDesktop desktop_;
    LazyVoice voice_;
    platform::SystemRandom random_;
};

// Shows the main window once its start-up has succeeded and runs the program; 1 when the
// start-up ended it (its message has been shown).
template <class Window> int RunMainWindow(QApplication& qapp, Program& program, Window& window) {
    program.setMainWindow(&window);
    program.reportStartProblem();
    if (!window.Load())
        return 1;
    window.show();
    window.activateWindow();
    QTimer::singleShot(0, &qapp, [&program] { program.prepareSound(); });
    return qapp.exec();
}

} // namespace app
