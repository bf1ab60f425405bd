// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files.h"

#include <functional>

namespace fakes {

// While one lives, `fails` is asked before each step of every safe replace of the test program;
// a step it answers true for fails as on a full or broken disk. The test program's own
// platform::ProcessReplaceHooks hands it to the replace.
class ReplaceFault final : public platform::ReplaceHooks {
public:
    explicit ReplaceFault(std::function<bool(platform::ReplaceStep)> fails);
    ~ReplaceFault() override;
    ReplaceFault(const ReplaceFault&) = delete;
    ReplaceFault& operator=(const ReplaceFault&) = delete;

    bool fails(platform::ReplaceStep step) const override { return fails_(step); }

private:
    std::function<bool(platform::ReplaceStep)> fails_;
    const platform::ReplaceHooks* outer_;
};

} // namespace fakes
