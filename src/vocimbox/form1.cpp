// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "app/contact.h"
#include "app/menu_item.h"
#include "app/program.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_platform.h"
#include "platform_qt/zoom.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace vocimbox {

namespace {

// Shown by the F1 Help item of the "?" menu.
const QString kHelpText = QStringLiteral(
    "Non c'è molto da imparare, scrivi la frase ed io te la ripeterò parlando col mio tipico "
    "accento 'bolognesce'. Però devi avere installato sul tuo PC una scheda audio e le casse "
    "accese con un po' di volume.");

// The text for the Parlatore personale item, ending with the contact sentence supplied by app.
QString Offer() {
    return QStringLiteral(
               "Vorresti un parlatore tutto tuo?\n\n"
               "Con le tue fotografie e la registrazione della tua voce possiamo preparare un "
               "programma animato che parla con la tua faccia e la tua voce: un regalo originale "
               "per i bambini, i nonni o gli amici.\n\n") +
           app::ContactSentence();
}

// Design sizes, in pixels at zoom 1.
constexpr QSize kClient(560, 300);
constexpr QSize kFace(200, 200);
constexpr QSize kButtonPicture(56, 56);
constexpr QSize kLogo(96, 96);

// Each coordinate is scaled and rounded on its own. At zoom 1.5, {16, 34, 528, 30} becomes {24,
// 51, 792, 45}.
QRect Zoomed(const QRect& r, double zoom) {
    return {qRound(r.x() * zoom), qRound(r.y() * zoom), qRound(r.width() * zoom),
            qRound(r.height() * zoom)};
}

// An svg of the program's pictures drawn for `size` on a screen of `ratio` pixels a pixel.
QPixmap Drawn(const QString& name, QSize size, double ratio) {
    // The resource ":/art/<name>.svg" is drawn at the size and ratio asked for, so it stays sharp
    // at any zoom.
    return QIcon(QStringLiteral(":/art/%1.svg").arg(name)).pixmap(size, ratio);
}

} // namespace

// The speed bar, with a frame in the highlight colour while it has the keyboard focus: the
// style draws no focus mark on scroll bars, so keyboard users could not see where they are.
class Form1::SpeedBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // The frame's width, inset and corner radius all scale with zoom, so it is repainted when the
    // zoom changes.
    void setZoom(double zoom) {
        zoom_ = zoom;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QScrollBar::paintEvent(e);
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2 * zoom_));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 × zoom wide, so an inset of one zoom keeps the stroke inside the bar.
        const double inset = zoom_;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 3 * zoom_,
                          3 * zoom_);
    }
    // Focus changes repaint the bar, which draws or clears the frame.
    void focusInEvent(QFocusEvent* e) override {
        QScrollBar::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QScrollBar::focusOutEvent(e);
        update();
    }

private:
    double zoom_ = 1;
};

// The order of these calls matters. BuildControls and BuildMenus must come before design_, since
// design_ is the size at zoom 1 and FitScreen takes the menu bar height from it.
Form1::Form1(platform::Machine machine, std::function<void(QWidget*)> showInfo)
    : m_(machine), showInfo_(std::move(showInfo)), talk_(std::move(machine)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/art/face0.svg")));
    BuildControls();
    BuildMenus();
    design_ = sizeHint();
    FitScreen();
    // Once the move that brought it there is over: a resize in the middle of it would be undone.
    platform::FollowScreen(*this, [this] {
        // The fit is deferred to the event loop; the window is centred again only when FitScreen
        // reports a change of zoom or pixel ratio.
        QTimer::singleShot(0, this, [this] {
            if (FitScreen())
                platform::CenterOnScreen(*this);
        });
    });
}

Form1::~Form1() = default;

// Only the design rectangle is recorded here. FitScreen applies it to the widget, scaled, at every
// zoom.
void Form1::Place(QWidget* w, const char* name, QRect where) {
    w->setObjectName(QString::fromLatin1(name));
    placed_.push_back({w, where});
}

// Labels are also kept in labelled_ so that FitScreen can give them the zoomed label font.
QLabel* Form1::AddLabel(const char* name, const QString& text, QRect where) {
    auto* l = new QLabel(text, central_);
    Place(l, name, where);
    labelled_.push_back(l);
    return l;
}

// Made in the order of the form, which is the order Tab follows.
void Form1::BuildControls() {
    central_ = new QWidget(this);
    central_->setFixedSize(kClient);
    setCentralWidget(central_);
    labelFont_ = QFont(platform::ProgramFontFamily(QStringLiteral("Tahoma")), 10);
    BuildSentence();
    BuildPictureStores();
    BuildSpeedBar();
}

