#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>
#include <vector>

namespace platform {

// Message boxes and the input dialog, so that logic and windows can be tested without a screen.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button; returns when it is closed.
    virtual void message(const QString& text) = 0;
    // Asks for one line of text; nothing when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& initial) = 0;
};

// Opens addresses with the desktop's programs (browser, mail).
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

// Test fake: notes every message and answers input dialogs from a queue (cancel when empty).
class ScriptedDialogs final : public Dialogs {
public:
    void message(const QString& text) override { messages.push_back(text); }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        prompts.push_back({prompt, title, initial});
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    struct Prompt {
        QString prompt, title, initial;
    };
    QStringList messages;
    std::vector<Prompt> prompts;
    std::deque<std::optional<QString>> answers;
};

// Test fake: notes the addresses it was asked to open.
class RecordingDesktop final : public Desktop {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

} // namespace platform
