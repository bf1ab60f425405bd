#pragma once

#include <QString>
#include <QUrl>

#include <optional>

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

} // namespace platform
