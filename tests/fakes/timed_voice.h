// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes/virtual_clock.h"
#include "platform/system_voice.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <vector>

namespace fakes {

// A system voice that takes time on a virtual clock: every character lasts `secondsPerChar`,
// texts queue one after the other, and an interruption cuts the text being spoken where the clock
// stands. What reached the ear is in heard().
class TimedVoice final : public platform::SystemVoice {
public:
    // Close to espeak-ng's Italian voice at its default speed, pauses included.
    static constexpr double kSecondsPerChar = 0.07;

    struct Heard {
        QString text;
        double start;
        double end;
        bool whole; // false: cut off by an interruption
    };

    explicit TimedVoice(VirtualClock& clock, double secondsPerChar = kSecondsPerChar)
        : clock_(clock), perChar_(secondsPerChar) {}

    void setSpeed(int) override {}
    void finish(std::chrono::milliseconds limit) override {
        Settle();
        const double deadline = clock_.now() + double(limit.count()) / 1000;
        if (!queue_.empty())
            clock_.sleepUntil(std::min(deadline, EndOf(queue_.size() - 1)));
        Settle();
    }
    bool pending() override {
        Settle();
        return !queue_.empty();
    }

    // The texts ended or cut off by the clock's time, in order.
    const std::vector<Heard>& heard() {
        Settle();
        return heard_;
    }
    // When the voice falls silent if nothing more is given.
    double silentAt() {
        Settle();
        return queue_.empty() ? lastEnd_ : EndOf(queue_.size() - 1);
    }
    double Duration(const QString& text) const { return double(text.size()) * perChar_; }

private:
    bool say(const QString& text, platform::SpeakMode mode) override {
        Settle();
        if (mode != platform::SpeakMode::Wait && queue_.size() > 1)
            queue_.erase(queue_.begin() + 1, queue_.end());
        if (mode == platform::SpeakMode::Interrupt && !queue_.empty()) {
            const double now = clock_.now();
            if (now > started_)
                heard_.push_back({queue_.front(), started_, now, false});
            queue_.clear();
            lastEnd_ = now;
        }
        if (queue_.empty())
            started_ = clock_.now();
        queue_.push_back(text);
        return true;
    }
    // The end of queue_[i] when nothing interrupts.
    double EndOf(std::size_t i) const {
        double end = started_;
        for (std::size_t k = 0; k <= i; ++k)
            end += Duration(queue_[k]);
        return end;
    }
    // Moves the texts whose end the clock has passed to heard_.
    void Settle() {
        while (!queue_.empty() && EndOf(0) <= clock_.now()) {
            const double end = EndOf(0);
            heard_.push_back({queue_.front(), started_, end, true});
            lastEnd_ = end;
            started_ = end;
            queue_.pop_front();
        }
    }

    VirtualClock& clock_;
    double perChar_;
    std::deque<QString> queue_; // the front is being spoken since started_
    double started_ = 0;
    double lastEnd_ = 0;
    std::vector<Heard> heard_;
};

} // namespace fakes
