// SPDX-License-Identifier: GPL-3.0-or-later
#include "durations.h"

#include "platform/files.h"
#include "platform/wav.h"

#include <fstream>
#include <limits>

namespace speech {

namespace {

// These four characters are the punctuation units: UnitKey gives them an empty key, so they play
// no recording and get the 0.2 s pause kept for keys without a cell.
bool IsPunctuation(char c) {
    return c == ',' || c == '.' || c == '!' || c == '?';
}

// Length in bytes of a UTF-8 sequence from its lead byte.
std::size_t CodePointLength(unsigned char lead) {
    // Continuation bytes (0x80 to 0xBF) also count as 1, so a stray one is taken on its own
    // instead of swallowing the bytes after it.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

// Cell k takes characters 2k and 2k+1 of kDurationList, and a blank second character is dropped:
// cell 0 gives "wav\A.WAV" and cell 22 gives "wav\CI.WAV".
std::string DurationFileName(int cell) {
    std::string name = "wav\\";
    name += kDurationList[std::size_t(2 * cell)];
    if (kDurationList[std::size_t(2 * cell + 1)] != ' ')
        name += kDurationList[std::size_t(2 * cell + 1)];
    return name + ".WAV";
}

MeasureResult MeasureUnitDurations(const std::filesystem::path& programFolder) {
    MeasureResult result;
    // All 33 are in one folder, in another case than written: it is listed once.
    const platform::FolderListing recordings(platform::PathForWriting(programFolder, "wav"));
    for (int cell = 0; cell < kDurationCells; ++cell) {
        const std::string name = DurationFileName(cell);
        // Only the part after the backslash is looked up in the listing of "wav", which matches
        // the name in any case.
        const auto file = recordings.find(std::string_view(name).substr(name.find('\\') + 1));
        std::ifstream in;
        if (file)
            in.open(*file, std::ios::binary | std::ios::ate);
        if (!file || !in) {
            result.missingFile = name;
            return result;
        }
        // The file was opened at its end (ate), so the read position is its size in bytes.
        const auto size = std::streamoff(in.tellg());
        if (size < 0 || std::uintmax_t(size) > platform::kMaxWavBytes) {
            result.missingFile = name;
            result.tooLarge = true;
            return result;
        }
        // The byte size itself is the stored duration; PauseSeconds turns it into seconds using
        // the speed.
        result.durations[std::size_t(cell)] =
            int32_t(std::min<std::streamoff>(size, std::numeric_limits<int32_t>::max()));
    }
    return result;
}

// Examples: "ci" gives "ci", "spazio" gives "sp", "a" gives "a ", and "," gives an empty key. The
// min calls keep a sequence cut short by the end of the unit inside its bounds.
std::string UnitKey(std::string_view unit) {
    if (unit.empty() || IsPunctuation(unit.front()))
        return {};
    const std::size_t first = std::min(CodePointLength(unit.front()), unit.size());
    if (first == unit.size())
        return std::string(unit) + ' ';
    const std::size_t second = std::min(CodePointLength(unit[first]), unit.size() - first);
    return std::string(unit.substr(0, first + second));
}

// "ei", the Romagna e, shares the e mouth; "sp", consonants and the empty key all get shape 4.
int MouthShape(std::string_view key) {
    if (key == "aa" || key == "a ")
        return 0;
    if (key == "ee" || key == "e " || key == "ei")
        return 1;
    if (key == "ii" || key == "i ")
        return 2;
    if (key == "oo" || key == "uu" || key == "o " || key == "u ")
        return 3;
    return 4;
}

std::optional<int> DurationCell(std::string_view key) {
    if (key.size() != 2)
        return std::nullopt;
    // Only ASCII letters are raised, so "ci" matches cell "CI" and "a " matches "A ", while "sp"
    // matches no cell.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (int cell = 0; cell < kDurationCells; ++cell) {
        if (upper(key[0]) == kDurationList[std::size_t(2 * cell)] &&
            upper(key[1]) == kDurationList[std::size_t(2 * cell + 1)])
            return cell;
    }
    return std::nullopt;
}

// Example: a 6000-byte recording at speed 150 gives a divisor of 300 and 6000 ÷ 60 ÷ 300 ≈ 0.33 s.
// At speed 290 the divisor is 1700 and the pause about 0.06 s.
double PauseSeconds(std::string_view key, const UnitDurations& durations, int speed) {
    const auto cell = DurationCell(key);
    if (!cell)
        return 0.2;
    const double divisor = (double(speed) - 120.0) * 10.0;
    if (divisor <= 0.0)
        return 0.0;
    return double(durations[std::size_t(*cell)]) / 60.0 / divisor;
}

// The first cell's recording stands for all of them; a missing or unreadable one gives a
// default-constructed AudioFormat.
platform::AudioFormat VoiceFormat(const std::filesystem::path& programFolder) {
    const auto first = platform::FindFileNoCase(programFolder, DurationFileName(0));
    const auto format = first ? platform::ProbeWavFormat(*first) : std::nullopt;
    return format.value_or(platform::AudioFormat{});
}

} // namespace speech
