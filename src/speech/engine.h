// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "durations.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {
class Clock;
class FolderListing;
class SoundOut;
} // namespace platform

namespace speech {

// What each program supplies to the engine. The functions are asked afresh each time the
// value is needed, so a change made while a text is spoken takes effect at once.
struct EngineParams {
    std::function<int()> speed;         // 130..290
    std::function<bool()> speakerPatch; // no pause after a unit
    std::function<bool()> romagnaE;     // asked at each plain "e"
    std::function<void()> pumpEvents;   // optional: run pending window events
    std::function<void(int)> mouth;     // optional: the mouth shape of each unit
};

// Fixed values and no hooks, for a caller that reads its options once per text.
EngineParams FixedParams(int speed, bool speakerPatch, bool romagnaE);

// The built-in voice: plays each unit's recording from the voice folder "wav" of the program
// folder and waits a pause set by the recording's size and the speed.
class Parlatore {
public:
    Parlatore(std::filesystem::path programFolder, const UnitDurations& durations,
              platform::SoundOut& sound, platform::Clock& clock);

    // Plays one unit and returns when its pause has ended.
    void PlayUnit(std::string_view unit, const EngineParams& params);

    // Speaks a text unit by unit; returns after the last pause, or after the unit during
    // which a stop was requested. A call made while a text is being spoken (from a handler
    // run by pumpEvents) is ignored.
    void SpeakUnits(const QString& text, const EngineParams& params);

    // The recordings' sizes, once they have been measured.
    void setDurations(const UnitDurations& durations) { durations_ = durations; }

    void requestStop() { stop_ = true; }
    // For a program that is ending: the unit being played ends without its pause, and nothing
    // is spoken any more.
    void abort() {
        aborted_ = true;
        stop_ = true;
    }
    bool stopRequested() const { return stop_; }
    bool speaking() const { return speaking_; }

private:
    // The voice folder's files, in any case of their names.
    platform::FolderListing Recordings() const;
    void PlayUnit(std::string_view unit, const EngineParams& params,
                  const platform::FolderListing& recordings);

    std::filesystem::path folder_;
    UnitDurations durations_;
    platform::SoundOut& sound_;
    platform::Clock& clock_;
    bool stop_ = false;
    bool speaking_ = false;
    bool aborted_ = false;
};

// Whether a unit name can name a recording file: printable, no path or reserved characters,
// and representable in the 8-bit character set of the voice files.
bool IsPlayableUnitName(std::string_view unit);

} // namespace speech
