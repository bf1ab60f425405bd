// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/replace_fault.h"

namespace {

const platform::ReplaceHooks* g_installed = nullptr;

} // namespace

// Takes the place of the library's definition, which has none.
const platform::ReplaceHooks* platform::ProcessReplaceHooks() {
    return g_installed;
}

namespace fakes {

ReplaceFault::ReplaceFault(std::function<bool(platform::ReplaceStep)> fails)
    : fails_(std::move(fails)), outer_(g_installed) {
    g_installed = this;
}

ReplaceFault::~ReplaceFault() {
    g_installed = outer_;
}

} // namespace fakes
