// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows on a 3840 x 2160 screen (offscreen), at the zoom they take there.
// Run: build/bench/zoom_bench
// Goals: any shipped picture made for the letter game's box in under 10 ms
// (BM_ShippedPictureAt4K, one line per file); a resize of the main window laid out in under 5 ms
// (BM_ResizeMainWindow).
#include "platform/clock.h"
#include "platform/random.h"
#include "quiet_machine.h"
#include "quiet_ports.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/windows/controls.h"
#include "quirlano/windows/form1a.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <fstream>

namespace {

namespace fs = std::filesystem;
const fs::path kProgram = PROGRAM_DIR;

// The zoom of the letter game on a 3840 x 2160 screen.
constexpr double kZoom4K = 4.39;

void BM_ShippedPictureAt4K(benchmark::State& state, QString name) {
    for (auto _ : state) {
        auto image = quirlano::LoadShownPicture(kProgram, name, {96, kZoom4K, 1});
        if (!image) {
            state.SkipWithError("the picture does not load");
            return;
        }
        benchmark::DoNotOptimize(image->constBits());
    }
}

void BM_ResizeMainWindow(benchmark::State& state) {
    QuietGame game(kProgram);
    quirlano::Form1a window(game.machine(), [] { return nullptr; });
    if (!window.Load()) {
        state.SkipWithError("the game does not start");
        return;
    }
    window.show();
    window.DrawLetter();
    window.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    bool wide = false;
    QSize last;
    const bool painted = state.range(0) != 0;
    for (auto _ : state) {
        wide = !wide;
        last = wide ? QSize(3840, 2160) : QSize(3000, 2120);
        window.resize(last);
        // The layout happens in the resize itself; painting the window anew comes after.
        if (painted)
            window.repaint();
    }
    const auto* picture = window.findChild<QWidget*>(QStringLiteral("Picture1"));
    // Laid out: the picture box reaches to near the right edge.
    if (!picture || window.width() - picture->geometry().right() > 40)
        state.SkipWithError("the window was not laid out");
    if (window.size() != last)
        state.SkipWithError("the window was not resized");
    state.counters["zoom"] = window.zoom();
}
// Laid out (0), and laid out and painted anew (1), for comparison.
BENCHMARK(BM_ResizeMainWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // One 3840 x 2160 screen.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREEN_CONFIG);
    QApplication app(argc, argv);
    for (const auto& entry : fs::directory_iterator(kProgram))
        if (entry.path().extension() == ".wmf" || entry.path().extension() == ".jpg") {
            const QString name = QString::fromStdString(entry.path().filename().string());
            benchmark::RegisterBenchmark(("BM_ShippedPictureAt4K/" + name.toStdString()).c_str(),
                                         BM_ShippedPictureAt4K, name)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
