// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The voice options file shared by both programs, in the program folder.
inline constexpr std::string_view kSettingsFile = "vOCIMBOX.INI";
inline constexpr int kMinSpeed = 130;
inline constexpr int kMaxSpeed = 290;
inline constexpr int kStartSpeed = 150;

// The talking program's options: the check marks of its menu and its speed bar.
struct VocimboxSettings {
    bool patchSpeaker = false;
    int speed = kStartSpeed;
    bool romagnaE = true;
    bool operator==(const VocimboxSettings&) const = default;
};

// The alphabet game's copy of the options, as raw values where the file's numbers matter.
struct QuirlanoSettings {
    int patchSpeaker = 0; // on when not 0
    int speed = kStartSpeed;
    int romagnaE = -1; // on only when -1
    bool englishLetters = false;
    bool adultNames = false;

    bool patchOn() const { return patchSpeaker != 0; }
    bool romagnaOn() const { return romagnaE == -1; }
};

enum class ReadResult {
    Read,       // the file was read and its values applied
    Missing,    // there is no such file
    Unreadable, // the file is there but cannot be read: nothing was changed
};

// Reads the settings file of `folder` (its name in any case) into `s`. A missing file
// changes nothing for the talking program.
ReadResult ReadSettings(const std::filesystem::path& folder, VocimboxSettings& s);
// A missing file sets the alphabet game's defaults. `speedRead` tells whether the file held a
// speed, which the game then hands to the system voice too.
ReadResult ReadSettings(const std::filesystem::path& folder, QuirlanoSettings& s,
                        bool* speedRead = nullptr);

// The file's bytes as the talking program writes them: three lines, CR LF.
std::string FormatSettings(const VocimboxSettings& s);

// Rewrites the file crash-safely. On failure the old file is kept and `error` says why.
bool WriteSettings(const std::filesystem::path& folder, const VocimboxSettings& s,
                   std::string* error = nullptr);

// --- the parts of reading, for reuse and tests ---

enum class Key { PatchSpeaker, VelocitaSuono, LettereInglesi, LettereEsse, EdiRomagna };

struct Entry {
    Key key;
    double value;
};

// The key each line applies to (the first of `keys`, in their order, found anywhere in the
// line) and its value, in file order. Lines end with CR LF, CR or LF.
std::vector<Entry> ParseSettings(std::string_view bytes, const std::vector<Key>& keys);

// The decimal number at the start of a value (leading blanks skipped), 0 when there is none.
double LeadingNumber(std::string_view text);

// A stored speed as both programs use it: rounded half to even, brought into 130..290.
int ClampSpeed(double value);

} // namespace settings
