// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_session.h"

#include "platform/dialogs.h"
#include "platform/sound_out.h"
#include "platform/text_file.h"

namespace vocimbox {

// The durations are measured first because the voice is built from them. On failure `voice_` stays
// empty, so `voice()` returns null and `ActivationDue()` is false; the result goes back to the
// caller either way.
speech::MeasureResult TalkSession::LoadVoice() {
    speech::MeasureResult measured = speech::MeasureUnitDurations(m_.folder);
    if (measured.ok())
        voice_.emplace(m_.folder, measured.durations, m_.sound, m_.clock);
    return measured;
}

bool TalkSession::ActivationDue() const {
    // With a voice and no closing under way, the first activation always runs. After that, one
    // runs only once `OtherWindowShown()` has set the flag.
    return voice_ && !closing_ && (!activatedOnce_ || otherWindowShown_);
}

TalkSession::Activation TalkSession::Activate(const settings::VocimboxSettings& shown) {
    // Cleared here so that each later activation needs another `OtherWindowShown()` call.
    otherWindowShown_ = false;
    Activation a;
    // While a failed write is pending, `settings` stays empty, so the screen's newer choices are
    // not replaced by the older file.
    if (!unsaved_) {
        settings::VocimboxSettings s = shown;
        // Reading into a copy of `shown` means keys the file lacks keep the values on screen.
        settings::ReadSettings(m_.folder, s);
        a.settings = s;
    }
    a.greet = !activatedOnce_;
    activatedOnce_ = true;
    return a;
}

void TalkSession::SaveSettings(const settings::VocimboxSettings& s) {
    std::string error;
    if (settings::WriteSettings(m_.folder, s, &error)) {
        // A write that goes through ends the pending state, so the next activation reads the file
        // again.
        unsaved_.reset();
        return;
    }
    // Once is enough for the same choices: the bar loses the focus often.
    const bool told = unsaved_ && *unsaved_ == s;
    // `told` is computed before this assignment: a second failure with equal choices stays silent,
    // while different choices show the message again.
    unsaved_ = s;
    if (!told)
        m_.dialogs.message(
            QStringLiteral("Non è stato possibile salvare le impostazioni nel file %1: %2.\n\n"
                           "Le scelte fatte restano valide fino alla chiusura del programma.")
                .arg(QString::fromLatin1(settings::kSettingsFile.data(),
                                         qsizetype(settings::kSettingsFile.size())),
                     QString::fromStdString(error)));
}

std::optional<QString> TalkSession::Sentence(const QString& typed) {
    if (typed.isEmpty()) {
        m_.dialogs.message(QStringLiteral("Occorre prima inserire una frase"));
        return std::nullopt;
    }
    return typed.toLower();
}

std::optional<QString> TalkSession::LoadTextFile() {
    const QString name =
        m_.dialogs
            .input(QStringLiteral("Inserire nome file da caricare specificando tutto il percorso:"),
                   QStringLiteral("c:\\"), QString())
            .value_or(QString());
    // A cancelled or empty answer returns nothing and shows no message.
    if (name.isEmpty())
        return std::nullopt;
    std::filesystem::path path = name.toStdString();
    // Relative names are resolved against the program's folder, not the working directory.
    if (path.is_relative())
        path = m_.folder / path;
    const platform::SmallTextFile file = platform::ReadSmallTextFile(path, kMaxTextFileBytes);
    switch (file.status) {
    case platform::SmallTextFile::TooLong:
        m_.dialogs.message(QStringLiteral("File di testo troppo lungo!"));
        break;
    case platform::SmallTextFile::Unreadable:
        m_.dialogs.message(QStringLiteral("Nome di file o percorso non valido: ") + name);
        break;
    case platform::SmallTextFile::Ok: {
        QString joined = file.text;
        // Line breaks are dropped with no separator, so "ciao\r\nmondo" becomes "ciaomondo".
        joined.remove(QLatin1Char('\r'));
        joined.remove(QLatin1Char('\n'));
        return joined;
    }
    }
    // Reached only after the TooLong or Unreadable message.
    return std::nullopt;
}

void TalkSession::Close() {
    // Even in the middle of a sentence: the engine drops its pause and the recording still
    // sounding is cut.
    closing_ = true;
    if (voice_)
        voice_->abort();
    m_.sound.stop();
}

} // namespace vocimbox
