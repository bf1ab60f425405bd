// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog on the virtual screens: enlarged for the screen it opens on.
#include "app/info_dialog.h"

#include "fakes/screens.h"
#include "platform_qt/zoom.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// As long as the game's: the wrapping of its lines counts in the dialog's height.
const app::InfoText kInfo{
    QStringLiteral("Quirlano"),
    QStringLiteral("Quirlano 1.0"),
    QStringLiteral("Il gioco dell'alfabeto per i bambini dai 2 ai 6 anni: lettere grandi, figure "
                   "allegre e una voce amica per imparare a riconoscere le lettere e a trovarle "
                   "sulla tastiera, poi a scrivere le prime parole."),
    QStringLiteral("Le figure sono disegnate per il gioco. Il parlatore usa registrazioni di una "
                   "voce femminile italiana; la voce di sistema è quella italiana di espeak-ng."),
    {}};

// A logo drawn at any size, as the programs' are.
QIcon Logo(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("logo.svg"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96">)"
               R"(<circle cx="48" cy="48" r="40" fill="orange"/></svg>)");
    file.close();
    return QIcon(path);
}

std::unique_ptr<QDialog> OpenOver(QWidget& owner, const QScreen& screen) {
    fakes::PutOn(owner, screen);
    const QTemporaryDir dir;
    app::InfoText info = kInfo;
    info.logo = Logo(dir);
    std::unique_ptr<QDialog> dialog(app::MakeInfoDialog(&owner, info));
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

} // namespace

TEST(InfoDialogZoom, EnlargedForTheScreenItOpensOnAndCentredThere) {
    QWidget small;
    const auto atOne = OpenOver(small, *fakes::ScreenNamed("800x600"));
    const QSize design = atOne->size();
    // Where the margins and the spacing put the heading, right of the logo.
    const QPoint heading = atOne->findChild<QLabel*>("heading")->pos();
    for (const auto& c : fakes::kFixedZooms) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        QWidget owner;
        const auto dialog = OpenOver(owner, *screen);
        EXPECT_EQ(platform::ScreenOf(*dialog), screen);
        // The lines wrap as designed: as wide as the design enlarged, and as high but for the
        // pixel or two that the enlarged text may need more.
        EXPECT_NEAR(dialog->width(), design.width() * c.zoom, 1);
        EXPECT_GE(dialog->height(), design.height() * c.zoom - 1);
        EXPECT_LE(dialog->height(), design.height() * c.zoom + 3);
        fakes::ExpectCentredOn(*dialog, *screen);
        const QLabel* name = dialog->findChild<QLabel*>("heading");
        EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 16 * c.zoom);
        fakes::ExpectZoomed(QSizeF(name->x(), name->y()), QSizeF(heading.x(), heading.y()), c.zoom);
        EXPECT_DOUBLE_EQ(dialog->findChild<QPushButton*>("cmdOK")->font().pointSizeF(),
                         QApplication::font(dialog.get()).pointSizeF() * c.zoom);
        fakes::ExpectDrawnAt(dialog->findChild<QLabel*>("logo")->pixmap(), {96, 96}, c.zoom,
                             *screen);
    }
}
