// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1a.h"

#include "form1.h"
#include "quirlano/manager_window/form9.h"

#include "app/program.h"
#include "picture/picture.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system_voice.h"
#include "platform_qt/qt_platform.h"
#include "platform_qt/zoom.h"
#include "quirlano/dictionary/dictionary.h"
#include "quirlano/progress/children.h"
#include "speech/durations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace quirlano {

namespace {

const QString kDesignCaption = QStringLiteral("Clicca su  [Lettera]");
// The longest farewell the system voice is waited for before the program ends.
constexpr auto kFarewellWait = std::chrono::seconds(5);

} // namespace

// Members are built in their declaration order, so `m_` is moved in before `parlatore_`, `voice_`
// and `progress_` read its parts, and `data_` and `parlatore_` already exist when `voice_` is
// given them; reordering the fields in the header would change this.
Form1a::Form1a(platform::Machine machine, std::function<QDialog*()> makeInfo)
    : m_(std::move(machine)), makeInfo_(std::move(makeInfo)),
      parlatore_(m_.folder, speech::UnitDurations{}, m_.sound, m_.clock),
      voice_(data_, GameMachine{m_.folder, m_.dialogs, m_.voice}, parlatore_),
      progress_(m_.folder, progress::ReadChosenChild(m_.folder), m_.clock, m_.dialogs) {
    setObjectName(QStringLiteral("Form1a"));
    setWindowTitle(kMainTitle);
    // These are the default openers; `setWordGame` and `setDictionaryManager` can replace them,
    // and `PlayWords` calls whichever is set.
    openWordGame_ = [this] { OpenWordGame(); };
    openDictionary_ = [this] {
        if (!OpenDictionary(this))
            EndNow();
    };
    // Pixels per twip at zoom 1, with 1440 twips to the inch: at 96 dpi this is 96 / 1440 = 1/15,
    // the header's default. `ApplyZoom` multiplies these by the zoom.
    pxX_ = LogicalDpi(*this, true) / 1440.0;
    pxY_ = LogicalDpi(*this, false) / 1440.0;
    BuildControls();
    BuildMenus();
    // Taken after the menus are built and before any zoom is applied, so it is the zoom-1 height
    // that `Rezoom` adds to the design.
    menuHeight_ = menuBar()->sizeHint().height();
    // `zoom_` is still 0 here, so any zoom found differs and `ApplyZoom` sets every font and
    // place.
    Rezoom();
    platform::FollowScreen(*this, [this] { Rezoom(); });
    KeepTypingFocus(*this, [this] { return Text1; });
}

Form1a::~Form1a() {
    // `info_` is a `QPointer`, so `data()` is null once the dialog has been deleted elsewhere, and
    // deleting null does nothing.
    delete info_.data();
}

void Form1a::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // Made in the design's order, which is also the order of the keyboard's focus.
    auto place = [&](QWidget* w, LetterControl c) {
        const LetterDesign& d = LetterWindowDesign()[std::size_t(c)];
        w->setObjectName(QString::fromLatin1(d.name));
        if (d.family)
            w->setFont(Face(QString::fromLatin1(d.family), d.points, d.bold));
        controls_[std::size_t(c)] = w;
        faces_[std::size_t(c)] = w->font();
    };
    auto label = [&](LetterControl c, QColor back, Qt::Alignment align = Qt::AlignCenter,
                     bool letter = false) {
        QLabel* l = letter ? new LetterLabel(central) : new QLabel(central);
        place(l, c);
        l->setAlignment(align);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        return l;
    };
    using C = LetterControl;
    Label1 = label(C::Label1, palette().color(QPalette::ToolTipBase), Qt::AlignCenter, true);
    Label2 = label(C::Label2, QColor(255, 192, 128), Qt::AlignCenter, true);
    Label4 = label(C::Label4, QColor(0, 255, 255), Qt::AlignCenter, true);
    Label3 = label(C::Label3, QColor(255, 255, 0), Qt::AlignCenter, true);
    Label5 = label(C::Label5, QColor(0, 255, 0));
    Label6 = label(C::Label6, QColor(0, 255, 0), Qt::AlignRight | Qt::AlignVCenter);
    Label6->setText(QStringLiteral("Inserisci la lettera:"));
    Label6->setWordWrap(true);

    Picture1 = new PictureBox(central);
    place(Picture1, C::Picture1);

    Text1 = new QLineEdit(central);
    place(Text1, C::Text1);
    Text1->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #7f7f7f; padding: 0; background: "
                       "palette(base); }"));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setTextMargins(0, 0, 0, 0);
    // The filter drops auto-repeated key presses (see `eventFilter`).
    Text1->installEventFilter(this);
    // Every change of the box calls `JudgeKey`: typing, clearing, and the upper-case rewrite
    // `JudgeKey` makes itself.
    connect(Text1, &QLineEdit::textChanged, this, [this] { JudgeKey(); });

    auto button = [&](LetterControl c, const QString& caption, const QString& tip, const char* icon,
                      std::function<void()> action) {
        auto* b = new QPushButton(caption, central);
        place(b, c);
        b->setToolTip(tip);
        // Only the path is kept now; `Decorate` loads the icon once the window is on screen.
        b->setProperty("icon_file", QStringLiteral(":/quirlano/%1.svg").arg(QLatin1String(icon)));
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };
    Command3d1 = button(C::Command3d1, QStringLiteral("&Lettera"),
                        QStringLiteral("Chiedi una lettera"), "lettera", [this] { DrawLetter(); });
    Command3d3 = button(C::Command3d3, QStringLiteral("Aiu&to"),
                        QStringLiteral("Mostra una finestra di aiuto ..."), "aiuto",
                        [this] { QuickHelp(); });
    Command3d4 = button(C::Command3d4, QStringLiteral("&Scrivi parola"),
                        QStringLiteral("Passa al gioco per scrivere parole ..."), "parola",
                        [this] { PlayWords(); });
    Command3d2 = button(C::Command3d2, QStringLiteral("&Esci"),
                        QStringLiteral("Abbandoni il maestro"), "esci", [this] { Farewell(); });
}

