// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace platform {
class Desktop;
class Dialogs;
} // namespace platform

namespace app {

// Where the makers of both programs can be reached: set when the programs are built
// (QUIRLANO_CONTACT_MAIL, QUIRLANO_HOME_PAGE), empty when not. Tests may change it.
struct Contact {
    QString mail;
    QString homePage;
};
Contact& ProgramContact();

// A new mail to the makers, its subject naming the program it comes from; nothing without an
// address, so no item opens a dead one.
std::optional<QUrl> MailToAuthor(const QString& subject);

// The makers' home page; without one, the help page of the program folder; nothing when that is
// missing too.
std::optional<QUrl> HomePage(const std::filesystem::path& folder);

// The help page for parents, delivered in the program folder.
inline const QString kHelpPage = QStringLiteral("quirlano.htm");
std::optional<QUrl> HelpPage(const std::filesystem::path& folder);
QString MissingHelpPageMessage();

// Opens `url` with the desktop's program for it; says so when there is none.
void OpenAddress(platform::Desktop& desktop, platform::Dialogs& dialogs, const QUrl& url);
// Opens HomePage(), or says that the help page is missing.
void OpenHomePage(platform::Desktop& desktop, platform::Dialogs& dialogs,
                  const std::filesystem::path& folder);

// One sentence on how to reach the makers.
QString ContactSentence();

} // namespace app
