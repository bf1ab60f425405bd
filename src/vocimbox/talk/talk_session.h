// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/machine.h"
#include "settings/settings.h"
#include "speech/durations.h"
#include "speech/engine.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vocimbox {

inline const QString kGreeting = QStringLiteral("Ciao, sono io che parlo.");
inline constexpr std::size_t kMaxTextFileBytes = 32000;

// The talking program without its window: when an activation runs and what it does, the
// sentence to speak, the settings file and the text files.
class TalkSession {
public:
    explicit TalkSession(platform::Machine machine) : m_(std::move(machine)) {}

    // Measures the recordings and makes the voice; on failure there is no voice and the
    // result names the missing recording.
    speech::MeasureResult LoadVoice();
    speech::Parlatore* voice() { return voice_ ? &*voice_ : nullptr; }

    // What an activation of the window does.
    struct Activation {
        // The settings to show, from the file; none while the screen holds unsaved ones.
        std::optional<settings::VocimboxSettings> settings;
        bool greet = false; // the first one: say the greeting before emptying the box
    };
    // Another window of the program (the information dialog) is being shown.
    void OtherWindowShown() { otherWindowShown_ = true; }
    // Whether the window's activation runs: the first, and the first after another window of
    // the program was shown. Message boxes, the file-name question and other programs do not
    // count, so they never wipe the text box.
    bool ActivationDue() const;
    // Whether the other window's closing must run the activation itself: not every desktop
    // activates the window again, and before the first showing there is nothing to activate.
    bool ActivationDueAfterOtherWindow() const { return activatedOnce_ && ActivationDue(); }
    // `shown`: the settings on screen, what the file's missing keys leave.
    Activation Activate(const settings::VocimboxSettings& shown);

    // Stores the settings; a failure is told once for the same choices, and until a write goes
    // through the activation leaves the screen as it is.
    void SaveSettings(const settings::VocimboxSettings& s);

    // The sentence to speak, lower-cased; none, with a message, when the box is empty.
    std::optional<QString> Sentence(const QString& typed);

    // Asks for a text file and returns its lines joined; none (with a message when it could not
    // be read) when there is nothing to put in the box.
    std::optional<QString> LoadTextFile();

    // The program is ending: the sentence is cut at once.
    void Close();
    bool closing() const { return closing_; }

private:
    platform::Machine m_;
    std::optional<speech::Parlatore> voice_;
    bool activatedOnce_ = false;
    bool otherWindowShown_ = false;
    // The last write of the settings file failed: what the screen shows is newer than the
    // file, and holds until a write goes through.
    std::optional<settings::VocimboxSettings> unsaved_;
    bool closing_ = false;
};

} // namespace vocimbox
