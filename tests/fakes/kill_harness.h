// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kills a writer at random moments: a child process writes over and over until it is killed
// with SIGKILL, after a random delay of up to `maxDelayMicros`; then the file must be whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

namespace fakes {

// `write` runs in the child with the round number, again and again (it must not return
// control to the test framework: the child ends with _exit). `check` runs in the test after
// each kill. Returns how many kills landed while the child was still writing.
inline int KillWhileWriting(int rounds, int maxDelayMicros, const std::function<void(int)>& write,
                            const std::function<void(int)>& check) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    int landed = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int n = 0;; ++n)
                write(round + n);
        }
        if (child < 0) {
            ADD_FAILURE() << "fork";
            return landed;
        }
        ::usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        landed += WIFSIGNALED(status) ? 1 : 0;
        check(round);
        if (::testing::Test::HasFailure())
            return landed;
    }
    return landed;
}

} // namespace fakes
