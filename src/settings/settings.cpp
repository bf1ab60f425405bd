// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace settings {

namespace {

// A settings file is a few dozen bytes; past this, the rest is not looked at.
constexpr std::size_t kMaxBytes = 1u << 20;

// The text that marks each key in a line, the equals sign included. The match is case-sensitive,
// so LettereEsse is found only as "LettereESSE=".
std::string_view KeyText(Key key) {
    switch (key) {
    case Key::PatchSpeaker:
        return "PatchSpeaker=";
    case Key::VelocitaSuono:
        return "VelocitaSuono=";
    case Key::LettereInglesi:
        return "LettereInglesi=";
    case Key::LettereEsse:
        return "LettereESSE=";
    case Key::EdiRomagna:
        return "EdiRomagna=";
    }
    return {};
}

// Rounds half to even and keeps the result within int.
int RoundToInt(double value) {
    // Halves go to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4. NaN
    // gives 0, and values beyond int are clamped, so 1e308 gives INT_MAX.
    const double r = std::nearbyint(value);
    if (std::isnan(r))
        return 0;
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

// The file name is matched without regard to case. Missing and Unreadable leave `entries` as it
// was; only the first kMaxBytes are parsed.
ReadResult ReadEntries(const std::filesystem::path& folder, const std::vector<Key>& keys,
                       std::vector<Entry>& entries) {
    const auto file = platform::FindFileNoCase(folder, kSettingsFile);
    if (!file)
        return ReadResult::Missing;
    const auto bytes = platform::ReadFilePrefix(*file, kMaxBytes);
    if (!bytes)
        return ReadResult::Unreadable;
    entries = ParseSettings(*bytes, keys);
    return ReadResult::Read;
}

// A leading space for zero and positive numbers, a trailing space for all: 5 gives " 5 ", -1 gives
// "-1 ".
std::string FormatNumber(int value) {
    return (value >= 0 ? " " : "") + std::to_string(value) + " ";
}

} // namespace

// Reads the number at the start of a value: blanks, a sign, digits, a point and more digits, then
// an exponent; whatever follows is ignored. " 12.5x" gives 12.5, "3e" gives 3, "1e+5" gives
// 100000, and "-" or "abc" gives 0.
double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    auto digits = [&] {
        bool any = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            any = true;
        }
        return any;
    };
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        any = digits() || any;
    }
    if (!any)
        return 0.0;
    // The exponent counts only when a digit follows the e and its optional sign; otherwise "3e"
    // stops at the e.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-')
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            number += 'e';
            // Only the exponent's sign is copied; the e itself was added just before, in lower
            // case.
            number += text.substr(i + 1, j - i - 1);
            i = j;
            digits();
        }
    }
    // from_chars reads a point as the decimal mark whatever the locale (strtod would take the
    // comma of an Italian desktop); it has no use for a plus sign.
    const char* first = number.data() + (number.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, status] = std::from_chars(first, number.data() + number.size(), value);
    (void)end;
    // On overflow the result is ±1e308, so ClampSpeed or RoundToInt brings it back into range.
    if (status == std::errc::result_out_of_range)
        return number.front() == '-' ? -1e308 : 1e308;
    return value;
}

// Rounds as RoundToInt does, then keeps the result within kMinSpeed to kMaxSpeed.
int ClampSpeed(double value) {
    return std::clamp(RoundToInt(value), kMinSpeed, kMaxSpeed);
}

// One entry per line at most, for the first listed key whose text occurs anywhere in the line. A
// key that appears on several lines gives several entries, and the readers keep the last.
// "VelocitaSuono= 3 " gives {VelocitaSuono, 3}.
std::vector<Entry> ParseSettings(std::string_view bytes, const std::vector<Key>& keys) {
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        // CR, LF and CRLF each end a line. A CRLF is taken as a single break, so it adds no empty
        // line.
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() &&
            bytes[start] == '\n')
            ++start;
        for (Key key : keys) {
            if (line.find(KeyText(key)) == std::string_view::npos)
                continue;
            // The line's first equals sign, not necessarily the key's: "x=1 PatchSpeaker=2" reads
            // 1. The key text holds an equals sign, so one is always found.
            const std::size_t equals = line.find('=');
            entries.push_back({key, LeadingNumber(line.substr(equals + 1))});
            break;
        }
    }
    return entries;
}

// Any non-zero value is true. Keys absent from the file, or a missing file, leave the fields of
// `s` as they were.
ReadResult ReadSettings(const std::filesystem::path& folder, VocimboxSettings& s) {
    std::vector<Entry> entries;
    const ReadResult result =
        ReadEntries(folder, {Key::PatchSpeaker, Key::VelocitaSuono, Key::EdiRomagna}, entries);
    for (const Entry& e : entries) {
        switch (e.key) {
        case Key::PatchSpeaker:
            s.patchSpeaker = e.value != 0;
            break;
        case Key::VelocitaSuono:
            s.speed = ClampSpeed(e.value);
            break;
        case Key::EdiRomagna:
            s.romagnaE = e.value != 0;
            break;
        default:
            break;
        }
    }
    return result;
}

// A missing file resets `s` to its defaults, while an unreadable one leaves it alone. PatchSpeaker
// and EdiRomagna are kept as rounded integers here, not as flags. `speedRead`, when given, turns
// true only if a VelocitaSuono line was read.
ReadResult ReadSettings(const std::filesystem::path& folder, QuirlanoSettings& s,
                        bool* speedRead) {
    std::vector<Entry> entries;
    const ReadResult result = ReadEntries(folder,
                                          {Key::PatchSpeaker, Key::VelocitaSuono,
                                           Key::LettereInglesi, Key::LettereEsse, Key::EdiRomagna},
                                          entries);
    if (result == ReadResult::Missing)
        s = QuirlanoSettings{};
    if (speedRead)
        *speedRead = false;
    for (const Entry& e : entries) {
        switch (e.key) {
        case Key::PatchSpeaker:
            s.patchSpeaker = RoundToInt(e.value);
            break;
        case Key::VelocitaSuono:
            s.speed = ClampSpeed(e.value);
            if (speedRead)
                *speedRead = true;
            break;
        case Key::LettereInglesi:
            s.englishLetters = e.value != 0;
            break;
        case Key::LettereEsse:
            s.adultNames = e.value != 0;
            break;
        case Key::EdiRomagna:
            s.romagnaE = RoundToInt(e.value);
            break;
        }
    }
    return result;
}

// True is written as -1, false as 0, one CRLF line per key: {true, 5, false} gives
// "PatchSpeaker=-1 \r\nVelocitaSuono= 5 \r\nEdiRomagna= 0 \r\n", which ReadSettings reads back the
// same.
std::string FormatSettings(const VocimboxSettings& s) {
    return "PatchSpeaker=" + FormatNumber(s.patchSpeaker ? -1 : 0) + "\r\n" +
           "VelocitaSuono=" + FormatNumber(s.speed) + "\r\n" +
           "EdiRomagna=" + FormatNumber(s.romagnaE ? -1 : 0) + "\r\n";
}

// Only the three voice settings are written; the file is replaced whole through
// platform::ReplaceFileSafely at the path platform::PathForWriting gives.
bool WriteSettings(const std::filesystem::path& folder, const VocimboxSettings& s,
                   std::string* error) {
    return platform::ReplaceFileSafely(platform::PathForWriting(folder, kSettingsFile),
                                       FormatSettings(s), error);
}

} // namespace settings
