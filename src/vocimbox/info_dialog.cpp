#include "info_dialog.h"

#include "form1.h"

#include "platform_qt/qt_platform.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vocimbox {

void ShowInfoDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmInfo"));
    dialog.setWindowTitle(kTitle);
    const QString family = platform::ProgramFontFamily(QStringLiteral("Tahoma"));

    auto* logo = new QLabel(&dialog);
    logo->setPixmap(
        QIcon(QStringLiteral(":/art/logo.svg")).pixmap(QSize(96, 96), dialog.devicePixelRatioF()));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name =
        new QLabel(QStringLiteral("Vocimbo %1").arg(QStringLiteral(VOCIMBOX_VERSION)), &dialog);
    name->setFont(QFont(family, 16, QFont::Bold));
    auto* what = new QLabel(
        QStringLiteral("Il programma che parla: scrivi una frase e la sentirai dire dal "
                       "parlatore, la voce che abita in questo programma, mentre la faccina "
                       "muove la bocca."),
        &dialog);
    auto* credits = new QLabel(
        QStringLiteral("Le registrazioni della voce sono ricavate dalla voce femminile dei "
                       "moduli italiani di Festival (ISTC-SPFD CNR e ITC-irst, licenza GPL).\n"
                       "I caratteri sono i cloni liberi di Tahoma del progetto Wine e DejaVu "
                       "Sans."),
        &dialog);
    for (QLabel* l : {what, credits}) {
        l->setWordWrap(true);
        l->setFont(QFont(family, 10));
    }
    credits->setStyleSheet(QStringLiteral("color: #555;"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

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
    auto* all = new QVBoxLayout(&dialog);
    all->addLayout(top);
    all->addLayout(buttons);
    dialog.setFixedWidth(460);
    dialog.adjustSize();
    dialog.setFixedSize(dialog.sizeHint());
    platform::CenterOnScreen(dialog);
    dialog.exec();
}

} // namespace vocimbox
