// SPDX-License-Identifier: GPL-3.0-or-later
// The child lock's way out: a child mashing the keyboard never finds it, an adult always does.
#include "quirlano/lock/child_lock.h"

#include "fakes/virtual_clock.h"
#include "platform/dialogs.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using quirlano::ChildLock;
using quirlano::kLeftControl;
using quirlano::kRightControl;
using quirlano::LockKey;

namespace {

// Draws from a fixed seed, so that every run mashes the same.
class SeededRandom final : public platform::Random {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    void reseed() override {}
    double uniform() override { return std::uniform_real_distribution<double>(0, 1)(engine_); }

private:
    std::mt19937_64 engine_;
};

// A key by its X11 scan code, as the window passes it.
LockKey Scan(std::uint32_t code) {
    return quirlano::LockKeyOf(Qt::Key_A, code, 0);
}

// What the adult answers: the sum in the question.
std::optional<QString> RightAnswer(const QString& question) {
    const auto m =
        QRegularExpression(QStringLiteral("^Quanto fa (\\d+) \\+ (\\d+)\\?$")).match(question);
    if (!m.hasMatch())
        return std::nullopt;
    return QString::number(m.captured(1).toInt() + m.captured(2).toInt());
}

// Answers each question with `answer` of its text; the adult's way by default: the sum asked.
class AnsweringDialogs final : public platform::Dialogs {
public:
    void message(const QString& text) override { messages.push_back(text); }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString&) override {
        prompts.push_back(prompt);
        titles.push_back(title);
        return answer(prompt);
    }
    bool confirm(const QString&) override { return true; }

    std::function<std::optional<QString>(const QString&)> answer = RightAnswer;
    QStringList prompts, titles, messages;
};

class ChildLockTest : public ::testing::Test {
protected:
    fakes::VirtualClock clock{100};
    AnsweringDialogs dialogs;
    SeededRandom random{7};
    ChildLock lock{clock, dialogs, random};

    void SetUp() override { lock.lock(); }

    // Both Ctrl keys pressed, in either order, held `seconds` while the keyboard repeats them.
    void Gesture(double seconds, bool rightFirst = false) {
        lock.press(rightFirst ? kRightControl : kLeftControl, false);
        clock.advance(0.2);
        lock.press(rightFirst ? kLeftControl : kRightControl, false);
        double held = 0;
        for (; held + 0.5 < seconds; held += 0.5) {
            clock.advance(0.5);
            lock.release(kRightControl, true);
            lock.press(kRightControl, true);
        }
        clock.advance(seconds - held);
    }
    void Answer(std::optional<QString> given) {
        dialogs.answer = [given](const QString&) { return given; };
    }
};

} // namespace

TEST_F(ChildLockTest, BothCtrlKeysHeldThreeSecondsThenTheRightSumUnlock) {
    for (bool rightFirst : {false, true}) {
        for (double seconds : {3.0, 3.01, 60.0}) {
            lock.lock();
            Gesture(seconds, rightFirst);
            ASSERT_TRUE(lock.gestureDone()) << rightFirst << " " << seconds;
            EXPECT_TRUE(lock.askAdult());
            EXPECT_FALSE(lock.locked());
            EXPECT_FALSE(lock.gestureDone());
        }
    }
    ASSERT_EQ(dialogs.prompts.size(), 6);
    EXPECT_TRUE(RightAnswer(dialogs.prompts[0])) << dialogs.prompts[0].toStdString();
    EXPECT_EQ(dialogs.titles[0], "Sblocca il gioco");
    // Different sums, never one to guess.
    EXPECT_GT(QSet<QString>(dialogs.prompts.begin(), dialogs.prompts.end()).size(), 3);
}

