// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile player, WMF and EMF: the letters' pictures are files anyone can replace. An input
// that takes longer than fuzz::SlowInputBound to play is a finding too.

#include "fuzz_support.h"
#include "picture/picture.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs fonts, so a QGuiApplication; no screen is needed.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::SlowInputAlarm alarm;
    const auto metafile =
        picture::Metafile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!metafile)
        return 0;
    for (const double dpi : {1.0, 96.0, 9600.0}) {
        const QSize pixels = metafile->pixelSize(dpi);
        if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > picture::kMaxSide ||
            pixels.height() > picture::kMaxSide)
            std::abort();
    }
    const QImage image = metafile->render(QSize(200, 120));
    if (image.size() != QSize(200, 120))
        std::abort();
    return 0;
}
