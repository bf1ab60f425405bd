// Checks the committed recordings of the built-in voice (data/wav, made by tools/makevoice).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 11025;
constexpr int kOnePercent = 327; // 1 % of full scale
constexpr int kMinusOneDb = 29205;

// Every unit that makes a sound; spazio, the blank between words, is silent on purpose.
const std::vector<std::string> kSounding = {
    "a", "e", "i", "o", "u", "aa", "ee", "ii", "oo", "uu", "ei", "b",  "c",  "d",  "f",  "g",  "h",
    "l", "m", "n", "p", "q", "r",  "s",  "t",  "v",  "x",  "z",  "ci", "gi", "gl", "gn", "sc",
};

std::vector<std::string> allUnits() {
    std::vector<std::string> all = kSounding;
    all.push_back("spazio");
    return all;
}

struct Recording {
    std::vector<unsigned char> bytes;
    std::vector<std::int16_t> samples; // whatever follows the 44-byte header

    double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

Recording load(const std::string& name) {
    std::ifstream f(std::string(VOICE_DIR) + "/" + name + ".wav", std::ios::binary);
    Recording r;
    r.bytes.assign(std::istreambuf_iterator<char>(f), {});
    for (std::size_t i = 44; i + 1 < r.bytes.size(); i += 2)
        r.samples.push_back(static_cast<std::int16_t>(r.bytes[i] | r.bytes[i + 1] << 8));
    return r;
}

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

std::string tag(const std::vector<unsigned char>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

std::string unitName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

class VoiceFile : public testing::TestWithParam<std::string> {};

// The player computes its pause from the file size, so any extra chunk or other sample format
// would throw the timing off, not just the sound.
TEST_P(VoiceFile, IsCanonicalMonoPcmAt11025Hz) {
    const Recording r = load(GetParam());
    ASSERT_GE(r.bytes.size(), 44u) << "missing or truncated";
    const auto& b = r.bytes;
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u) << "format: PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "channels";
    EXPECT_EQ(le(b, 24, 4), 11025u) << "sample rate";
    EXPECT_EQ(le(b, 28, 4), 22050u) << "byte rate";
    EXPECT_EQ(le(b, 32, 2), 2u) << "block align";
    EXPECT_EQ(le(b, 34, 2), 16u) << "bits per sample";
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le(b, 40, 4), b.size() - 44) << "the data chunk must be all that follows";
    EXPECT_EQ(b.size() % 2, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllUnits, VoiceFile, testing::ValuesIn(allUnits()), unitName);

class VoiceSound : public testing::TestWithParam<std::string> {};

TEST_P(VoiceSound, HasAtLeast30MsAboveOnePercent) {
    const Recording r = load(GetParam());
    const auto loud = std::count_if(r.samples.begin(), r.samples.end(),
                                    [](int s) { return std::abs(s) > kOnePercent; });
    EXPECT_GE(loud * 1000.0 / kRate, 30.0);
}

// At the default speed 150 the pause after a unit is size / 18000 s; it must stay close to the
// time the unit itself sounds.
TEST_P(VoiceSound, PauseAtDefaultSpeedIsCloseToItsLength) {
    const Recording r = load(GetParam());
    ASSERT_FALSE(r.samples.empty());
    const double pause = r.bytes.size() / 60.0 / ((150 - 120) * 10);
    const double ratio = pause / r.seconds();
    EXPECT_GE(ratio, 0.9);
    EXPECT_LE(ratio, 1.3);
}

// Units are strung together and may cut one another short: sound right from the start to the
// end (silence there would only stretch the pauses), no click at either edge, 1 dB of headroom.
TEST_P(VoiceSound, IsTrimmedFadedAndNeverClips) {
    const Recording r = load(GetParam());
    const std::size_t tenMs = kRate / 100;
    ASSERT_GT(r.samples.size(), 2 * tenMs);
    const auto peak = [](auto first, auto last) {
        int p = 0;
        for (auto it = first; it != last; ++it)
            p = std::max(p, std::abs(static_cast<int>(*it)));
        return p;
    };
    EXPECT_GT(peak(r.samples.begin(), r.samples.begin() + tenMs), kOnePercent) << "leading silence";
    EXPECT_GT(peak(r.samples.end() - tenMs, r.samples.end()), kOnePercent) << "trailing silence";
    EXPECT_LE(std::abs(r.samples.front()), kOnePercent) << "no fade-in";
    EXPECT_LE(std::abs(r.samples.back()), kOnePercent) << "no fade-out";
    EXPECT_LE(peak(r.samples.begin(), r.samples.end()), kMinusOneDb);
}

INSTANTIATE_TEST_SUITE_P(SoundingUnits, VoiceSound, testing::ValuesIn(kSounding), unitName);

// Accented vowels differ from plain ones mainly by length.
TEST(VoiceVowels, AccentedVowelsAreClearlyLongerThanPlainOnes) {
    const struct {
        const char* plain;
        const char* accented;
    } pairs[] = {{"a", "aa"}, {"e", "ee"}, {"i", "ii"}, {"o", "oo"}, {"u", "uu"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.accented);
        const double plain = load(p.plain).seconds(), accented = load(p.accented).seconds();
        EXPECT_GE(plain, 0.120);
        EXPECT_LE(accented, 0.250);
        EXPECT_GE(accented, 1.2 * plain);
    }
}

TEST(VoiceBlank, IsOneTenthOfASecondOfDigitalSilence) {
    const Recording r = load("spazio");
    EXPECT_NEAR(r.seconds(), 0.100, 1.0 / kRate);
    EXPECT_TRUE(std::all_of(r.samples.begin(), r.samples.end(), [](int s) { return s == 0; }));
}

} // namespace
