// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_dialog.h"

#include "platform_qt/qt_platform.h"
#include "platform_qt/zoom.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace app {

namespace {

// The logo's side at zoom 1, multiplied by the zoom when the dialog is enlarged.
constexpr int kLogoSide = 96;

// Margins and spacing of `layout` and the layouts in it, `zoom` times the style's. The inner
// ones first: they take their spacing from the outer one until they are given their own.
void ZoomLayout(QLayout& layout, double zoom) {
    for (int i = 0; i < layout.count(); ++i)
        if (QLayout* inner = layout.itemAt(i)->layout())
            ZoomLayout(*inner, zoom);
    // Each margin is rounded separately: 11 at zoom 1.5 gives qRound(16.5), which is 17.
    const QMargins m = layout.contentsMargins();
    layout.setContentsMargins(qRound(m.left() * zoom), qRound(m.top() * zoom),
                              qRound(m.right() * zoom), qRound(m.bottom() * zoom));
    layout.setSpacing(qRound(layout.spacing() * zoom));
}

} // namespace

// The widgets are laid out and first sized at zoom 1 with a fixed width of 460. They are then
// enlarged for the screen when FixedZoomOn asks for more than 1.
QDialog* MakeInfoDialog(QWidget* parent, const InfoText& info) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("frmInfo"));
    dialog->setWindowTitle(info.title);
    const QString family = platform::ProgramFontFamily(QStringLiteral("Tahoma"));

    auto* logo = new QLabel(dialog);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name = new QLabel(info.heading, dialog);
    name->setObjectName(QStringLiteral("heading"));
    auto* what = new QLabel(info.text, dialog);
    auto* credits = new QLabel(info.credits, dialog);
    for (QLabel* l : {what, credits})
        l->setWordWrap(true);
    // The credits are drawn in grey, below the description.
    credits->setStyleSheet(QStringLiteral("color: #555;"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // OK accepts the dialog, which closes it and ends exec.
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
    // Given the dialog, this outer layout becomes the dialog's own layout and takes ownership of
    // the inner ones.
    auto* all = new QVBoxLayout(dialog);
    all->addLayout(top);
    all->addLayout(buttons);

    // The font is captured before any zoom, so each zoom scales the original and not an already
    // enlarged font.
    const QFont dialogFont = dialog->font();
    // The logo pixmap is requested at the device pixel ratio, so it stays sharp on dense screens.
    auto setFonts = [&](double zoom) {
        logo->setPixmap(
            info.logo.pixmap(QSize(kLogoSide, kLogoSide) * zoom, dialog->devicePixelRatioF()));
        name->setFont(platform::Zoomed(QFont(family, 16, QFont::Bold), zoom));
        for (QLabel* l : {what, credits})
            l->setFont(platform::Zoomed(QFont(family, 10), zoom));
        dialog->setFont(platform::Zoomed(dialogFont, zoom));
    };
    // The design size is fixed width, then the height the text needs at that width, frozen with
    // setFixedSize.
    setFonts(1);
    dialog->setFixedWidth(460);
    dialog->adjustSize();
    dialog->setFixedSize(dialog->sizeHint());
    // Then enlarged for the screen it opens on, in the design's proportions, so that the lines
    // wrap where they did; taller only where the enlarged text would not fit.
    if (const double zoom = platform::FixedZoomOn(*dialog, dialog->size()); zoom > 1) {
        const QSize design = dialog->size();
        ZoomLayout(*all, zoom);
        setFonts(zoom);
        // At zoom 1.25, for example, the width becomes 575. The height is the larger of the design
        // height times 1.25 and what the layout needs at 575.
        const int width = qRound(design.width() * zoom);
        dialog->setFixedSize(
            width, std::max(qRound(design.height() * zoom), all->totalHeightForWidth(width)));
    }
    // The dialog is centred only once its final size is set.
    platform::CenterOnScreen(*dialog);
    return dialog;
}

// The unique_ptr deletes the dialog and its child widgets as soon as exec returns.
void ShowInfoDialog(QWidget* parent, const InfoText& info) {
    const std::unique_ptr<QDialog> dialog(MakeInfoDialog(parent, info));
    dialog->exec();
}

} // namespace app
