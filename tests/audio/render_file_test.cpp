// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/render_file.h"
#include "audio/render_sound_out.h"
#include "audio/wav_decode.h"
#include "fakes/kill_harness.h"
#include "fakes/replace_fault.h"
#include "platform/files.h"
#include "platform/wav.h"
#include "speech/durations.h"
#include "speech/engine.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using platform::AudioFormat;
using platform::ReplaceStep;
using Outcome = audio::RenderedFile::Outcome;

namespace {

// The output made whole in memory, as renders were made before they were streamed: every
// recording kept with its start, each cut by the next one when the output is asked for.
class WholeRender final : public platform::SoundOut, public platform::Clock {
public:
    // A reference for the streamed render: it is both sound output and clock, time moves only
    // through sleepUntil, and each start or stop is kept as a piece beginning at the current
    // sample.
    explicit WholeRender(AudioFormat format) : format_(format) {}
    // A recording that cannot be loaded queues no samples, so like a stop it still cuts and fades
    // whatever was sounding.
    void start(const fs::path& wav) override {
        auto samples = audio::LoadWavAs(wav, format_);
        Queue(samples ? std::move(*samples) : std::vector<int16_t>{});
    }
    void stop() override { Queue({}); }
    double now() override { return now_; }
    // The clock never goes back: sleeping until an earlier time leaves now unchanged.
    void sleepUntil(double deadline) override { now_ = std::max(now_, deadline); }

    std::vector<int16_t> render(double end) const {
        // The output is at least as long as end, filled with silence; pieces ringing past end
        // lengthen it below. Each piece is cut where the next begins: a 500-sample piece at 0
        // followed by one at 200 copies only 200 samples.
        std::vector<int16_t> out(SampleAt(end), 0);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            std::size_t until = pieces_[i].from + pieces_[i].samples.size();
            if (i + 1 < pieces_.size())
                until = std::min(until, pieces_[i + 1].from);
            // Two pieces at the same sample, such as a start of a missing file right after another
            // start, give this piece nothing to copy; the later piece already holds its splice.
            if (until <= pieces_[i].from)
                continue;
            out.resize(std::max(out.size(), until), 0);
            std::copy_n(pieces_[i].samples.begin(), until - pieces_[i].from,
                        out.begin() + std::ptrdiff_t(pieces_[i].from));
        }
        return out;
    }

private:
    struct Piece {
        std::size_t from;
        std::vector<int16_t> samples;
    };
    // An index into interleaved samples, hence the channel factor: 0.2 s at 1000 Hz is sample 200
    // in mono and 400 in stereo; negative times count as 0.
    std::size_t SampleAt(double time) const {
        return std::size_t(std::llround(std::max(time, 0.0) * format_.rate)) *
               std::size_t(format_.channels);
    }
    void Queue(std::vector<int16_t> samples) {
        const std::size_t from = SampleAt(now_);
        std::span<const int16_t> rest;
        // Since now never decreases, from is never before the last piece's start and the unsigned
        // difference does not wrap; when the last piece is still sounding at from, its remainder
        // is faded over the new samples by Splice.
        if (!pieces_.empty() && from - pieces_.back().from < pieces_.back().samples.size())
            rest = std::span(pieces_.back().samples).subspan(from - pieces_.back().from);
        // The new piece carries the fade, and render cuts the previous one at from, so the fade
        // replaces the rest of that piece rather than adding to it.
        pieces_.push_back({from, platform::Splice(rest, std::move(samples), format_)});
    }

    AudioFormat format_;
    double now_ = 0.0;
    std::vector<Piece> pieces_;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file reads as an empty string, which never equals the expected bytes.
    return {std::istreambuf_iterator<char>(in), {}};
}

class RenderToWavTest : public ::testing::Test {
protected:
    fs::path Save(const std::string& name, const std::vector<int16_t>& samples, AudioFormat f) {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << platform::EncodeWav(samples, f);
        return file;
    }

    // The WAV file the whole render in memory gives.
    static std::string Whole(AudioFormat format, const audio::Performance& perform) {
        // The same performance runs against the in-memory render, which ends at the last time the
        // performance slept until.
        WholeRender whole(format);
        perform(whole, whole);
        return platform::EncodeWav(whole.render(whole.now()), format);
    }

