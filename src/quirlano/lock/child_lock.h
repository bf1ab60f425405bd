// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <set>

namespace platform {
class Clock;
class Dialogs;
class Random;
} // namespace platform

namespace quirlano {

// A key as the lock tells keys apart.
using LockKey = std::uint64_t;

// The two keys of the gesture: the Ctrl keys at both ends of the bottom row, which no small hand
// holds alone together for long.
inline constexpr LockKey kLeftControl = (LockKey(1) << 32) | 0xffe3;
inline constexpr LockKey kRightControl = (LockKey(1) << 32) | 0xffe4;

// The two Ctrl keys by their key symbol (the same on X11 and Wayland); every other key by where it
// is on the keyboard (its scan code), so that a Shift pressed meanwhile does not make its release
// another key's. Without a scan code, by its Qt key.
LockKey LockKeyOf(int qtKey, std::uint32_t nativeScanCode, std::uint32_t nativeVirtualKey);

inline constexpr double kUnlockHoldSeconds = 3;

inline const QString kUnlockHint =
    QStringLiteral("Per sbloccare: tieni premuti insieme i due tasti Ctrl, quello a sinistra e "
                   "quello a destra, per 3 secondi senza altri tasti, poi rispondi alla domanda.");
inline const QString kUnlockTitle = QStringLiteral("Sblocca il gioco");
inline const QString kWrongAnswer =
    QStringLiteral("Risposta sbagliata: il gioco resta bloccato per il bambino.");

// While the game is locked for a child, the way out for an adult: both Ctrl keys held together,
// with no other key, for kUnlockHoldSeconds, then a sum answered right.
class ChildLock {
public:
    ChildLock(platform::Clock& clock, platform::Dialogs& dialogs, platform::Random& random);

    bool locked() const { return locked_; }
    // Locks, forgetting the keys held until now.
    void lock();
    void unlock();

    // A key event. Auto-repeat is the same key still held: it neither starts nor ends a hold.
    void press(LockKey key, bool autoRepeat);
    void release(LockKey key, bool autoRepeat);
    // The window lost the keyboard: the releases of the keys held may never come.
    void forgetKeys();

    // Both keys have been held alone long enough, and the question is due.
    bool gestureDone();
    // Asks the sum through the dialogs; the right answer unlocks. The keys held are forgotten
    // either way, so that a wrong answer needs the gesture again.
    bool askAdult();

private:
    platform::Clock& clock_;
    platform::Dialogs& dialogs_;
    platform::Random& random_;
    bool locked_ = false;
    bool asking_ = false;
    std::set<LockKey> held_;
    // When the held keys became exactly the two of the gesture; negative when they are not.
    double holdStart_ = -1;
};

} // namespace quirlano
