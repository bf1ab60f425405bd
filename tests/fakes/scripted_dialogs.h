// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace fakes {

// Notes every message and answers input dialogs from a queue (cancel when empty).
class ScriptedDialogs final : public platform::Dialogs {
public:
    void message(const QString& text) override {
        messageWithIcon(text, platform::MessageIcon::None);
    }
    void messageWithIcon(const QString& text, platform::MessageIcon icon) override {
        messages.push_back(text);
        icons.push_back(icon);
    }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        prompts.push_back({prompt, title, initial});
        return Next(answers);
    }

    // Answers from `answers` too, noting the choices offered.
    std::optional<QString> choose(const QString& prompt, const QString& title,
                                  const QStringList& offered, const QString& current) override {
        choices.push_back(offered);
        return input(prompt, title, current);
    }

    // Answers from `confirmAnswers`, OK when it is empty.
    bool confirm(const QString& text) override {
        questions.push_back(text);
        if (confirmAnswers.empty())
            return true;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }

    // Answers from `saveAnswers` (cancel when empty), noting what was asked.
    std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                    const QString& filter) override {
        saves.push_back({title, suggested, filter});
        return Next(saveAnswers);
    }

    struct Prompt {
        QString prompt, title, initial;
    };
    QStringList messages;
    std::vector<platform::MessageIcon> icons; // one per message
    std::vector<Prompt> prompts;
    std::deque<std::optional<QString>> answers;
    std::vector<QStringList> choices; // one list per choice asked for
    QStringList questions;
    std::deque<bool> confirmAnswers;
    struct Save {
        QString title, suggested, filter;
    };
    std::vector<Save> saves;
    std::deque<std::optional<QString>> saveAnswers;

private:
    // The first answer of `queue`, taken from it; cancel when it is empty.
    static std::optional<QString> Next(std::deque<std::optional<QString>>& queue) {
        std::optional<QString> answer;
        if (!queue.empty()) {
            answer.swap(queue.front());
            queue.pop_front();
        }
        return answer;
    }
};

// Notes the addresses it was asked to open and the programs it was asked to start.
class RecordingDesktop final : public platform::Desktop {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return openSucceeds;
    }
    bool startProgram(const QString& name) override {
        started.push_back(name);
        return startSucceeds;
    }
    std::vector<QUrl> opened;
    QStringList started;
    bool openSucceeds = true;
    bool startSucceeds = true;
};

} // namespace fakes
