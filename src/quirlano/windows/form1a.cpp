// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1a.h"

#include "form1.h"
#include "quirlano/manager_window/form9.h"

#include "app/contact.h"
#include "app/menu_item.h"
#include "app/program.h"
#include "picture/picture.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system_voice.h"
#include "platform_qt/qt_platform.h"
#include "platform_qt/zoom.h"
#include "quirlano/dictionary/dictionary.h"
#include "speech/durations.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quirlano {

const QString kQuickHelp = QStringLiteral(
    "Quirlano con maestro multimediale\n"
    "Questo programma consente ai bambini più piccini "
    "(dai 2 ai 5 anni) di conoscere le lettere dell'alfabeto, maiuscole e minuscole, in "
    "stampatello e in corsivo, di sentirne il nome e di imparare a trovarle sulla tastiera del "
    "computer, con l'aiuto della grafica "
    "e del suono. Per estrarre una lettera cliccare sul bottone <Lettera> oppure premere Alt + "
    "L, una volta fatto ciò occorre battere con la tastiera la "
    "lettera visualizzata corrispondente.\n"
    "Per un bambino piccolo, Opzioni > Blocca per il bambino (Ctrl + B) tiene il gioco a tutto "
    "schermo e la tastiera solo per il gioco. Per sbloccare: tenere premuti insieme i due tasti "
    "Ctrl, quello a sinistra e quello a destra, per 3 secondi senza altri tasti, poi rispondere "
    "alla domanda.");

namespace {

// Design positions and sizes, in twips.
constexpr Twips kLabel1{90, 90, 2535, 1545};
constexpr Twips kLabel2{90, 1755, 2535, 1545};
constexpr Twips kLabel4{90, 3420, 1185, 1605};
constexpr Twips kLabel3{1440, 3420, 1185, 1605};
constexpr Twips kPicture1{2880, 72, 6630, 4050};
constexpr Twips kLabel5{3120, 4530, 6375, 525};
constexpr Twips kCommand3d1{90, 5160, 2865, 975};
constexpr Twips kText1{3105, 5130, 735, 990};
constexpr Twips kCommand3d3{3990, 5160, 1680, 975};
constexpr Twips kCommand3d4{5910, 5160, 1680, 975};
constexpr Twips kCommand3d2{7830, 5160, 1680, 975};
constexpr Twips kLabel6{1440, 6210, 1950, 855};
// Label6 stands this far right of the button it replaces.
constexpr int kLabel6Offset = 900;
// The smallest window, in design pixels.
constexpr int kMinWidth = 630, kMinHeight = 480;
// What the window must show: the controls' area, in twips, under the menu bar.
constexpr int kDesignWidth = 9510, kDesignHeight = 7065;

const QString kDesignCaption = QStringLiteral("Clicca su  [Lettera]");
// Where the Italian system voice comes from on this system.
const QUrl kVoicePage(QStringLiteral("https://packages.debian.org/bookworm/espeak-ng-data"));
// The longest farewell the system voice is waited for before the program ends.
constexpr auto kFarewellWait = std::chrono::seconds(5);

} // namespace

Form1a::Form1a(platform::Machine machine, std::function<QDialog*()> makeInfo)
    : m_(std::move(machine)), makeInfo_(std::move(makeInfo)),
      parlatore_(m_.folder, speech::UnitDurations{}, m_.sound, m_.clock),
      voice_(data_, GameMachine{m_.folder, m_.dialogs, m_.voice}, parlatore_) {
    setObjectName(QStringLiteral("Form1a"));
    setWindowTitle(kMainTitle);
    openWordGame_ = [this] { OpenWordGame(); };
    openDictionary_ = [this] {
        if (!OpenDictionary(this))
            EndNow();
    };
    pxX_ = LogicalDpi(*this, true) / 1440.0;
    pxY_ = LogicalDpi(*this, false) / 1440.0;
    BuildControls();
    BuildMenus();
    menuHeight_ = menuBar()->sizeHint().height();
    Rezoom();
    platform::FollowScreen(*this, [this] { Rezoom(); });
    KeepTypingFocus(*this, [this] { return Text1; });
}