TEST_F(ChildLockTest, WrongAnswersKeepItLocked) {
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("0"),
          std::optional<QString>("quarantadue"), std::optional<QString>("1e2"),
          std::optional<QString>("99999999999999999999")}) {
        Answer(answer);
        Gesture(3.5);
        ASSERT_TRUE(lock.gestureDone());
        EXPECT_FALSE(lock.askAdult()) << (answer ? answer->toStdString() : "cancel");
        EXPECT_TRUE(lock.locked());
        EXPECT_FALSE(lock.gestureDone()) << "a wrong answer needs the gesture again";
    }
    // One off the right sum is wrong too; the right one, with spaces around, is not.
    for (int off : {-1, 1, 0}) {
        dialogs.answer = [off](const QString& q) {
            return QStringLiteral(" %1 ").arg(RightAnswer(q)->toInt() + off);
        };
        Gesture(3);
        EXPECT_EQ(lock.askAdult(), off == 0) << off;
    }
    EXPECT_FALSE(lock.locked());
}

// What interrupts the hold, each from a fresh lock: the gesture is not done.
TEST_F(ChildLockTest, HoldsThatDoNotCount) {
    struct Case {
        const char* name;
        std::function<void(ChildLock&, fakes::VirtualClock&)> keys;
    };
    const std::vector<Case> cases = {
        {"too short",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             c.advance(2.99);
         }},
        {"one Ctrl only",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             c.advance(10);
         }},
        {"the same Ctrl twice",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kLeftControl, true);
             l.press(kLeftControl, false);
             c.advance(10);
         }},
        {"a third key held",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(Scan(38), false);
             l.press(kRightControl, false);
             c.advance(10);
         }},
        {"a third key pressed during the hold",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             c.advance(2);
             l.press(Scan(38), false);
             c.advance(2);
         }},
        {"a third key let go leaves the two held",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(Scan(38), false);
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             l.release(Scan(38), false);
             c.advance(10);
         }},
        {"a key held since before the lock, seen by its repeat",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             l.press(Scan(38), true);
             c.advance(10);
         }},
        {"a Ctrl let go and pressed again restarts the hold",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             c.advance(2);
             l.release(kRightControl, false);
             l.press(kRightControl, false);
             c.advance(2);
         }},
        {"the window lost the keyboard",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(kLeftControl, false);
             l.press(kRightControl, false);
             l.forgetKeys();
             c.advance(10);
         }},
        {"Ctrl keys without a side",
         [](ChildLock& l, fakes::VirtualClock& c) {
             l.press(quirlano::LockKeyOf(Qt::Key_Control, 37, 0), false);
             l.press(quirlano::LockKeyOf(Qt::Key_Control, 105, 0), false);
             c.advance(10);
         }},
    };
    for (const Case& k : cases) {
        ChildLock fresh(clock, dialogs, random);
        fresh.lock();
        k.keys(fresh, clock);
        EXPECT_FALSE(fresh.gestureDone()) << k.name;
    }
    // Unlocked, nothing is watched.
    ChildLock open(clock, dialogs, random);
    open.press(kLeftControl, false);
    open.press(kRightControl, false);
    clock.advance(10);
    EXPECT_FALSE(open.gestureDone());
}

TEST_F(ChildLockTest, AutoRepeatNeitherRestartsNorEndsTheHold) {
    lock.press(kLeftControl, false);
    lock.press(kRightControl, false);
    for (int i = 0; i < 31; ++i) {
        clock.advance(0.1);
        // X11 repeats a held key as a release and a press, both marked.
        lock.release(kLeftControl, true);
        lock.press(kLeftControl, true);
        lock.release(kRightControl, true);
        lock.press(kRightControl, true);
    }
    EXPECT_TRUE(lock.gestureDone());
}

