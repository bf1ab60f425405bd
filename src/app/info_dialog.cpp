// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_dialog.h"

#include "platform_qt/qt_platform.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace app {

QDialog* MakeInfoDialog(QWidget* parent, const InfoText& info) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("frmInfo"));
    dialog->setWindowTitle(info.title);
    const QString family = platform::ProgramFontFamily(QStringLiteral("Tahoma"));

    auto* logo = new QLabel(dialog);
    logo->setPixmap(info.logo.pixmap(QSize(96, 96), dialog->devicePixelRatioF()));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name = new QLabel(info.heading, dialog);
    name->setFont(QFont(family, 16, QFont::Bold));
    auto* what = new QLabel(info.text, dialog);
    auto* credits = new QLabel(info.credits, dialog);
    for (QLabel* l : {what, credits}) {
        l->setWordWrap(true);
        l->setFont(QFont(family, 10));
    }
    credits->setStyleSheet(QStringLiteral("color: #555;"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(what);
    text->addWidget(credits);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(logo);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* all = new QVBoxLayout(dialog);
    all->addLayout(top);
    all->addLayout(buttons);
    dialog->setFixedWidth(460);
    dialog->adjustSize();
    dialog->setFixedSize(dialog->sizeHint());
    platform::CenterOnScreen(*dialog);
    return dialog;
}

void ShowInfoDialog(QWidget* parent, const InfoText& info) {
    const std::unique_ptr<QDialog> dialog(MakeInfoDialog(parent, info));
    dialog->exec();
}

} // namespace app