Form1a::~Form1a() {
    delete info_.data();
}

int Form1a::Px(double twips) const {
    return qRound(twips * pxX_);
}

int Form1a::Py(double twips) const {
    return qRound(twips * pxY_);
}

void Form1a::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto place = [&](QWidget* w, const char* name, const Twips& t) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(Px(t.left), Py(t.top), Px(t.width), Py(t.height));
        placed_.push_back({w, QRect(t.left, t.top, t.width, t.height), w->font()});
    };
    auto label = [&](const char* name, const Twips& t, const QFont& font, QColor back,
                     Qt::Alignment align = Qt::AlignCenter, bool letter = false) {
        QLabel* l = letter ? new LetterLabel(central) : new QLabel(central);
        l->setFont(font);
        place(l, name, t);
        l->setAlignment(align);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        return l;
    };
    const QFont print = Face(QStringLiteral("Tahoma"), 60, true);
    const QFont script = Face(QStringLiteral("Script"), 69, true);
    Label1 = label("Label1", kLabel1, print, palette().color(QPalette::ToolTipBase),
                   Qt::AlignCenter, true);
    Label2 = label("Label2", kLabel2, print, QColor(255, 192, 128), Qt::AlignCenter, true);
    Label4 = label("Label4", kLabel4, script, QColor(0, 255, 255), Qt::AlignCenter, true);
    Label3 = label("Label3", kLabel3, script, QColor(255, 255, 0), Qt::AlignCenter, true);
    Label5 =
        label("Label5", kLabel5, Face(QStringLiteral("Tahoma"), 21.75, true), QColor(0, 255, 0));
    Label6 = label("Label6", kLabel6, Face(QStringLiteral("MS Sans Serif"), 18, true),
                   QColor(0, 255, 0), Qt::AlignRight | Qt::AlignVCenter);
    Label6->setText(QStringLiteral("Inserisci la lettera:"));
    Label6->setWordWrap(true);

    Picture1 = new PictureBox(central);
    place(Picture1, "Picture1", kPicture1);

    Text1 = new QLineEdit(central);
    Text1->setFont(Face(QStringLiteral("Tahoma"), 36, true));
    place(Text1, "Text1", kText1);
    Text1->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #7f7f7f; padding: 0; background: "
                       "palette(base); }"));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setTextMargins(0, 0, 0, 0);
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::textChanged, this, [this] { JudgeKey(); });

    const QFont small = Face(QStringLiteral("Tahoma"), 8.25, false);
    auto button = [&](const char* name, const Twips& t, const QString& caption, const QString& tip,
                      const char* icon, std::function<void()> action) {
        auto* b = new QPushButton(caption, central);
        b->setFont(small);
        place(b, name, t);
        b->setToolTip(tip);
        b->setProperty("icon_file", QStringLiteral(":/quirlano/%1.svg").arg(QLatin1String(icon)));
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };
    Command3d1 = button("Command3d1", kCommand3d1, QStringLiteral("&Lettera"),
                        QStringLiteral("Chiedi una lettera"), "lettera", [this] { DrawLetter(); });
    Command3d3 = button("Command3d3", kCommand3d3, QStringLiteral("Aiu&to"),
                        QStringLiteral("Mostra una finestra di aiuto ..."), "aiuto",
                        [this] { QuickHelp(); });
    Command3d4 = button("Command3d4", kCommand3d4, QStringLiteral("&Scrivi parola"),
                        QStringLiteral("Passa al gioco per scrivere parole ..."), "parola",
                        [this] { PlayWords(); });
    Command3d2 = button("Command3d2", kCommand3d2, QStringLiteral("&Esci"),
                        QStringLiteral("Abbandoni il maestro"), "esci", [this] { Farewell(); });
}

