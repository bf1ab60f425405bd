// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"

#include <cstdio>

// Message boxes for a benchmark: messages go to the terminal, questions get a fixed answer.
class SilentDialogs final : public platform::Dialogs {
public:
    explicit SilentDialogs(bool answer = true) : answer_(answer) {}
    void message(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool confirm(const QString&) override { return answer_; }

private:
    bool answer_;
};
