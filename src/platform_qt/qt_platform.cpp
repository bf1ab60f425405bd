// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_platform.h"

#include "zoom.h"

#include "platform/files.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

#include <algorithm>
#include <map>

#include <unistd.h>

namespace platform {

QWidget* QtDialogs::owner() const {
    // Over the modal window in front (the word game, the dictionary), not behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return parent_;
}

void QtDialogs::message(const QString& text) {
    messageWithIcon(text, MessageIcon::None);
}

void QtDialogs::messageWithIcon(const QString& text, MessageIcon icon) {
    const QMessageBox::Icon shown = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Question  ? QMessageBox::Question
                                                                     : QMessageBox::NoIcon;
    // A carriage return alone ends a line, as the programs' texts were written for.
    QString shownText = text;
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(shown, title_, shownText, QMessageBox::Ok, owner());
    const double zoom = ZoomSelfSizedWindow(box);
    if (zoom > 1 && shown != QMessageBox::NoIcon) {
        // The style's icon as the box shows it at 1, enlarged: drawn at the new size where the
        // style has it, else smoothly enlarged from the largest it has.
        const double ratio = box.devicePixelRatioF();
        const QSize side = (box.iconPixmap().deviceIndependentSize() * zoom).toSize();
        const auto standard = shown == QMessageBox::Information ? QStyle::SP_MessageBoxInformation
                                                                : QStyle::SP_MessageBoxQuestion;
        QPixmap pixmap = box.style()->standardIcon(standard, nullptr, &box).pixmap(side, ratio);
        if (pixmap.deviceIndependentSize().toSize() != side) {
            pixmap = pixmap.scaled(side * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
        }
        box.setIconPixmap(pixmap);
    }
    box.exec();
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& initial) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setTextEchoMode(QLineEdit::Normal);
    ZoomSelfSizedWindow(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::choose(const QString& prompt, const QString& title,
                                         const QStringList& choices, const QString& current) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(choices);
    // Editable, so that a name not in the list can be typed.
    dialog.setComboBoxEditable(true);
    dialog.setTextValue(current);
    ZoomSelfSizedWindow(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool QtDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok | QMessageBox::Cancel,
                    owner());
    box.setDefaultButton(QMessageBox::Ok);
    ZoomSelfSizedWindow(box);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& suggested,
                                           const QString& filter) {
    QFileDialog dialog(owner(), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the suggested one: a spreadsheet looks for it.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool QtDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtDesktop::startProgram(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // The programs were named with ".exe"; here they have no extension.
    QString bare = name;
    if (bare.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        bare.chop(4);
    for (const QString& candidate : {name, bare}) {
        const auto found = FindFileNoCase(executables_, candidate.toStdString());
        if (!found || ::access(found->c_str(), X_OK) != 0)
            continue;
        return QProcess::startDetached(QString::fromStdString(found->string()), {},
                                       QString::fromStdString(folder_.string()));
    }
    return false;
}

void CenterOnScreen(QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect frame = window.frameGeometry();
    QPoint at(area.x() + (area.width() - frame.width()) / 2,
              area.y() + (area.height() - frame.height()) / 2);
    // Off the panels, where the window fits between them.
    const QRect free = screen->availableGeometry();
    if (frame.width() <= free.width())
        at.setX(std::clamp(at.x(), free.left(), free.right() + 1 - frame.width()));
    if (frame.height() <= free.height())
        at.setY(std::clamp(at.y(), free.top(), free.bottom() + 1 - frame.height()));
    window.move(at);
}

void InstallItalianTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

QString ProgramFontFamily(const QString& wanted) {
    // The clones that Debian ships with Wine, by the face the windows ask for.
    static const std::map<QString, QString> files = {
        {QStringLiteral("Tahoma"), QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")},
        {QStringLiteral("MS Sans Serif"),
         QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf")},
        // The school cursive of the letter game.
        {QStringLiteral("Script"),
         QStringLiteral("/usr/share/fonts/truetype/ecolier-court/Ecolier-court.ttf")},
    };
    static std::map<QString, QString> resolved;
    if (auto it = resolved.find(wanted); it != resolved.end())
        return it->second;
    QString family = QStringLiteral("DejaVu Sans");
    // Arial's metric twin is a system font already: no file to add.
    if (wanted == QStringLiteral("Arial") &&
        QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        family = QStringLiteral("Liberation Sans");
    if (auto it = files.find(wanted); it != files.end()) {
        const int id = QFontDatabase::addApplicationFont(it->second);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.front();
    }
    resolved[wanted] = family;
    return family;
}

QFont Face(const QString& wanted, double points, bool bold) {
    QFont font(ProgramFontFamily(wanted));
    font.setPointSizeF(points);
    font.setBold(bold);
    // The MS Sans Serif clone comes in a few small sizes only: larger text takes Tahoma.
    if (wanted == QStringLiteral("MS Sans Serif") && QFontInfo(font).pointSizeF() < points * 0.8)
        font.setFamily(ProgramFontFamily(QStringLiteral("Tahoma")));
    return font;
}

double LogicalDpi(const QWidget& w, bool across) {
    const QScreen* screen = ScreenOf(w);
    const double dpi =
        screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace platform