    // What is in the folder besides the target: the temporary files left behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path() != target)
                names.push_back(entry.path().filename().string());
        return names;
    }

    QTemporaryDir tmp;
    fs::path dir = tmp.path().toStdString();
    fs::path target = dir / "uscita.wav";
};

audio::Performance Speaking(const QString& text, int speed, bool patch) {
    return [=](platform::SoundOut& sound, platform::Clock& clock) {
        // Static inside the one lambda, so the unit durations are measured once and shared by
        // every performance Speaking returns.
        static const auto measured = speech::MeasureUnitDurations(PROGRAM_DIR);
        speech::Parlatore voice(PROGRAM_DIR, measured.durations, sound, clock);
        voice.SpeakUnits(text, speech::FixedParams(speed, patch, true));
    };
}

} // namespace

TEST_F(RenderToWavTest, StreamedFileIsTheWholeRenderByteForByte) {
    const AudioFormat mono{1000, 1}, stereo{1000, 2};
    const auto a = Save("a.wav", std::vector<int16_t>(500, 600), mono);
    const auto b = Save("b.wav", std::vector<int16_t>(300, -2000), mono);
    QString story;
    for (int i = 0; i < 30; ++i) // a minute of speech: many pieces written
        story += "La piccola volpe cerca le lettere sotto le foglie del bosco. ";
    const struct Case {
        const char* what;
        AudioFormat format;
        audio::Performance perform;
    } cases[] = {
        {"nothing played", mono, [](platform::SoundOut&, platform::Clock&) {}},
        {"cuts, a stop, a recording ringing past the end", mono,
         [&](platform::SoundOut& sound, platform::Clock& clock) {
             sound.start(a);
             clock.sleepUntil(0.2);
             sound.start(b);
             sound.start(dir / "mancante.wav");
             clock.sleepUntil(0.3);
             sound.start(a);
             clock.sleepUntil(0.35);
             sound.stop();
             clock.sleepUntil(9.0); // silence longer than a piece written at once
             sound.start(a);
             clock.sleepUntil(9.1);
         }},
        {"stereo", stereo,
         [&](platform::SoundOut& sound, platform::Clock& clock) {
             sound.start(a);
             clock.sleepUntil(0.1);
             sound.start(b);
         }},
        {"empty text", {11025, 1}, Speaking("", 150, false)},
        {"greeting, slow", {11025, 1}, Speaking("Ciao, sono io che parlo.", 130, false)},
        {"greeting, fast", {11025, 1}, Speaking("Ciao, sono io che parlo.", 290, false)},
        {"greeting, patch", {11025, 1}, Speaking("Ciao, sono io che parlo.", 150, true)},
        {"a long text", {11025, 1}, Speaking(story, 200, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case renders over the same target, replacing the previous case's file.
        const audio::RenderedFile rendered = audio::RenderToWav(target, c.format, c.perform);
        ASSERT_EQ(rendered.outcome, Outcome::Written) << rendered.error;
        const std::string expected = Whole(c.format, c.perform);
        EXPECT_EQ(ReadAll(target), expected);
        // frames counts sample frames: two bytes per sample per channel make up exactly the data
        // after the header.
        EXPECT_EQ(rendered.frames * 2 * std::size_t(c.format.channels),
                  expected.size() - platform::kWavHeaderBytes);
        EXPECT_EQ(Leftovers().size(), 2u) << "a.wav and b.wav only";
    }
}

TEST_F(RenderToWavTest, AFailedWriteLeavesTheOldFileAndNoNewOne) {
    std::ofstream(target, std::ios::binary) << "vecchio";
    QString text;
    for (int i = 0; i < 10; ++i) // samples written in several pieces
        text += "Ciao, sono io che parlo. ";
    const auto perform = Speaking(text, 130, false);
    int writes = 0;
    {
        // A first pass whose fault never fires only counts the write steps of this text, so the
        // cases below can fail the last ones; its file goes to another name and is removed,
        // leaving the old target.
        fakes::ReplaceFault count([&](ReplaceStep step) {
            writes += step == ReplaceStep::Write;
            return false;
        });
        ASSERT_EQ(audio::RenderToWav(dir / "prova.wav", {11025, 1}, perform).outcome,
                  Outcome::Written);
        fs::remove(dir / "prova.wav");
    }
    ASSERT_GE(writes, 4) << "the header, pieces of samples, the sizes at the end";
    const struct Case {
        const char* what;
        ReplaceStep step;
        int nth; // which time that step is taken
    } cases[] = {
        {"create", ReplaceStep::Create, 1},
        {"the header", ReplaceStep::Write, 1},
        {"the first samples", ReplaceStep::Write, 2},
        {"the last samples", ReplaceStep::Write, writes - 1},
        {"the sizes at the end", ReplaceStep::Write, writes},
        {"flush", ReplaceStep::Flush, 1},
        {"rename", ReplaceStep::Rename, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        fakes::ReplaceFault fault(
            [&](ReplaceStep step) { return step == c.step && ++seen == c.nth; });
        const auto rendered = audio::RenderToWav(target, {11025, 1}, perform);
        EXPECT_EQ(seen, c.nth) << "the step was never taken that often";
        EXPECT_EQ(rendered.outcome, Outcome::WriteFailed);
        EXPECT_EQ(rendered.error, "errore di scrittura sul disco");
        EXPECT_EQ(ReadAll(target), "vecchio");
        // The message is built only when the check fails, that is when the list is not empty.
        EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
    }
}

// Killed at any moment, a render leaves the old file or the whole new one; the next render
// clears the new files that the killed ones left.
TEST_F(RenderToWavTest, AKilledRenderLeavesTheOldFileOrTheWholeNewOne) {
    const AudioFormat format{11025, 1};
    const auto a = Save("a.wav", std::vector<int16_t>(3000, 900), format);
    const audio::Performance perform = [&](platform::SoundOut& sound, platform::Clock& clock) {
        // Each recording lasts 3000 samples but the next start comes after 0.2 s, 2205 samples at
        // 11025 Hz, so every one but the last is cut.
        for (int i = 0; i < 300; ++i) { // a minute, in many pieces
            sound.start(a);
            clock.sleepUntil(clock.now() + 0.2);
        }
    };
    const std::string whole = Whole(format, perform);
    std::ofstream(target, std::ios::binary) << "vecchio";
    // The first function renders and exits with status 1 on any outcome other than Written; the
    // second checks that the target holds the old bytes or exactly the whole render.
    const int landed = fakes::KillWhileWriting(
        20, 60000,
        [&](int) {
            if (audio::RenderToWav(target, format, perform).outcome != Outcome::Written)
                _exit(1);
        },
        [&](int) {
            const std::string now = ReadAll(target);
            EXPECT_TRUE(now == "vecchio" || now == whole) << now.size() << " bytes";
        });
    EXPECT_GT(landed, 0);
    // A completed render after the kills must remove the temporary files they left, so only a.wav
    // remains beside the target.
    ASSERT_EQ(audio::RenderToWav(target, format, perform).outcome, Outcome::Written);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"a.wav"});
}

TEST_F(RenderToWavTest, APerformanceTooLongForAWavFileWritesNothing) {
    std::ofstream(target, std::ios::binary) << "vecchio";
    const auto a = Save("a.wav", std::vector<int16_t>(500, 600), {11025, 1});
    int starts = 0;
    const auto rendered = audio::RenderToWav(
        target, {11025, 2}, [&](platform::SoundOut& sound, platform::Clock& clock) {
            sound.start(a);
            ++starts;
            // Thirty hours is 108000 s; at 11025 Hz, two channels and two bytes a sample that is
            // 4762800000 bytes, beyond what a WAV file's 32-bit sizes can hold.
            clock.sleepUntil(60.0 * 60 * 30); // 4.8 GB
        });
    EXPECT_EQ(rendered.outcome, Outcome::TooLong);
    // The outcome reports how long the performance ran, though nothing was written and the old
    // file stays.
    EXPECT_DOUBLE_EQ(rendered.seconds, 60.0 * 60 * 30);
    EXPECT_EQ(starts, 1) << "measured, then played";
    EXPECT_EQ(ReadAll(target), "vecchio");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"a.wav"});
}

TEST_F(RenderToWavTest, ATargetThatCannotBeReplacedIsNamedAndLeftAlone) {
    // A folder in the target's place cannot be replaced: the render fails with a message naming it
    // and the folder is kept.
    fs::create_directory(target);
    const auto rendered = audio::RenderToWav(target, {11025, 1}, Speaking("a", 150, false));
    EXPECT_EQ(rendered.outcome, Outcome::WriteFailed);
    EXPECT_EQ(rendered.error, "al suo posto c'è una cartella");
    EXPECT_TRUE(fs::is_directory(target));
}
