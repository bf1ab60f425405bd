// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/dictionary/dictionary.h"
#include "quirlano/letters/cue.h"
#include "quirlano/letters/letter_table.h"
#include "settings/settings.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace platform {
class Dialogs;
class SystemVoice;
} // namespace platform

namespace speech {
class Parlatore;
}

namespace quirlano {

// The program-wide data of the alphabet game, shared by its windows.
struct QUIRLANO1 {
    LetterTable letters;
    SectionTable sections;
    // The word of the word game; empty until the first draw.
    QString currentWord;
    // Speed, speaker patch and Romagna E as the settings file last gave them, and the two check
    // marks it sets: englishLetters is menuxy's, adultNames MenuESSE's.
    settings::QuirlanoSettings settings;
    // MenuMic's check mark: speak with the system voice. On at every start; never stored.
    bool systemVoice = true;
};

// What GameSpeak and the game's file routines talk to.
struct GameMachine {
    std::filesystem::path folder;
    platform::Dialogs& dialogs;
    platform::SystemVoice& voice;
};

enum class Spoken {
    Done,  // spoken, or handed to the system voice, or refused by it with its message shown
    Fatal, // the letter table was missing and could not be written: the program must end
};

// The alphabet game's single way of speaking a text. Before every text it reads the settings
// file and the letter table again, so changes made meanwhile in vocimbox or in the table take
// effect at once; it lower-cases `text` in place. With the system voice it returns as soon as
// the voice has the text; with the parlatore when the last unit has been spoken, handling no
// window events in between.
//
// The system voice would fall behind a quick child: `cue` decides what becomes of the texts it
// still has. A new group stops them all; a reproach about what the last text, still pending,
// reproached is not said again. The parlatore says every text, as the game waits for it.
class GameVoice {
public:
    GameVoice(QUIRLANO1& data, GameMachine machine, speech::Parlatore& parlatore)
        : data_(data), m_(std::move(machine)), parlatore_(parlatore) {}

    Spoken GameSpeak(QString& text, const Cue& cue = Cue::Follows());

    // The settings file into data.settings; a speed found there goes to the system voice too.
    void ReadSettings();
    // The letter table into data.letters. Fatal: the program must end.
    LetterTableLoad LoadLetterTable();

private:
    QUIRLANO1& data_;
    GameMachine m_;
    speech::Parlatore& parlatore_;
    // The last text given to the system voice, when it was a reproach.
    std::optional<Cue> lastReproach_;
};

// What the system voice's failure says, each time it fails.
inline const QString kVoiceBusy =
    QStringLiteral("Ciao, sono il 'parlatore' la mia voce e' gia' usata da qualcun'altro'");

} // namespace quirlano
