// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs.h"

#include <QFont>
#include <QString>

#include <filesystem>

class QApplication;
class QWidget;

namespace platform {

// Message boxes and the input dialog as Qt widgets, titled with the program's title.
class QtDialogs final : public Dialogs {
public:
    QtDialogs(QString title, QWidget* parent = nullptr)
        : title_(std::move(title)), parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    void messageWithIcon(const QString& text, MessageIcon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    std::optional<QString> choose(const QString& prompt, const QString& title,
                                  const QStringList& choices, const QString& current) override;
    bool confirm(const QString& text) override;
    std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                    const QString& filter) override;

private:
    QWidget* owner() const;

    QString title_;
    QWidget* parent_;
};

// Opens addresses through the desktop (never through a shell). Programs are found among the
// `executables` (by default in the program folder) and started in the program folder.
class QtDesktop final : public Desktop {
public:
    explicit QtDesktop(std::filesystem::path programFolder = {},
                       std::filesystem::path executables = {})
        : folder_(std::move(programFolder)),
          executables_(executables.empty() ? folder_ : std::move(executables)) {}
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& name) override;

private:
    std::filesystem::path folder_;
    std::filesystem::path executables_;
};

// Puts a window, frame included, in the middle of the screen it is on, clear of the panels where
// it fits between them.
void CenterOnScreen(QWidget& window);

// Standard buttons and dialogs in Italian ("OK", "Annulla").
void InstallItalianTranslation(QApplication& app);

// Registers the free clones of the faces the windows name; returns the family to use for
// `wanted` ("Tahoma", "MS Sans Serif", "Script": Ecolier court, "Arial": Liberation Sans),
// DejaVu Sans when its clone is not installed.
QString ProgramFontFamily(const QString& wanted);

// The face a form asks for ("Tahoma", "Script", "MS Sans Serif", "Arial"), at `points`.
QFont Face(const QString& wanted, double points, bool bold);

// A control's place on a form, in twips.
struct Twips {
    int left, top, width, height;
};

// Logical dots per inch of the widget's screen, across or down (96 without a screen): twips of
// the forms are turned into pixels with it.
double LogicalDpi(const QWidget& w, bool across);

} // namespace platform