bool Form1a::Load() {
    // The whole screen, then maximised.
    if (const QScreen* screen = platform::ScreenOf(*this))
        setGeometry(screen->availableGeometry());
    // A failure below returns false; where a message is shown here, it is shown before returning.
    setWindowState(windowState() | Qt::WindowMaximized);
    Rezoom();
    turn_.resetPool();
    // Settings are read before the check marks are synced, so the menu starts out matching them.
    voice_.ReadSettings();
    SyncCheckMarks();
    if (voice_.LoadLetterTable() == LetterTableLoad::Fatal)
        return false;
    // The dictionary file is looked up ignoring the case of its name; without it, start-up stops
    // with `kNoDictionary`.
    if (!platform::FindFileNoCase(m_.folder, std::string(kDictionaryFile))) {
        m_.dialogs.message(kNoDictionary);
        return false;
    }
    // A directory that cannot be read leaves every section empty: the word game then says
    // that it finds no words, and the letter game goes on.
    LoadSectionTable(m_.folder, data_.sections);
    // `parlatore_` was built with empty `UnitDurations`; only after the recordings have been
    // measured does it get real ones.
    const speech::MeasureResult measured = speech::MeasureUnitDurations(m_.folder);
    if (!measured.ok()) {
        m_.dialogs.message(app::MissingRecordingMessage(measured, m_.folder));
        return false;
    }
    parlatore_.setDurations(measured.durations);
    progress_.FoldChildFile();
    ShowDesignState();
    return true;
}

void Form1a::Decorate() {
    setWindowIcon(QIcon(QStringLiteral(":/quirlano/quirlano.svg")));
    for (QPushButton* b : {Command3d1, Command3d2, Command3d3, Command3d4})
        b->setIcon(QIcon(b->property("icon_file").toString()));
    // If `DrawLetter` has already set a letter's picture, the title is not drawn over it.
    if (!Picture1->pending())
        return; // a letter is already shown
    Picture1->setPicture(TitlePicture());
}

// The embedded metafile is rendered at logical dpi × zoom × device pixel ratio, for example 96 ×
// 1.5 × 2 = 288, and then tagged with that ratio so it shows at its logical size. Returns nothing
// if the resource cannot be opened or parsed.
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
    // `Decorate` is posted only on the first show, so the window appears before the title picture
    // and icons are drawn.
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

// `draws_` numbers each draw so that re-entry during `processEvents` can be detected. For example,
// this draw takes 3; a queued right key then draws again, making `draws_` 4; back here 3 != 4, so
// the stale name is not spoken.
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
    progress_.LetterShown(d.capital);
    Label5->setText(d.figura);
    Command3d1->hide();
    // While `Label6` is hidden, `LayOut` only resizes it, so it is moved to its place here, just
    // before it shows.
    Label6->move(LayOutLetterWindow(Room()).place(LetterControl::Label6).topLeft());
    Label6->show();
    Text1->clear();
    Text1->setFocus();
    // This lets the new letter be painted before the voice takes over.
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
    // Re-entry through `textChanged` judges the upper-cased text; this call then stops, so a key
    // is judged only once.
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
    // Timed now, written once the phrase has been said.
    const auto record = progress_.LetterKey(upper[0], j.verdict == LetterTurn::Verdict::Right);
    switch (j.verdict) {
    case LetterTurn::Verdict::NotJudged:
        return;
    case LetterTurn::Verdict::Wrong:
        Speak(j.phrase, j.cue);
        progress_.Keep(record);
        // Clearing fires `textChanged` too, and `turn_` judges that empty text.
        Text1->clear();
        return;
    case LetterTurn::Verdict::Right:
        Speak(j.phrase, j.cue);
        progress_.Keep(record);
        Command3d1->show();
        Label6->hide();
        // `Cue::Follows` makes the next letter's name follow the praise just spoken.
        DrawLetter(Cue::Follows());
        return;
    }
}