// The widgets are made in tab order: text box, face, then the three buttons.
void Form1::BuildSentence() {
    Label3 =
        AddLabel("Label3", QStringLiteral("Scrivi qua sotto la frase da dire:"), {16, 10, 528, 22});
    Text1 = new QLineEdit(central_);
    Place(Text1, "Text1", {16, 34, 528, 30});
    // The text box takes no more characters than a text file may hold in bytes.
    Text1->setMaxLength(int(kMaxTextFileBytes));
    // Enter speaks only while the Parla button is enabled; it is disabled during speech, so Enter
    // handled by pumpEvents does not start a second text.
    connect(Text1, &QLineEdit::returnPressed, this, [this] {
        if (Command3d1->isEnabled())
            Speak();
    });

    Picture2 = new QLabel(central_);
    Place(Picture2, "Picture2", {QPoint(16, 80), kFace});
    Picture2->setAlignment(Qt::AlignCenter);

    auto button = [&](const char* name, const QString& text, const QString& tip, QRect where) {
        auto* b = new QPushButton(text, central_);
        Place(b, name, where);
        b->setToolTip(tip);
        return b;
    };
    Command3d1 = button("Command3d1", QStringLiteral("&Parla"),
                        QStringLiteral("Fa partire la parlata ..."), {236, 84, 160, 72});
    Command3d2 = button("Command3d2", QStringLiteral("&Interrompi"),
                        QStringLiteral("Interrompe la parlata"), {236, 164, 160, 36});
    Command3d3 = button("Command3d3", QStringLiteral("&Uscita"),
                        QStringLiteral("Esce dal programma "), {236, 206, 160, 36});
    // A click speaks without taking the focus from the text box, so typing goes on there.
    Command3d1->setFocusPolicy(Qt::TabFocus);
    connect(Command3d1, &QPushButton::clicked, this, [this] { Speak(); });
    // The stop takes effect after the unit being played, when SpeakUnits checks for it.
    connect(Command3d2, &QPushButton::clicked, this, [this] {
        if (speech::Parlatore* voice = talk_.voice())
            voice->requestStop();
    });
    connect(Command3d3, &QPushButton::clicked, this, [this] { close(); });
}

void Form1::BuildPictureStores() {
    // The image stores: five button pictures, five faces; only the logo is shown.
    for (int k = 0; k < 6; ++k) {
        auto* p = new QLabel(central_);
        p->setObjectName(QStringLiteral("Picture1_%1").arg(k));
        if (k < 5)
            p->hide();
        p->installEventFilter(this);
        Picture1[std::size_t(k)] = p;
    }
    Place(Picture1[5], "Picture1_5", {424, 96, 120, 120});
    Picture1[5]->setAlignment(Qt::AlignCenter);
    Picture1[5]->setToolTip(QStringLiteral("Visita il sito dell'autore ..."));
    Picture1[5]->setCursor(Qt::PointingHandCursor);
    // Picture3 holds the five faces as hidden stores; the face actually shown is drawn into
    // Picture2.
    for (int k = 0; k < 5; ++k) {
        auto* p = new QLabel(central_);
        p->setObjectName(QStringLiteral("Picture3_%1").arg(k));
        p->hide();
        Picture3[std::size_t(k)] = p;
    }
}

void Form1::BuildSpeedBar() {
    Label1 = AddLabel("Label1", QStringLiteral("Velocità di parlata (da 130 a 290)"),
                      {236, 248, 308, 20});
    HScroll1 = new SpeedBar(Qt::Horizontal, central_);
    Place(HScroll1, "HScroll1", {236, 272, 248, 20});
    // The bar covers 130 to 290, the same range ClampSpeed keeps when reading the file.
    HScroll1->setRange(settings::kMinSpeed, settings::kMaxSpeed);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(10);
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    HScroll1->setInvertedControls(false); // the right arrow speeds up
    HScroll1->installEventFilter(this);
    Label2 = AddLabel("Label2", QString(), {492, 270, 52, 24});
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The connection is made before setValue so that the value label follows every change.
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Label2->setText(QString::number(value)); });
    HScroll1->setValue(settings::kStartSpeed);
    // Set directly as well, because setValue emits no signal when the value does not change.
    Label2->setText(QString::number(HScroll1->value()));
}

