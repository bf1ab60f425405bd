#include "platform_qt/qt_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>

TEST(QtPlatform, StandardButtonsSpeakItalian) {
    platform::InstallItalianTranslation(*qApp);
    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "OK");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Annulla");
}

TEST(QtPlatform, FontClonesOrTheirFallback) {
    const bool wine = std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf");
    EXPECT_EQ(platform::ProgramFontFamily("Tahoma"), wine ? "Tahoma" : "DejaVu Sans");
    EXPECT_EQ(platform::ProgramFontFamily("No Such Face"), "DejaVu Sans");
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
