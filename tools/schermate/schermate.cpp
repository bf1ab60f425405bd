// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the screenshots of the README, and shows how the windows use a screen of any size: the
// letter game with a letter drawn, the word game, the dictionary manager and Vocimbo saying a
// sentence, each on its own on the whole screen. Silent: the voice's recordings are timed but
// not played. Run it under Xvfb, at the size to look at:
//
//   xvfb-run -s "-screen 0 1920x1080x24" build/tools/schermate/schermate build/programma DIR
//
// It writes DIR/quirlano.png, parole.png, dizionario.png and vocimbox.png, and prints the zoom
// each window took.
#include "platform/clock.h"
#include "platform/random.h"
#include "quiet_ports.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/manager_window/form9.h"
#include "quirlano/windows/form1.h"
#include "quirlano/windows/form1a.h"
#include "vocimbox/form1.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Lets the windows settle: shown, laid out, painted.
void Settle(int ms = 400) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Shoot(const QString& file) {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!screen.save(file))
        std::fprintf(stderr, "schermate: non riesco a scrivere %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

// The draws the screenshots want, then the middle of the range.
class ChosenRandom final : public platform::Random {
public:
    void reseed() override {}
    double uniform() override {
        if (values.empty())
            return 0.5;
        const double v = values.front();
        values.pop_front();
        return v;
    }
    std::deque<double> values;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: schermate CARTELLA_PROGRAMMA CARTELLA_SCHERMATE\n");
        return 2;
    }
    // A copy of the program folder: the game writes its settings and letter table.
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    fs::copy(argv[1], folder, fs::copy_options::recursive);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    NoSound sound;
    platform::SteadyClock clock;
    SilentDialogs dialogs(false, "schermate: ");
    NoDesktop desktop;
    CountingVoice voice;
    ChosenRandom random;
    const platform::Machine machine{folder, sound, clock, dialogs, desktop, voice, random};
    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("schermo %dx%d, rapporto %g\n", screen->size().width(), screen->size().height(),
                screen->devicePixelRatio());

    quirlano::Form1a game(machine, [] { return nullptr; });
    if (!game.Load())
        return 1;
    game.show();
    Settle();
    random.values = {(('I' - 'A') + 0.5) / 26.0};
    game.DrawLetter();
    Settle();
    std::printf("gioco delle lettere: zoom %.2f\n", game.zoom());
    Shoot(out + QStringLiteral("/quirlano.png"));

    {
        // A word of seven letters.
        random.values = {0.75, 0.5};
        quirlano::Form1 words(game.data(), machine, {}, {}, &game);
        words.show();
        Settle(800);
        std::printf("gioco delle parole: zoom %.2f\n", words.zoom());
        Shoot(out + QStringLiteral("/parole.png"));
    }
    {
        quirlano::Form9 manager(folder, dialogs, game.data().sections, &game);
        manager.show();
        Settle(800);
        std::printf("dizionario: zoom %.2f\n", manager.zoom());
        Shoot(out + QStringLiteral("/dizionario.png"));
    }
    game.hide();

    vocimbox::Form1 talk(machine, [](QWidget*) {});
    if (!talk.Load())
        return 1;
    talk.show();
    Settle();
    std::printf("Vocimbo: zoom %.2f\n", talk.zoom());
    talk.findChild<QLineEdit*>(QStringLiteral("Text1"))
        ->setText(QStringLiteral("Ciao, come stai? Oggi il cielo è azzurro."));
    // Once, with the mouth wide open, saying an A.
    constexpr int kOpenMouth = 0;
    bool shot = false;
    int units = 0;
    sound.hook = [&] {
        if (shot || ++units < 3 || talk.mouth() != kOpenMouth)
            return;
        shot = true;
        QCoreApplication::processEvents();
        Shoot(out + QStringLiteral("/vocimbox.png"));
    };
    talk.Speak();
    return 0;
}