bool Form1::FitScreen() {
    // FixedZoomOn gives the zoom for this window's design size on its current screen.
    const double zoom = platform::FixedZoomOn(*this, design_);
    const double ratio = devicePixelRatioF();
    // Nothing is redrawn while the zoom and pixel ratio are unchanged; a false result also tells
    // the screen follower not to re-centre.
    if (fitted_ && zoom == zoom_ && ratio == ratio_)
        return false;
    fitted_ = true;
    zoom_ = zoom;
    ratio_ = ratio;

    // The menus are windows of their own: they take no font from this one.
    setFont(platform::Zoomed(QApplication::font(this), zoom));
    platform::ZoomMenus(*menuBar(), zoom);
    // The bar as high as designed, enlarged, like everything under it.
    menuBar()->setFixedHeight(qRound((design_.height() - kClient.height()) * zoom));
    for (QLabel* l : labelled_)
        l->setFont(platform::Zoomed(labelFont_, zoom));
    // The Parla button's font is the application font, 3 points larger and bold, then zoomed.
    QFont big = QApplication::font(Command3d1);
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    Command3d1->setFont(platform::Zoomed(big, zoom));
    central_->setFixedSize(kClient * zoom);
    for (const auto& [w, where] : placed_)
        w->setGeometry(Zoomed(where, zoom));
    static_cast<SpeedBar*>(HScroll1)->setZoom(zoom);

    const QSize button = kButtonPicture * zoom;
    Command3d1->setIconSize(button);
    for (int k = 0; k < 5; ++k) {
        const std::size_t i = std::size_t(k);
        // The same picture while the button is disabled, so the mouth moves in colour.
        const QPixmap picture = Drawn(QStringLiteral("button%1").arg(k), button, ratio);
        // The icon is rebuilt from scratch, and its Disabled state gets the Normal picture; the
        // button is disabled for the whole of the speech.
        buttonIcons_[i] = QIcon();
        buttonIcons_[i].addPixmap(picture, QIcon::Normal);
        buttonIcons_[i].addPixmap(picture, QIcon::Disabled);
        Picture1[i]->setPixmap(picture);
        faces_[i] = Drawn(QStringLiteral("face%1").arg(k), kFace * zoom, ratio);
        Picture3[i]->setPixmap(faces_[i]);
    }
    Picture1[5]->setPixmap(Drawn(QStringLiteral("logo"), kLogo * zoom, ratio));
    // Shows the current mouth again using the pictures just drawn.
    ShowMouth(mouth_);
    setFixedSize(sizeHint());
    return true;
}

