#include "program.h"

#include "speech/durations.h"

#include <QApplication>
#include <QDir>

namespace app {

namespace {

std::filesystem::path StartIn(QApplication& app, const QString& name) {
    QApplication::setApplicationName(name);
    platform::InstallItalianTranslation(app);
    // Everything a program reads and writes lies in its own folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    return folder.toStdString();
}

} // namespace

QString MissingRecordingMessage(const std::string& file, const std::filesystem::path& folder) {
    return QStringLiteral("File non trovato: %1\n\nManca una registrazione della voce nella "
                          "cartella del programma:\n%2")
        .arg(QString::fromStdString(file), QString::fromStdString(folder.string()));
}

platform::SystemVoice* LazyVoice::voice() {
    if (!voice_ && make_)
        voice_ = make_();
    return voice_.get();
}

bool LazyVoice::speak(const QString& text) {
    auto* v = voice();
    return v && v->speak(text);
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

Program::Program(QApplication& app, const QString& name, const QString& title,
                 LazyVoice::Factory makeVoice)
    : folder_(StartIn(app, name)), sound_(folder_), dialogs_(title),
      desktop_(folder_), voice_(std::move(makeVoice)) {}

platform::Machine Program::machine() {
    return {folder_, sound_, clock_, dialogs_, desktop_, voice_, random_};
}

} // namespace app
