#pragma once

#include <QString>
#include <QUrl>

namespace app {

// Where the makers of both programs can be reached.
inline const QUrl kHomePage(QStringLiteral("https://quirlano.example.org/"));

// A new mail to the makers, its subject naming the program it comes from.
inline QUrl MailToAuthor(const QString& subject) {
    return QUrl(QStringLiteral("mailto:autore@quirlano.example.org?subject=") + subject);
}

} // namespace app