void Form1::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuFile"));
    app::AddMenuItem(file, "MenuTXT", QStringLiteral("&Carica file di testo ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_T), [this] { LoadTextFile(); });
    app::AddMenuItem(file, "MenuFine", QStringLiteral("Fine"), QKeySequence(Qt::CTRL | Qt::Key_F4),
                     [this] { close(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Opzioni"));
    options->setObjectName(QStringLiteral("MenuOP"));
    // Checked by default, matching VocimboxSettings.romagnaE. Each toggle of either option writes
    // the settings file.
    MenuE = app::AddMenuItem(options, "MenuE", QStringLiteral("&Pronuncia la 'E' dei Romagnoli"),
                             {}, [this] { SaveSettings(); });
    MenuE->setCheckable(true);
    MenuE->setChecked(true);
    MenuSPKR = app::AddMenuItem(options, "MenuSPKR",
                                QStringLiteral("&Patch per driver dello Speaker interno"), {},
                                [this] { SaveSettings(); });
    MenuSPKR->setCheckable(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    app::AddMenuItem(help, "MenuHelpF1", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1),
                     [this] { m_.dialogs.message(kHelpText); });
    help->addSeparator()->setObjectName(QStringLiteral("MenuMeno2"));
    // With no address, the item is shown but disabled.
    const auto mail = app::MailToAuthor(kTitle);
    app::AddMenuItem(help, "MenuMail", QStringLiteral("&Manda una mail all'autore ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F7),
                     [this, mail] {
                         if (mail)
                             app::OpenAddress(m_.desktop, m_.dialogs, *mail);
                     })
        ->setEnabled(mail.has_value());
    app::AddMenuItem(help, "MenuPHP", QStringLiteral("&Visita Tessuma Home Page ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F8), [this] { OpenHomePage(); });
    app::AddMenuItem(help, "MenuPP", QStringLiteral("&Parlatore personale ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_P), [this] { m_.dialogs.message(Offer()); });
    app::AddMenuItem(help, "MenuInfo", QStringLiteral("&Info su Vocimbo ..."),
                     QKeySequence(Qt::Key_F4), [this] { ShowInfo(); });
}

// The session is told that another window is opening. If it then reports the window's activation
// as due, Activate is run here as well as from event().
void Form1::ShowInfo() {
    talk_.OtherWindowShown();
    if (showInfo_)
        showInfo_(this);
    if (talk_.ActivationDueAfterOtherWindow())
        Activate();
}

// Speed and speaker patch are reset to their defaults before the voice loads. The result is false
// when a recording could not be measured, and the user has already been told which one.
bool Form1::Load() {
    CenterOnScreen();
    ShowInfo();
    HScroll1->setValue(settings::kStartSpeed);
    MenuSPKR->setChecked(false);
    const speech::MeasureResult measured = talk_.LoadVoice();
    if (!measured.ok())
        m_.dialogs.message(app::MissingRecordingMessage(measured, m_.folder));
    return measured.ok();
}

void Form1::CenterOnScreen() {
    FitScreen();
    adjustSize();
    setFixedSize(sizeHint());
    platform::CenterOnScreen(*this);
    setWindowState(Qt::WindowNoState);
}

// The base class handles the event first. Activation then runs only when the session says it is
// due.
bool Form1::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate && talk_.ActivationDue())
        Activate();
    return handled;
}

// talk_ gets the settings now shown and may return settings to apply and a request to greet. The
// greeting is typed into the box and spoken; if the window started closing during it, no widget is
// touched.
void Form1::Activate() {
    const TalkSession::Activation a = talk_.Activate(ShownSettings());
    if (a.settings)
        ApplySettings(*a.settings);
    if (a.greet) {
        Text1->setText(kGreeting);
        Speak();
        if (talk_.closing())
            return;
    }
    Text1->setFocus();
    Text1->clear();
}

void Form1::ApplySettings(const settings::VocimboxSettings& s) {
    HScroll1->setValue(s.speed);
    MenuSPKR->setChecked(s.patchSpeaker);
    MenuE->setChecked(s.romagnaE);
}

// The order follows VocimboxSettings: patchSpeaker, speed, romagnaE.
settings::VocimboxSettings Form1::ShownSettings() const {
    return {MenuSPKR->isChecked(), HScroll1->value(), MenuE->isChecked()};
}

void Form1::SaveSettings() {
    talk_.SaveSettings(ShownSettings());
}

// A second Speak during speech, reached through processEvents, returns here. When Sentence gives
// nothing, the focus goes back to the text box.
void Form1::Speak() {
    speech::Parlatore* voice = talk_.voice();
    if (!voice || voice->speaking())
        return;
    const std::optional<QString> text = talk_.Sentence(Text1->text());
    if (!text) {
        Text1->setFocus();
        return;
    }
    // The button is disabled while it speaks; the focus then returns to where it was.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    Command3d1->setEnabled(false);
    speech::EngineParams params;
    // Every parameter reads the widgets live, so moving the bar or ticking an option during speech
    // affects the units still to come.
    params.speed = [this] { return HScroll1->value(); };
    params.speakerPatch = [this] { return MenuSPKR->isChecked(); };
    params.romagnaE = [this] { return MenuE->isChecked(); };
    params.pumpEvents = [] { QCoreApplication::processEvents(); };
    params.mouth = [this](int shape) { ShowMouth(shape); };
    // Blocks until the text ends or a stop is asked; window events are handled inside through
    // processEvents.
    voice->SpeakUnits(*text, params);
    Command3d1->setEnabled(true);
    // Unless the user took it to the text box or the speed bar meanwhile.
    QWidget* now = focusWidget();
    if (focused && !talk_.closing() && focused->window() == this && now != Text1 && now != HScroll1)
        focused->setFocus();
}

// shape is a MouthShape result, 0 to 4, and indexes the five icons and faces.
void Form1::ShowMouth(int shape) {
    mouth_ = shape;
    Command3d1->setIcon(buttonIcons_[std::size_t(shape)]);
    Picture2->setPixmap(faces_[std::size_t(shape)]);
}

void Form1::LoadTextFile() {
    if (const std::optional<QString> text = talk_.LoadTextFile())
        Text1->setText(*text);
}

void Form1::OpenHomePage() {
    app::OpenHomePage(m_.desktop, m_.dialogs, m_.folder);
}

bool Form1::eventFilter(QObject* watched, QEvent* e) {
    // Leaving the speed bar writes the settings file, unless the window is closing.
    if (watched == HScroll1 && e->type() == QEvent::FocusOut && !talk_.closing())
        SaveSettings();
    if (e->type() == QEvent::MouseButtonRelease) {
        for (QLabel* p : Picture1) {
            if (watched == p)
                OpenHomePage();
        }
    }
    // The base class's filter runs afterwards, so the event still reaches the label.
    return QMainWindow::eventFilter(watched, e);
}

void Form1::closeEvent(QCloseEvent* e) {
    // The session is closed before the window is accepted, and then the event loop is told to
    // quit.
    talk_.Close();
    e->accept();
    QCoreApplication::quit();
}

} // namespace vocimbox
