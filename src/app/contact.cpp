// SPDX-License-Identifier: GPL-3.0-or-later
#include "contact.h"

#include "contact_config.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace app {

// Built once from the values set at build time. Trimming makes an address of only spaces count as
// empty, and the returned reference lets tests change it.
Contact& ProgramContact() {
    static Contact contact{QStringLiteral(QUIRLANO_CONTACT_MAIL).trimmed(),
                           QStringLiteral(QUIRLANO_HOME_PAGE).trimmed()};
    return contact;
}

// The address becomes the path of a mailto URL. The subject is percent-encoded, so "Ciao mondo"
// becomes "Ciao%20mondo", and that ASCII result is read back as Latin-1.
std::optional<QUrl> MailToAuthor(const QString& subject) {
    const QString& mail = ProgramContact().mail;
    if (mail.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    url.setQuery(QStringLiteral("subject=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    return url;
}

std::optional<QUrl> HelpPage(const std::filesystem::path& folder) {
    // The page is looked up with FindFileNoCase, and the URL is built from the path it returns.
    const auto page = platform::FindFileNoCase(folder, kHelpPage.toStdString());
    if (!page)
        return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(page->string()));
}

// A configured home page always wins, and QUrl::fromUserInput completes an address written without
// a scheme. Only when no home page is set does the help page stand in.
std::optional<QUrl> HomePage(const std::filesystem::path& folder) {
    const QString& home = ProgramContact().homePage;
    if (home.isEmpty())
        return HelpPage(folder);
    return QUrl::fromUserInput(home);
}

QString MissingHelpPageMessage() {
    return QStringLiteral("Non trovata la guida %1 nella cartella del programma: controllare "
                          "l'installazione.")
        .arg(kHelpPage);
}

// There are four cases: both ways of reaching the makers, only mail, only the home page, or
// neither.
QString ContactSentence() {
    const Contact& c = ProgramContact();
    if (!c.mail.isEmpty() && !c.homePage.isEmpty())
        return QStringLiteral("Scrivici a %1 oppure visita %2.").arg(c.mail, c.homePage);
    if (!c.mail.isEmpty())
        return QStringLiteral("Scrivici a %1.").arg(c.mail);
    if (!c.homePage.isEmpty())
        return QStringLiteral("Visita %1.").arg(c.homePage);
    return QStringLiteral("Chiedi a chi ti ha dato il programma come raggiungere l'autore.");
}

// openUrl returning false means there was nothing to open the address with. The message shows the
// address in its readable form.
void OpenAddress(platform::Desktop& desktop, platform::Dialogs& dialogs, const QUrl& url) {
    if (!desktop.openUrl(url))
        dialogs.message(
            QStringLiteral("Non è stato possibile aprire %1: manca un programma adatto.")
                .arg(url.toDisplayString()));
}

// HomePage gives nothing only when there is no home page and no help page, hence the message about
// the help page.
void OpenHomePage(platform::Desktop& desktop, platform::Dialogs& dialogs,
                  const std::filesystem::path& folder) {
    if (const auto home = HomePage(folder))
        OpenAddress(desktop, dialogs, *home);
    else
        dialogs.message(MissingHelpPageMessage());
}

} // namespace app
