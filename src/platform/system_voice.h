// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

namespace platform {

// The system's text-to-speech voice, which the alphabet game can use instead of the parlatore.
class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    // Starts speaking and returns at once; a text given while the voice still speaks waits its
    // turn. False when the voice cannot speak (no voice data, the engine or the sound device
    // failing): the text is dropped.
    virtual bool speak(const QString& text) = 0;
    // Words per minute, 130..290.
    virtual void setSpeed(int wordsPerMinute) = 0;
    // Returns once what it was given has been heard, or after `limit`: a program that says
    // goodbye waits for it before it ends.
    virtual void finish(std::chrono::milliseconds limit) { (void)limit; }
};

} // namespace platform