void Form1a::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Filemenu"));
    app::AddMenuItem(file, "Menudiz", QStringLiteral("&Gestione dizionario parole ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
                         if (openDictionary_)
                             openDictionary_();
                     });
    file->addSeparator();
    app::AddMenuItem(file, "MenuComponi", QStringLiteral("&Componi Parole"),
                     QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PlayWords(); });
    file->addSeparator();
    app::AddMenuItem(file, "menuvoc", QStringLiteral("&Scarica librerie voce da Microsoft ..."), {},
                     [this] { Open(kVoicePage); });
    file->addSeparator();
    app::AddMenuItem(file, "FileEsci", QStringLiteral("&Esci"), QKeySequence(Qt::CTRL | Qt::Key_F4),
                     [this] { EndNow(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Opzioni"));
    options->setObjectName(QStringLiteral("Menuopzioni"));
    app::AddMenuItem(options, "Menuopz",
                     QStringLiteral("Settaggi voce 'Parlatore Ulvario' (Microsoft)"),
                     QKeySequence(Qt::Key_F3),
                     [this] { StartProgram(QStringLiteral("Parla_Ulvario.exe"), kNoUlvario); });
    app::AddMenuItem(options, "menubopa", QStringLiteral("Settaggi voce 'Parlatore Dudarivaro'"),
                     QKeySequence(Qt::CTRL | Qt::Key_F3),
                     [this] { StartProgram(QStringLiteral("vOCIMBOX.exe"), kNoVocimbox); });
    MenuMic = app::AddMenuItem(options, "MenuMic", QStringLiteral("Usa parlatore &Microsoft"),
                               QKeySequence(Qt::CTRL | Qt::Key_M),
                               [this] { data_.systemVoice = MenuMic->isChecked(); });
    MenuMic->setCheckable(true);
    MenuMic->setChecked(data_.systemVoice);
    MenuESSE = app::AddMenuItem(options, "MenuESSE",
                                QStringLiteral("&Usa dizione ESSE, ERRE ...  (come gli adulti)"),
                                QKeySequence(Qt::CTRL | Qt::Key_L),
                                [this] { data_.settings.adultNames = MenuESSE->isChecked(); });
    MenuESSE->setCheckable(true);
    menuxy =
        app::AddMenuItem(options, "menuxy", QStringLiteral("Usa anche le lettere inglesi JKXYW"),
                         QKeySequence(Qt::CTRL | Qt::Key_J),
                         [this] { data_.settings.englishLetters = menuxy->isChecked(); });
    menuxy->setCheckable(true);
    AddChildLock(options);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("FileAiutoMenu"));
    app::AddMenuItem(help, "MenuHLP", QStringLiteral("&Aiuto ..."), QKeySequence(Qt::Key_F1),
                     [this] { OpenHelpPage(); });
    app::AddMenuItem(help, "FileAiuto", QStringLiteral("Aiuto &veloce ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { QuickHelp(); });
    const auto mail = app::MailToAuthor(QStringLiteral("Quirlano"));
    app::AddMenuItem(help, "MenuMail", QStringLiteral("&Scrivi all'autore ..."), {}, [this, mail] {
        if (mail)
            Open(*mail);
    })->setEnabled(mail.has_value());
    app::AddMenuItem(help, "MenuPHP", QStringLiteral("&Visita 'Tessuma Home Page' ..."),
                     QKeySequence(Qt::CTRL | Qt::Key_F9),
                     [this] { app::OpenHomePage(m_.desktop, m_.dialogs, m_.folder); });
    help->addSeparator();
    app::AddMenuItem(help, "FileInfo", QStringLiteral("&Informazioni su Quirlano ..."),
                     QKeySequence(Qt::Key_F4), [this] { ShowInfo(); });
    SyncCheckMarks();
}

bool Form1a::Load() {
    // The whole screen, then maximised.
    if (const QScreen* screen = platform::ScreenOf(*this))
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    Rezoom();
    turn_.resetPool();
    voice_.ReadSettings();
    SyncCheckMarks();
    if (voice_.LoadLetterTable() == LetterTableLoad::Fatal)
        return false;
    if (!platform::FindFileNoCase(m_.folder, std::string(kDictionaryFile))) {
        m_.dialogs.message(kNoDictionary);
        return false;
    }
    // A directory that cannot be read leaves every section empty: the word game then says
    // that it finds no words, and the letter game goes on.
    LoadSectionTable(m_.folder, data_.sections);
    const speech::MeasureResult measured = speech::MeasureUnitDurations(m_.folder);
    if (!measured.ok()) {
        m_.dialogs.message(app::MissingRecordingMessage(measured, m_.folder));
        return false;
    }
    parlatore_.setDurations(measured.durations);
    ShowDesignState();
    return true;
}

void Form1a::Decorate() {
    setWindowIcon(QIcon(QStringLiteral(":/quirlano/quirlano.svg")));
    for (QPushButton* b : {Command3d1, Command3d2, Command3d3, Command3d4})
        b->setIcon(QIcon(b->property("icon_file").toString()));
    if (!Picture1->pending())
        return; // a letter is already shown
    Picture1->setPicture(TitlePicture());
}

std::optional<QImage> Form1a::TitlePicture() const {
    QFile file(QStringLiteral(":/quirlano/quirlano.wmf"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto metafile = picture::Metafile::parse(file.readAll());
    if (!metafile)
        return std::nullopt;
    const double ratio = devicePixelRatioF();
    auto title = metafile->render(metafile->pixelSize(LogicalDpi(*this, true) * zoom_ * ratio));
    title.setDevicePixelRatio(ratio);
    return title;
}

void Form1a::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Full screen and back: once the menu bar has been hidden or shown with it.
    if (e->type() == QEvent::WindowStateChange)
        QTimer::singleShot(0, this, [this] { Rezoom(); });
}

void Form1a::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The frame is known once the window is shown.
    Rezoom();
    if (decorated_)
        return;
    decorated_ = true;
    QTimer::singleShot(0, this, [this] { Decorate(); });
}

void Form1a::ShowDesignState() {
    Label1->setText(QStringLiteral("A"));
    Label2->setText(QStringLiteral("a"));
    Label3->setText(QStringLiteral("a"));
    Label4->setText(QStringLiteral("A"));
    Label5->setText(kDesignCaption);
    Label6->hide();
    Command3d1->show();
    // The title picture and the icons come once the window is on screen: drawing them first
    // would keep the child waiting for the window.
    Picture1->setPending();
}

std::optional<QImage> Form1a::LoadPicture(const QString& name) const {
    return LoadShownPicture(m_.folder, name, {LogicalDpi(*this, true), zoom_, devicePixelRatioF()});
}

void Form1a::DrawLetter(const Cue& cue) {
    if (closing_)
        return;
    const DrawnLetter d = turn_.DrawLetter(m_.random, data_.settings.englishLetters, data_.letters,
                                           data_.settings.adultNames);
    const int draw = ++draws_;
    Label1->setText(d.capital);
    Label4->setText(d.capital);
    Label2->setText(d.small);
    Label3->setText(d.small);
    shownPicture_ = d.picture;
    Picture1->setPicture(LoadPicture(d.picture));
    Label5->setText(d.figura);
    Command3d1->hide();
    Label6->move(Command3d1->x() + Px(kLabel6Offset), Command3d1->y());
    Label6->show();
    Text1->clear();
    Text1->setFocus();
    QCoreApplication::processEvents();
    // A key still queued may have been judged right meanwhile and drawn the next letter, or
    // the window may be closing: this text would name a letter no longer shown.
    if (draw != draws_ || closing_)
        return;
    Speak(d.speech, cue);
}

void Form1a::JudgeKey() {
    const QString typed = Text1->text();
    const QString upper = UpperCaseTyped(typed);
    if (upper != typed) {
        // Setting the upper-case text changes the box again, and that change is judged.
        Text1->setText(upper);
        return;
    }
    const LetterTurn::Judgement j = turn_.JudgeKey(upper, m_.random);
    if (j.verdict == LetterTurn::Verdict::NotJudged)
        return;
    // The parlatore handles no events while it speaks: the child sees the key now.
    Text1->repaint();
    switch (j.verdict) {
    case LetterTurn::Verdict::NotJudged:
        return;
    case LetterTurn::Verdict::Wrong:
        Speak(j.phrase, j.cue);
        Text1->clear();
        return;
    case LetterTurn::Verdict::Right:
        Speak(j.phrase, j.cue);
        Command3d1->show();
        Label6->hide();
        DrawLetter(Cue::Follows());
        return;
    }
}

bool Form1a::Speak(QString text, const Cue& cue) {
    if (closing_)
        return false;
    const Spoken spoken = voice_.GameSpeak(text, cue);
    SyncCheckMarks();
    if (spoken == Spoken::Fatal) {
        failed_ = true;
        EndNow();
        return false;
    }
    return true;
}

void Form1a::OpenWordGame() {
    Form1 words(
        data_, m_, [this](QString text, const Cue& cue) { return Speak(std::move(text), cue); },
        [this](QWidget* parent) { return OpenDictionary(parent); }, this);
    lockKeeper_->Cover(words, kWordAdultControls);
    words.exec();
    if (words.endRequested() && !closing_)
        EndNow();
}

void Form1a::PlayWords() {
    if (openWordGame_)
        openWordGame_();
    // Back in the letter game, the child types here again.
    if (!closing_)
        Text1->setFocus();
}

bool Form1a::OpenDictionary(QWidget* parent) {
    Form9 manager(m_.folder, m_.dialogs, data_.sections, parent);
    manager.exec();
    if (!manager.fatal())
        return true;
    failed_ = true;
    return false;
}

void Form1a::SyncCheckMarks() {
    MenuESSE->setChecked(data_.settings.adultNames);
    menuxy->setChecked(data_.settings.englishLetters);
}

void Form1a::StartProgram(const QString& name, const QString& failure) {
    if (!m_.desktop.startProgram(name))
        m_.dialogs.messageWithIcon(failure, platform::MessageIcon::Question);
}

void Form1a::Open(const QUrl& url) {
    app::OpenAddress(m_.desktop, m_.dialogs, url);
}

void Form1a::OpenHelpPage() {
    if (const auto page = app::HelpPage(m_.folder))
        Open(*page);
    else
        m_.dialogs.message(app::MissingHelpPageMessage());
}

void Form1a::QuickHelp() {
    m_.dialogs.messageWithIcon(kQuickHelp, platform::MessageIcon::Information);
    // From the "Aiuto" button, which took the focus: the child types on.
    if (!closing_)
        Text1->setFocus();
}

void Form1a::ShowInfo() {
    if (!info_ && makeInfo_) {
        info_ = makeInfo_();
        if (info_)
            info_->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!info_)
        return;
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void Form1a::Farewell() {
    // Nothing said before it matters any more.
    Speak(kFarewell, Cue::NewGroup());
    if (closing_)
        return;
    // The system voice speaks on its own: without waiting the goodbye would be cut off.
    if (data_.systemVoice)
        m_.voice.finish(kFarewellWait);
    close();
}

void Form1a::EndNow() {
    closing_ = true;
    parlatore_.abort();
    if (info_)
        info_->close();
    close();
    QCoreApplication::exit(failed_ ? 1 : 0);
}

bool Form1a::eventFilter(QObject* watched, QEvent* e) {
    // A key held down by a small hand is one answer, not a stream of them.
    if (watched == Text1 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->isAutoRepeat())
        return true;
    return QMainWindow::eventFilter(watched, e);
}

void Form1a::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    LayOut();
}

void Form1a::LayOut() {
    if (layingOut_)
        return;
    layingOut_ = true;
    // The rules count the frame too, as the window's outer size.
    const QSize frame = frameGeometry().size() - size();
    const QSize smallest(qRound(kMinWidth * zoom_) - frame.width(),
                         qRound(kMinHeight * zoom_) - frame.height());
    platform::KeepMinimumSize(*this, smallest);
    const double outerWidth = (width() + frame.width()) / pxX_;
    const double outerHeight = (height() + frame.height()) / pxY_;
    // Controls sit in the area under the menu bar, as the twips of the design count from there.
    const double b = Command3d1->height() / pxY_;
    const double y = outerHeight - 2 * b - 200;
    for (QWidget* w : {static_cast<QWidget*>(Command3d1), static_cast<QWidget*>(Command3d2),
                       static_cast<QWidget*>(Command3d3), static_cast<QWidget*>(Command3d4),
                       static_cast<QWidget*>(Text1)})
        w->move(w->x(), Py(y));
    const double label5Height = Label5->height() / pxY_;
    Label5->move(Label5->x(), Py(y - label5Height - 10));
    Picture1->resize(std::max(0, Px(outerWidth - kPicture1.left - 90)),
                     std::max(0, Py(outerHeight - 2 * b - label5Height - 150)));
    if (Label6->isVisible())
        Label6->move(Command3d1->x() + Px(kLabel6Offset), Command3d1->y());
    layingOut_ = false;
}

void Form1a::Rezoom() {
    // A menu bar hidden (the child lock) leaves its room to the game.
    const QSizeF design(kDesignWidth * LogicalDpi(*this, true) / 1440.0,
                        kDesignHeight * LogicalDpi(*this, false) / 1440.0 +
                            (menuBar()->isHidden() ? 0 : menuHeight_));
    const double zoom = platform::FillZoom(design, platform::WindowRoom(*this));
    if (zoom != zoom_ || pxX_ != LogicalDpi(*this, true) * zoom / 1440.0)
        ApplyZoom(zoom);
}

void Form1a::ApplyZoom(double zoom) {
    zoom_ = zoom;
    pxX_ = LogicalDpi(*this, true) * zoom / 1440.0;
    pxY_ = LogicalDpi(*this, false) * zoom / 1440.0;
    for (const Placed& p : placed_) {
        p.widget->setGeometry(Px(p.twips.x()), Py(p.twips.y()), Px(p.twips.width()),
                              Py(p.twips.height()));
        p.widget->setFont(platform::Zoomed(p.font, zoom));
    }
    for (QPushButton* b : {Command3d1, Command3d2, Command3d3, Command3d4})
        b->setIconSize(QSize(b->height() * 3 / 5, b->height() * 3 / 5));
    // The widest capital must fit the narrow box whole.
    QFont answer = Text1->font();
    const double room = Text1->width() - 10 * zoom;
    const double wide = QFontMetricsF(answer).horizontalAdvance(QLatin1Char('W'));
    if (wide > room)
        answer.setPointSizeF(std::max(12.0 * zoom, std::floor(answer.pointSizeF() * room / wide)));
    Text1->setFont(answer);
    platform::ZoomMenus(*menuBar(), zoom);
    Picture1->setZoom(zoom);
    if (Picture1->picture())
        Picture1->setPicture(shownPicture_.isEmpty() ? TitlePicture() : LoadPicture(shownPicture_));
    LayOut();
}

void Form1a::closeEvent(QCloseEvent* e) {
    closing_ = true;
    parlatore_.abort();
    QMainWindow::closeEvent(e);
}

} // namespace quirlano
