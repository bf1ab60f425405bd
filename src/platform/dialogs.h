// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {

enum class MessageIcon { None, Information, Question };

// Message boxes and the input dialog, so that logic and windows can be tested without a screen.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button; returns when it is closed.
    virtual void message(const QString& text) = 0;
    // The same with an icon beside the text, where the message box can show one.
    virtual void messageWithIcon(const QString& text, MessageIcon icon) {
        (void)icon;
        message(text);
    }
    // Asks for one line of text; nothing when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& initial) = 0;
    // One of `choices`, or a new text typed in their place, starting from `current`; nothing when
    // the user cancels. Where no list can be shown, the text alone is asked for.
    virtual std::optional<QString> choose(const QString& prompt, const QString& title,
                                          const QStringList& choices, const QString& current) {
        (void)choices;
        return input(prompt, title, current);
    }
    // A question with "OK" and "Annulla"; true for OK.
    virtual bool confirm(const QString& text) = 0;
    // The name of a file to write, starting from `suggested`; `filter` as "Testo (*.csv)".
    // Nothing when the user cancels, and where no file can be chosen.
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                            const QString& filter) {
        (void)title;
        (void)suggested;
        (void)filter;
        return std::nullopt;
    }
};

// Opens addresses with the desktop's programs (browser, mail) and starts the other programs of
// the program folder.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts the program `name` of the program folder ("vOCIMBOX.exe" finds vocimbox: any case,
    // with or without ".exe"), without arguments and without waiting for it. False when there is
    // no such program or it cannot be started.
    virtual bool startProgram(const QString& name) = 0;
};

} // namespace platform