TEST_F(ChildLockTest, TheCtrlKeysAreToldApartByTheirSymbolOtherKeysByTheirPlace) {
    EXPECT_EQ(quirlano::LockKeyOf(Qt::Key_Control, 37, 0xffe3), kLeftControl);
    EXPECT_EQ(quirlano::LockKeyOf(Qt::Key_Control, 105, 0xffe4), kRightControl);
    // The key 1 is "!" with Shift: its release is the same key.
    EXPECT_EQ(quirlano::LockKeyOf(Qt::Key_1, 10, '1'),
              quirlano::LockKeyOf(Qt::Key_Exclam, 10, '!'));
    EXPECT_NE(quirlano::LockKeyOf(Qt::Key_1, 10, '1'), quirlano::LockKeyOf(Qt::Key_2, 11, '2'));
    EXPECT_NE(quirlano::LockKeyOf(Qt::Key_A, 0, 0), quirlano::LockKeyOf(Qt::Key_B, 0, 0));
    EXPECT_NE(quirlano::LockKeyOf(Qt::Key_Control, 0, 0), kLeftControl);
}

// A child at the keyboard: single keys, palms, slides along a row, keys held while resting,
// auto-repeat, at any pace. The child never reaches the question, let alone past it.
TEST_F(ChildLockTest, MashingNeverUnlocks) {
    std::mt19937_64 g(20240611);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; };
    auto between = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(g);
    };
    // The keys of a PC keyboard by scan code; the Ctrl keys, in the corners, drawn more often.
    std::vector<LockKey> keys;
    for (std::uint32_t code = 9; code <= 135; ++code)
        if (code != 37 && code != 105)
            keys.push_back(Scan(code));
    for (int i = 0; i < 10; ++i) {
        keys.push_back(kLeftControl);
        keys.push_back(kRightControl);
    }
    auto any = [&] {
        return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(g)];
    };
    std::vector<LockKey> held;
    auto press = [&](LockKey k) {
        lock.press(k, false);
        if (std::find(held.begin(), held.end(), k) == held.end())
            held.push_back(k);
    };
    auto releaseOne = [&] {
        if (held.empty())
            return;
        const auto i = std::uniform_int_distribution<std::size_t>(0, held.size() - 1)(g);
        lock.release(held[i], false);
        held.erase(held.begin() + std::ptrdiff_t(i));
    };
    // The window looks at the lock on every key and, between keys, on its timer.
    auto wait = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            clock.advance(std::min(0.1, seconds - t));
            if (lock.gestureDone()) {
                // Whatever the child types into the question.
                Answer(QString::number(std::uniform_int_distribution(0, 200)(g)));
                lock.askAdult();
            }
        }
    };
    int events = 0;
    while (events < 100000) {
        const double what = between(0, 1);
        if (what < 0.35) {
            press(any());
            ++events;
        } else if (what < 0.45) {
            // A palm: several keys at once.
            const int n = std::uniform_int_distribution(2, 6)(g);
            for (int i = 0; i < n; ++i, ++events)
                press(any());
        } else if (what < 0.5) {
            // A hand sliding along a row, each key going down before the last comes up.
            std::uint32_t code = std::uniform_int_distribution<std::uint32_t>(9, 130)(g);
            for (int i = 0; i < 5; ++i, ++code, events += 2) {
                press(Scan(code));
                lock.release(Scan(code - 1), false);
                std::erase(held, Scan(code - 1));
                wait(between(0.01, 0.08));
            }
        } else if (what < 0.9) {
            releaseOne();
            ++events;
        } else if (!held.empty()) {
            lock.release(held.back(), true);
            lock.press(held.back(), true);
            events += 2;
        }
        // Quick, slow, and now and then a rest with a hand left on the keys.
        wait(chance(0.03) ? between(2, 20) : between(0.005, 0.7));
        if (chance(0.02))
            while (!held.empty())
                releaseOne();
        ASSERT_TRUE(lock.locked()) << "after " << events << " events";
    }
    EXPECT_TRUE(dialogs.prompts.empty()) << dialogs.prompts.size() << " questions reached";
    // The adult comes, the child's hands off the keyboard.
    while (!held.empty())
        releaseOne();
    dialogs.answer = RightAnswer;
    Gesture(3);
    ASSERT_TRUE(lock.gestureDone());
    EXPECT_TRUE(lock.askAdult());
}
