// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures through the loader: weighed from their text, then drawn by Qt or refused. An input
// that takes longer than fuzz::SlowInputBound to load is a finding, as a crash is.

#include "fuzz_support.h"
#include "picture/picture.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

// Qt's SVG reader warns of every fault in a broken file: noise by the million here.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs fonts, so a QGuiApplication; no screen is needed.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::SlowInputAlarm alarm;
    static const auto file = fuzz::WorkFolder() / "picture.svg";
    fuzz::WriteFile(file, data, size);
    // The size of a word game's cell, and the picture's own size up to kMaxSide.
    const QSize cell(82, 61);
    if (const auto image = picture::LoadPicture(file, 96, cell);
        image &&
        (image->isNull() || image->width() > cell.width() || image->height() > cell.height()))
        std::abort();
    if (const auto image = picture::LoadPicture(file, 96);
        image && (image->isNull() || image->width() > picture::kMaxSide ||
                  image->height() > picture::kMaxSide))
        std::abort();
    return 0;
}
