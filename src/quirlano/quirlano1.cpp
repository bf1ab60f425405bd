// SPDX-License-Identifier: GPL-3.0-or-later
#include "quirlano1.h"

#include "platform/dialogs.h"
#include "platform/system_voice.h"
#include "speech/engine.h"

namespace quirlano {

// A speed reaches the system voice only when the settings file actually held one, which speedRead
// reports.
void GameVoice::ReadSettings() {
    bool speedRead = false;
    settings::ReadSettings(m_.folder, data_.settings, &speedRead);
    if (speedRead)
        m_.voice.setSpeed(data_.settings.speed);
}

LetterTableLoad GameVoice::LoadLetterTable() {
    return quirlano::LoadLetterTable(m_.folder, data_.letters, m_.dialogs);
}

// The settings and the letter table are reloaded before each text; a fatal table load returns
// before anything is spoken.
Spoken GameVoice::GameSpeak(QString& text, const Cue& cue) {
    ReadSettings();
    if (LoadLetterTable() == LetterTableLoad::Fatal)
        return Spoken::Fatal;
    text = text.toLower();
    if (data_.systemVoice) {
        // The voice speaks in order: while anything is pending, so is the last text given.
        if (cue.kind == Cue::Kind::Reproach && lastReproach_ == cue && m_.voice.pending())
            return Spoken::Done;
        // Only a reproach is remembered, so any other text clears it, and a later identical
        // reproach is spoken again.
        lastReproach_.reset();
        if (cue.kind == Cue::Kind::Reproach)
            lastReproach_ = cue;
        // A new group cuts off queued speech; every other text waits its turn.
        const auto mode = cue.kind == Cue::Kind::NewGroup ? platform::SpeakMode::Interrupt
                                                          : platform::SpeakMode::Wait;
        // Not remembered: the next text tries the voice again.
        if (!m_.voice.speak(text, mode))
            m_.dialogs.message(kVoiceBusy);
        return Spoken::Done;
    }
    // Without the system voice, the text goes to the parlatore with the speed, patch and Romagna
    // flags from the settings just read.
    const settings::QuirlanoSettings& s = data_.settings;
    parlatore_.SpeakUnits(text, speech::FixedParams(s.speed, s.patchOn(), s.romagnaOn()));
    return Spoken::Done;
}

} // namespace quirlano
