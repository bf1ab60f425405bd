// SPDX-License-Identifier: GPL-3.0-or-later
// The talking program's window and its information dialog on the virtual screens: enlarged for
// the screen they open on, the window again for the one it is moved to.
#include "vocimbox/form1.h"
#include "vocimbox/info_dialog.h"

#include "fakes/fake_machine.h"
#include "fakes/screens.h"
#include "platform_qt/zoom.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using vocimbox::Form1;

namespace {

class Form1Zoom : public ::testing::Test, protected fakes::FakeMachine {
protected:
    void SetUp() override { CopyRecordings(PROGRAM_DIR); }

    // Started as the program starts it, with its window first put on `screen`.
    std::unique_ptr<Form1> StartOn(const QScreen& screen) {
        auto w = std::make_unique<Form1>(machine(), [](QWidget*) {});
        w->move(screen.geometry().topLeft() + QPoint(20, 20));
        EXPECT_TRUE(w->Load());
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
        return w;
    }

    // Everything enlarged by the zoom chosen on `screen`; `design` is the window at 1.
    static void ExpectFitted(const Form1& w, const QScreen& screen, double zoom, QSize design) {
        EXPECT_EQ(platform::ScreenOf(w), &screen);
        EXPECT_DOUBLE_EQ(w.zoom(), zoom);
        fakes::ExpectZoomed(w.size(), design, zoom);
        fakes::ExpectZoomed(w.centralWidget()->size(), {560, 300}, zoom);
        fakes::ExpectCentredOn(w, screen);
        EXPECT_DOUBLE_EQ(w.findChild<QLabel*>("Label3")->font().pointSizeF(), 10 * zoom);
        EXPECT_DOUBLE_EQ(w.menuBar()->font().pointSizeF(),
                         QApplication::font(w.menuBar()).pointSizeF() * zoom);
        // The menus are windows of their own, with fonts of their own.
        const QMenu* file = w.findChild<QMenu*>("MenuFile");
        EXPECT_DOUBLE_EQ(file->font().pointSizeF(), QApplication::font(file).pointSizeF() * zoom);
        auto* speak = w.findChild<QPushButton*>("Command3d1");
        fakes::ExpectZoomed(speak->geometry().size(), {160, 72}, zoom);
        fakes::ExpectZoomed(speak->iconSize(), {56, 56}, zoom);
        // The face whose mouth moves, and the logo.
        fakes::ExpectDrawnAt(w.findChild<QLabel*>("Picture2")->pixmap(), {200, 200}, zoom, screen);
        fakes::ExpectDrawnAt(w.findChild<QLabel*>("Picture1_5")->pixmap(), {96, 96}, zoom, screen);
    }
};

} // namespace

TEST_F(Form1Zoom, EnlargedForTheScreenItStartsOnAndCentredThere) {
    const QSize design = StartOn(*fakes::ScreenNamed("800x600"))->size();
    ASSERT_EQ(design.width(), 560);
    for (const auto& c : fakes::kFixedZooms) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        const auto w = StartOn(*screen);
        ExpectFitted(*w, *screen, c.zoom, design);
    }
}

TEST_F(Form1Zoom, MovedToAnotherScreenItIsLaidOutAgainForIt) {
    const auto w = StartOn(*fakes::ScreenNamed("800x600"));
    const QSize design = w->size();
    for (const auto& c : fakes::kMoves) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen);
        fakes::MoveOnto(*w, *screen);
        ExpectFitted(*w, *screen, c.zoom, design);
    }
    // The mouth that moves while it speaks is drawn for the screen too.
    w->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("ciao"));
    w->Speak();
    EXPECT_NE(w->mouth(), 4) << "a face other than the one at rest";
    fakes::ExpectDrawnAt(w->findChild<QLabel*>("Picture2")->pixmap(), {200, 200}, 1.5,
                         *fakes::ScreenNamed("1920x1080@2"));
}

TEST_F(Form1Zoom, TheInformationDialogOpensEnlargedOverTheWindow) {
    QScreen* screen = fakes::ScreenNamed("1920x1080@2");
    ASSERT_TRUE(screen);
    QWidget owner;
    fakes::PutOn(owner, *screen);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        fakes::ExpectCentredOn(*dialog, *screen);
        EXPECT_DOUBLE_EQ(dialog->findChild<QLabel*>("heading")->font().pointSizeF(), 24.0);
        fakes::ExpectDrawnAt(dialog->findChild<QLabel*>("logo")->pixmap(), {96, 96}, 1.5, *screen);
        dialog->accept();
    });
    vocimbox::ShowInfoDialog(&owner);
    EXPECT_TRUE(seen);
}
