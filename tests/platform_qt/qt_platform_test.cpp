// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_qt/qt_platform.h"

#include "offscreen.h"
#include "print_qstring.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <utility>

// Installs the Italian translation on the running application. The button texts are compared with
// their accelerator ampersands removed.
TEST(QtPlatform, StandardButtonsSpeakItalian) {
    platform::InstallItalianTranslation(*qApp);
    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "OK");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Annulla");
}

TEST(QtPlatform, FontClonesOrTheirFallback) {
    // Tahoma resolves to itself only when the Wine font file is present; otherwise it falls back
    // to DejaVu Sans, as an unknown face does.
    const bool wine = std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf");
    EXPECT_EQ(platform::ProgramFontFamily("Tahoma"), wine ? "Tahoma" : "DejaVu Sans");
    EXPECT_EQ(platform::ProgramFontFamily("No Such Face"), "DejaVu Sans");
}

// The face a control asks for, as it is drawn: the clone of the face, or its stand-in. The MS Sans
// Serif clone has bitmaps of 13, 16 and 20 pixels only: text much larger takes the Tahoma clone.
TEST(QtPlatform, FacesResolveToTheirCloneOrStandInAtEachSize) {
    if (!std::filesystem::exists("/usr/share/wine/fonts/ms_sans_serif.ttf") ||
        !std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf"))
        GTEST_SKIP() << "the clones of the Wine fonts are not installed";
    // Each case gives the face and size asked for, and the family and pixel size actually drawn.
    // Up to 12 points the MS Sans Serif clone draws at 13 pixels. From 18 points on Tahoma draws
    // at points times 4/3, so 18 gives 24 and 36 gives 48.
    struct Case {
        const char* face;
        double points;
        bool bold;
        const char* family; // as drawn
        int pixels;
    } cases[] = {
        {"MS Sans Serif", 8.25, false, "MS Sans Serif", 13},
        {"MS Sans Serif", 9.75, true, "MS Sans Serif", 13},
        // Its nearest bitmap is near enough.
        {"MS Sans Serif", 12, true, "MS Sans Serif", 13},
        {"MS Sans Serif", 18, true, "Tahoma", 24},
        {"MS Sans Serif", 24, true, "Tahoma", 32},
        {"MS Sans Serif", 36, false, "Tahoma", 48},
        {"Tahoma", 8.25, false, "Tahoma", 11},
        {"Tahoma", 60, true, "Tahoma", 80},
        {"No Such Face", 12, false, "DejaVu Sans", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.points);
        // QFontInfo reports the font as matched, not as asked.
        const QFontInfo drawn(platform::Face(QString::fromLatin1(c.face), c.points, c.bold));
        EXPECT_EQ(drawn.family().toStdString(), c.family);
        EXPECT_EQ(drawn.pixelSize(), c.pixels);
        EXPECT_EQ(drawn.bold(), c.bold);
    }
}

TEST(QtPlatform, ConfirmAnswersTrueForOkOnly) {
    platform::InstallItalianTranslation(*qApp);
    platform::QtDialogs dialogs("Quirlano");
    for (auto [button, expected] :
         {std::pair{QMessageBox::Ok, true}, std::pair{QMessageBox::Cancel, false}}) {
        // confirm blocks in the modal box's event loop; the zero-delay timer runs inside that
        // loop, finds the box as the active modal widget and clicks the chosen button.
        QTimer::singleShot(0, [button = button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->windowTitle(), "Quirlano");
            EXPECT_EQ(box->button(QMessageBox::Cancel)->text().remove('&'), "Annulla");
            box->button(button)->click();
        });
        EXPECT_EQ(dialogs.confirm("Sicuro?"), expected);
    }
}

// Over the program's window on each screen, enlarged as the window is.
TEST(QtPlatform, MessagesAreEnlargedForTheScreenOfTheirWindow) {
    // The icon's size from a box with no owner, as the unenlarged size each screen's icon is
    // compared against.
    const QSizeF icon =
        QMessageBox(QMessageBox::Information, "", "").iconPixmap().deviceIndependentSize();
    for (const auto& c : fakes::kFixedZooms) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = fakes::ScreenNamed(c.screen);
        ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
        QWidget owner;
        fakes::PutOn(owner, *screen);
        // The owner is placed on the screen under test, and its dialogs are expected to follow
        // that screen's zoom.
        platform::QtDialogs dialogs("Vocimbo", &owner);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            seen = true;
            EXPECT_EQ(box->text(), "Ciao");
            // The font is enlarged by the screen's zoom, and the box must also fit inside the
            // screen's available area.
            EXPECT_DOUBLE_EQ(box->font().pointSizeF(),
                             QApplication::font(box).pointSizeF() * c.zoom);
            fakes::ExpectDrawnAt(box->iconPixmap(), icon, c.zoom, *screen);
            EXPECT_TRUE(screen->availableGeometry().contains(box->frameGeometry()));
            box->button(QMessageBox::Ok)->click();
        });
        dialogs.messageWithIcon("Ciao", platform::MessageIcon::Information);
        // seen proves the timer ran, so the checks inside it were not skipped.
        EXPECT_TRUE(seen);
    }
}

