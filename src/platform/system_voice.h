// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

namespace platform {

// What a new text does to the texts the voice still has.
enum class SpeakMode {
    Wait,           // waits its turn behind them
    ReplaceWaiting, // the texts still waiting are dropped; the one being spoken ends whole
    Interrupt,      // the text being spoken stops at once and the waiting ones are dropped
};

// The system's text-to-speech voice, which the alphabet game can use instead of the parlatore.
class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    // Starts speaking and returns at once. False when the voice cannot speak (no voice data, the
    // engine or the sound device failing): the text is dropped.
    bool speak(const QString& text, SpeakMode mode = SpeakMode::Wait) { return say(text, mode); }
    // Words per minute, 130..290.
    virtual void setSpeed(int wordsPerMinute) = 0;
    // Returns once what it was given has been heard, or after `limit`: a program that says
    // goodbye waits for it before it ends.
    virtual void finish(std::chrono::milliseconds limit) { (void)limit; }
    // A text is being spoken or waits: what was given last has not been heard to its end.
    virtual bool pending() = 0;

private:
    // Pure, so that a voice that wraps another cannot forget to pass the mode on.
    virtual bool say(const QString& text, SpeakMode mode) = 0;
};

} // namespace platform
