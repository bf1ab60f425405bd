// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_lock.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/random.h"

#include <Qt>

#include <algorithm>

namespace quirlano {

namespace {

constexpr std::uint32_t kControlLSym = 0xffe3, kControlRSym = 0xffe4;
constexpr LockKey kScanCodeKey = LockKey(2) << 32;
constexpr LockKey kQtKey = LockKey(3) << 32;

// The addends of the question: two digits each, beyond a guess.
constexpr int kSmallestAddend = 11, kAddends = 39;

int Addend(platform::Random& random) {
    return kSmallestAddend + std::min(kAddends - 1, int(random.uniform() * kAddends));
}

} // namespace

LockKey LockKeyOf(int qtKey, std::uint32_t nativeScanCode, std::uint32_t nativeVirtualKey) {
    if (qtKey == Qt::Key_Control && nativeVirtualKey == kControlLSym)
        return kLeftControl;
    if (qtKey == Qt::Key_Control && nativeVirtualKey == kControlRSym)
        return kRightControl;
    if (nativeScanCode != 0)
        return kScanCodeKey | nativeScanCode;
    return kQtKey | std::uint32_t(qtKey);
}

ChildLock::ChildLock(platform::Clock& clock, platform::Dialogs& dialogs, platform::Random& random)
    : clock_(clock), dialogs_(dialogs), random_(random) {}

void ChildLock::lock() {
    locked_ = true;
    forgetKeys();
}

void ChildLock::unlock() {
    locked_ = false;
    forgetKeys();
}

void ChildLock::forgetKeys() {
    held_.clear();
    holdStart_ = -1;
}

void ChildLock::press(LockKey key, bool autoRepeat) {
    if (!locked_ || asking_ || !held_.insert(key).second)
        return; // a key already held: its auto-repeat, or a press whose release was lost
    // An auto-repeat of a key not known held was held since before the lock: not pressed last.
    if (!autoRepeat && held_ == std::set<LockKey>{kLeftControl, kRightControl})
        holdStart_ = clock_.now();
    else
        holdStart_ = -1;
}

void ChildLock::release(LockKey key, bool autoRepeat) {
    if (autoRepeat || asking_ || held_.erase(key) == 0)
        return;
    // Letting a key go never completes the gesture: only the two keys, pressed last, count.
    holdStart_ = -1;
}

bool ChildLock::gestureDone() {
    return locked_ && !asking_ && holdStart_ >= 0 &&
           clock_.now() - holdStart_ >= kUnlockHoldSeconds;
}

bool ChildLock::askAdult() {
    if (!locked_ || asking_)
        return false;
    asking_ = true;
    const int a = Addend(random_), b = Addend(random_);
    const auto answer =
        dialogs_.input(QStringLiteral("Quanto fa %1 + %2?").arg(a).arg(b), kUnlockTitle, QString());
    asking_ = false;
    forgetKeys();
    bool number = false;
    const int given = answer ? answer->trimmed().toInt(&number) : 0;
    if (!number || given != a + b)
        return false;
    unlock();
    return true;
}

} // namespace quirlano