bool Form1a::Speak(QString text, const Cue& cue) {
    if (closing_)
        return false;
    const Spoken spoken = voice_.GameSpeak(text, cue);
    SyncCheckMarks();
    // `failed_` makes `EndNow` leave with exit code 1.
    if (spoken == Spoken::Fatal) {
        failed_ = true;
        EndNow();
        return false;
    }
    return true;
}

void Form1a::OpenWordGame() {
    // The word window speaks and opens the dictionary through this window, so a fatal failure
    // there sets `failed_` here as well. It records into the same `progress_`, and the lock keeper
    // covers its own adult controls.
    Form1 words(
        data_, m_, [this](QString text, const Cue& cue) { return Speak(std::move(text), cue); },
        [this](QWidget* parent) { return OpenDictionary(parent); }, this);
    words.setRecorder(&progress_);
    lockKeeper_->Cover(words, kWordAdultControls);
    words.exec();
    // `closing_` is already set if the word game's speech failed, because `EndNow` has then run
    // once.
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
    // Set first, so that `DrawLetter`, `Speak` and `Farewell` still running beneath this call
    // return instead of going on.
    closing_ = true;
    parlatore_.abort();
    if (info_)
        info_->close();
    close();
    // The event loop ends with 1 after a fatal failure, otherwise with 0.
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

LetterWindowRoom Form1a::Room() const {
    LetterWindowRoom room;
    room.client = size();
    // The frame is the difference between the outer frame and the client size.
    room.frame = frameGeometry().size() - size();
    room.zoom = zoom_;
    room.pixelsPerTwip = QSizeF(pxX_, pxY_);
    // Captures a copy of `Text1`'s zoom-1 face and measures the advance of 'W' at whatever point
    // size the layout asks for.
    room.widestCapital = [face = faces_[std::size_t(LetterControl::Text1)]](double points) {
        QFont answer = face;
        answer.setPointSizeF(points);
        return QFontMetricsF(answer).horizontalAdvance(QLatin1Char('W'));
    };
    return room;
}

void Form1a::LayOut() {
    // Guards against re-entry, for instance when enforcing the minimum size resizes the window and
    // `resizeEvent` calls back.
    if (layingOut_)
        return;
    layingOut_ = true;
    platform::KeepMinimumSize(*this, LayOutLetterWindow(Room()).minimumClient);
    // The layout is computed again because the minimum size may have changed `size()`, which
    // `Room` reads.
    const LetterWindowLayout lay = LayOutLetterWindow(Room());
    for (std::size_t i = 0; i < kLetterControls; ++i) {
        if (controls_[i] == Label6 && !Label6->isVisible())
            Label6->resize(lay.places[i].size()); // it goes in place when it shows
        else
            controls_[i]->setGeometry(lay.places[i]);
    }
    layingOut_ = false;
}

void Form1a::Rezoom() {
    // A menu bar hidden (the child lock) leaves its room to the game.
    const QSizeF design(kLetterDesignWidth * LogicalDpi(*this, true) / 1440.0,
                        kLetterDesignHeight * LogicalDpi(*this, false) / 1440.0 +
                            (menuBar()->isHidden() ? 0 : menuHeight_));
    const double zoom = platform::FillZoom(design, platform::WindowRoom(*this));
    // At the same zoom, a screen with another dpi still changes `pxX_`, so the controls are
    // rebuilt for it.
    if (zoom != zoom_ || pxX_ != LogicalDpi(*this, true) * zoom / 1440.0)
        ApplyZoom(zoom);
}

void Form1a::ApplyZoom(double zoom) {
    zoom_ = zoom;
    pxX_ = LogicalDpi(*this, true) * zoom / 1440.0;
    pxY_ = LogicalDpi(*this, false) * zoom / 1440.0;
    const LetterWindowLayout lay = LayOutLetterWindow(Room());
    for (std::size_t i = 0; i < kLetterControls; ++i) {
        QFont face = faces_[i];
        // A point size chosen by the layout wins; otherwise the zoom-1 face is zoomed as it
        // stands.
        if (lay.points[i] > 0)
            face.setPointSizeF(lay.points[i]);
        else
            face = platform::Zoomed(face, zoom);
        controls_[i]->setFont(face);
    }
    for (QPushButton* b : {Command3d1, Command3d2, Command3d3, Command3d4})
        b->setIconSize(lay.iconSize);
    platform::ZoomMenus(*menuBar(), zoom);
    Picture1->setZoom(zoom);
    if (Picture1->picture())
        Picture1->setPicture(shownPicture_.isEmpty() ? TitlePicture() : LoadPicture(shownPicture_));
    // Placement comes last, after the fonts and icon sizes it depends on have been set.
    LayOut();
}

void Form1a::closeEvent(QCloseEvent* e) {
    // Once this is set, a `DrawLetter` or `Speak` still unwinding stops, and the voice is cut off.
    closing_ = true;
    parlatore_.abort();
    QMainWindow::closeEvent(e);
}

} // namespace quirlano