TEST(QtPlatform, TheInputDialogIsEnlargedAndAnswersOkOnly) {
    QScreen* screen = fakes::ScreenNamed("3840x2160");
    ASSERT_TRUE(screen) << "runs on the screens of tests/fakes/screens.json";
    QWidget owner;
    fakes::PutOn(owner, *screen);
    platform::QtDialogs dialogs("Vocimbo", &owner);
    for (const bool accept : {true, false}) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), "Titolo");
            EXPECT_EQ(dialog->labelText(), "Nome del file:");
            // On the 3840x2160 screen the zoom is 3.
            EXPECT_DOUBLE_EQ(dialog->font().pointSizeF(),
                             QApplication::font(dialog).pointSizeF() * 3);
            EXPECT_TRUE(screen->availableGeometry().contains(dialog->frameGeometry()));
            auto* box = dialog->findChild<QLineEdit*>();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), "c:\\");
            // The text is changed before either answer; only accept returns it, and reject gives
            // nothing even with text typed.
            box->setText("c:\\frase.txt");
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const auto answer = dialogs.input("Nome del file:", "Titolo", "c:\\");
        if (accept)
            EXPECT_EQ(answer, std::optional<QString>("c:\\frase.txt"));
        else
            EXPECT_FALSE(answer);
    }
}

// The adult types a name; the file chosen keeps its own extension or gets the suggested one.
TEST(QtPlatform, SaveFileAddsTheSuggestedExtensionAndAnswersSaveOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::QtDialogs dialogs("Quirlano");
    const QString suggested = dir.filePath("Progressi di Anna.csv");
    // A name typed without an extension gets .csv from the suggestion, one with its own extension
    // keeps it, and rejecting gives nothing.
    const struct {
        const char* typed;
        bool save;
        std::optional<QString> chosen;
    } cases[] = {
        {"anna", true, dir.filePath("anna.csv")},
        {"anna.txt", true, dir.filePath("anna.txt")},
        {"anna", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), "Esporta");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            EXPECT_EQ(name->text(), "Progressi di Anna.csv");
            name->setText(c.typed);
            // Pressing Return in the name field saves the file.
            if (c.save)
                QTest::keyClick(name, Qt::Key_Return);
            else
                dialog->reject();
        });
        EXPECT_EQ(dialogs.saveFile("Esporta", suggested, "Tabella (*.csv)"), c.chosen);
    }
}

TEST(QtPlatform, StartsOnlyExecutableProgramsOfTheProgramFolder) {
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    // Writes a shell script that creates a marker file when run; only vocimbox is made executable.
    const auto script = [&](const char* name, const char* marker) {
        std::ofstream(dir / name) << "#!/bin/sh\ntouch '" << (dir / marker).string() << "'\n";
    };
    script("vocimbox", "started");
    std::filesystem::permissions(dir / "vocimbox", std::filesystem::perms::owner_all);
    script("plain", "plain-started");

    platform::QtDesktop desktop(dir);
    // Asked for in another case with a .exe ending, vocimbox is found and started; the marker
    // shows it ran within five seconds.
    EXPECT_TRUE(desktop.startProgram("vOCIMBOX.exe"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(dir / "started"); }, 5000));
    // Refused: a missing program, a script without execute permission, a name that climbs out, an
    // empty name and a name in a subfolder.
    for (const char* name : {"Parla_Ulvario.exe", "plain", "../vocimbox", "", "sub/vocimbox"})
        EXPECT_FALSE(desktop.startProgram(name)) << name;
}

// Installed, the programs lie in one folder and work in the user's: a program started from the
// game is found among the programs and works in the user's folder too.
TEST(QtPlatform, StartsInstalledProgramsInTheUsersFolder) {
    QTemporaryDir tmp;
    const std::filesystem::path installed = tmp.path().toStdString() + "/installata";
    const std::filesystem::path user = tmp.path().toStdString() + "/utente";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(user);
    // The script writes its working folder into installed/dove.
    std::ofstream(installed / "vocimbox")
        << "#!/bin/sh\npwd > '" << (installed / "dove").string() << "'\n";
    std::filesystem::permissions(installed / "vocimbox", std::filesystem::perms::owner_all);

    // Programs are taken from installed, and the work folder is user.
    platform::QtDesktop desktop(user, installed);
    EXPECT_TRUE(desktop.startProgram("vOCIMBOX.exe"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code ec;
            // Waits for content, not just the file, since the shell creates the file before pwd
            // writes to it.
            return std::filesystem::file_size(installed / "dove", ec) > 0 && !ec;
        },
        5000));
    std::ifstream in(installed / "dove");
    std::string where;
    std::getline(in, where);
    // canonical on both sides, so links in the temporary path do not affect the comparison.
    EXPECT_EQ(std::filesystem::canonical(where), std::filesystem::canonical(user));
}

int main(int argc, char** argv) {
    UseOffscreenPlatform();
    // The application must exist before any test runs, since the tests use qApp and open widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
