// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine.h"
#include <QList>

#include "units.h"

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/sound_out.h"

namespace speech {

// Each function returns its captured value. pumpEvents and mouth stay empty, so PlayUnit neither
// runs window events nor reports mouth shapes.
EngineParams FixedParams(int speed, bool speakerPatch, bool romagnaE) {
    return {[speed] { return speed; }, [speakerPatch] { return speakerPatch; },
            [romagnaE] { return romagnaE; }, nullptr, nullptr};
}

// The UTF-8 bytes are decoded to code points. Any control character, DEL, a character outside
// cp1252 or one of the listed path characters makes the name unplayable; an empty name is
// unplayable too.
bool IsPlayableUnitName(std::string_view unit) {
    if (unit.empty())
        return false;
    const QString name = QString::fromUtf8(unit.data(), qsizetype(unit.size()));
    for (char32_t c : name.toUcs4()) {
        if (c < 0x20 || c == 0x7F || !platform::InCp1252(c))
            return false;
        if (std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos)
            return false;
    }
    return true;
}

Parlatore::Parlatore(std::filesystem::path programFolder, const UnitDurations& durations,
                     platform::SoundOut& sound, platform::Clock& clock)
    : folder_(std::move(programFolder)), durations_(durations), sound_(sound), clock_(clock) {}

// This overload lists the voice folder again for this single unit.
void Parlatore::PlayUnit(std::string_view unit, const EngineParams& params) {
    PlayUnit(unit, params, Recordings());
}

platform::FolderListing Parlatore::Recordings() const {
    return platform::FolderListing(platform::PathForWriting(folder_, "wav"));
}

void Parlatore::PlayUnit(std::string_view unit, const EngineParams& params,
                         const platform::FolderListing& recordings) {
    // Three cases come out of this step. Punctuation keeps its empty key: no sound, then a 0.2 s
    // pause. A playable unit with no recording in the folder stays silent but keeps its key, and
    // so its cell's pause.
    std::string key = UnitKey(unit);
    if (!key.empty()) {
        if (IsPlayableUnitName(unit)) {
            if (const auto file = recordings.find(std::string(unit) + ".wav"))
                sound_.start(*file);
        } else {
            // Cannot be a file name: a silent unit, timed like a blank.
            key = "sp";
        }
    }
    // The pause is counted from just after the sound starts, so time spent in mouth and pumpEvents
    // comes out of it rather than adding to it.
    const double t0 = clock_.now();
    if (params.mouth)
        params.mouth(MouthShape(key));
    if (params.pumpEvents)
        params.pumpEvents();
    const double pause = PauseSeconds(key, durations_, params.speed ? params.speed() : 150);
    // With the speaker patch on, the call returns right after starting the sound and skips the
    // pause.
    if (aborted_ || (params.speakerPatch && params.speakerPatch()))
        return;
    if (params.pumpEvents)
        params.pumpEvents();
    // This is checked again because the events just run may have called abort().
    if (!aborted_)
        clock_.sleepUntil(t0 + pause);
}

void Parlatore::SpeakUnits(const QString& text, const EngineParams& params) {
    // speaking_ blocks a nested call from a handler run by pumpEvents. Once aborted_ is set, every
    // later text is refused.
    if (speaking_ || aborted_)
        return;
    speaking_ = true;
    // A stop left over from an earlier text is cleared here. It is checked after each unit, so the
    // unit being played still ends with its pause.
    stop_ = false;
    // Listed once a text: a text is many lookups in the same folder.
    const platform::FolderListing recordings = Recordings();
    TextToUnits units(text, params.romagnaE);
    while (auto unit = units.next()) {
        PlayUnit(*unit, params, recordings);
        if (stop_)
            break;
    }
    speaking_ = false;
}

} // namespace speech
