// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include "speech/durations.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>

namespace app {

namespace {

// The desktop's own style, but for the arrow of a menu bar too narrow for its menus: the style
// reads it from a PNG, and finding the reader loads every image plugin before the first window
// can show. It is drawn here instead.
class ProgramStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        QPixmap arrow(16, 16);
        arrow.fill(Qt::transparent);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        for (int x : {4, 9}) {
            p.drawLine(QPointF(x, 4), QPointF(x + 3.5, 8));
            p.drawLine(QPointF(x + 3.5, 8), QPointF(x, 12));
        }
        return QIcon(arrow);
    }
};

platform::ProgramFolders StartIn(QApplication& app, const QString& name) {
    QApplication::setApplicationName(name);
    // Docks and task bars match the windows with the menu entry of the same name.
    QGuiApplication::setDesktopFileName(name);
    QApplication::setStyle(new ProgramStyle);
    platform::InstallItalianTranslation(app);
    // Everything a program reads and writes lies in its program folder: its own, or the user's
    // when it is installed.
    platform::ProgramFolders folders = platform::ResolveProgramFolders(
        QCoreApplication::applicationDirPath().toStdString(), platform::CurrentUserDirs());
    QDir::setCurrent(QString::fromStdString(folders.data.string()));
    return folders;
}

} // namespace

QString MissingRecordingMessage(const speech::MeasureResult& measured,
                                const std::filesystem::path& folder) {
    const QString file = QString::fromStdString(measured.missingFile);
    const QString where = QString::fromStdString(folder.string());
    if (measured.tooLarge)
        return QStringLiteral("Registrazione inutilizzabile: %1\n\nÈ più grande di 64 MiB: "
                              "nessuna registrazione della voce può esserlo. Cartella del "
                              "programma:\n%2")
            .arg(file, where);
    return QStringLiteral("File non trovato: %1\n\nManca una registrazione della voce nella "
                          "cartella del programma:\n%2")
        .arg(file, where);
}

platform::SystemVoice* LazyVoice::voice() {
    if (!voice_ && make_)
        voice_ = make_();
    return voice_.get();
}

bool LazyVoice::say(const QString& text, platform::SpeakMode mode) {
    auto* v = voice();
    return v && v->speak(text, mode);
}

void LazyVoice::setSpeed(int wordsPerMinute) {
    if (auto* v = voice())
        v->setSpeed(wordsPerMinute);
}

void LazyVoice::finish(std::chrono::milliseconds limit) {
    // A voice never made has nothing to finish.
    if (voice_)
        voice_->finish(limit);
}

bool LazyVoice::pending() {
    return voice_ && voice_->pending();
}

Program::Program(QApplication& app, const QString& name, const QString& title,
                 LazyVoice::Factory makeVoice)
    : folders_(StartIn(app, name)), sound_(folders_.data), dialogs_(title),
      desktop_(folders_.data, folders_.programs), voice_(std::move(makeVoice)) {}

void Program::reportStartProblem() {
    if (!folders_.problem.empty())
        dialogs_.messageWithIcon(QString::fromStdString(folders_.problem),
                                 platform::MessageIcon::Information);
}

platform::Machine Program::machine() {
    return {folders_.data, sound_, clock_, dialogs_, desktop_, voice_, random_};
}

} // namespace app
