// SPDX-License-Identifier: GPL-3.0-or-later
#include "form9.h"

#include "form9_parts.h"

#include "platform_qt/qt_platform.h"
#include "platform_qt/zoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTimer>

namespace quirlano {

using namespace form9;

namespace {

// Design positions and sizes, in twips.
using platform::Twips;
// This is the client area at design size. At 1440 twips per inch, 96 dpi and zoom 1, it is 488 by
// 264 pixels.
constexpr int kClientWidth = 7320, kClientHeight = 3960;
constexpr Twips kPicture2{360, 240, 510, 510};
constexpr Twips kLabel3{960, 120, 3135, 255};
constexpr Twips kPicture1{960, 360, 2295, 375};
constexpr Twips kLabel5{5040, 120, 2055, 255};
constexpr Twips kLabel4{5160, 360, 1815, 375};
constexpr Twips kCommand3{5160, 840, 1815, 375};
constexpr Twips kText1{5160, 1320, 1815, 375};
constexpr Twips kCommand1{5160, 1800, 1815, 375};
constexpr Twips kCommand5{5160, 2280, 1815, 375};
constexpr Twips kCommand4{5160, 2760, 1815, 375};
constexpr Twips kCommand2{5160, 3240, 1815, 375};
// Each list row sits 360 twips below the one before. Row 2 puts its label at 1680 twips and its
// combo at 1560.
constexpr Twips Label1At(int i) {
    return {0, 960 + 360 * i, 855, 255};
}
constexpr Twips Combo1At(int i) {
    return {960, 840 + 360 * i, 2295, 315};
}
constexpr Twips Label2At(int i) {
    return {3360, 960 + 360 * i, 975, 255};
}
// Only the words the game draws, 5 to 8 letters, are shown.
constexpr bool Shown(int row) {
    // Rows outside this range are still built and filled, only hidden.
    return row >= 2 && row <= 5;
}
// The box holds more characters than the longest word the manager takes. A word typed too long
// therefore still reaches AddWord's length check and its message.
constexpr int kTypingBoxLength = 10;

// The rectangle still holds twips; FitScreen scales it to pixels.
QRect InTwips(const Twips& t) {
    return QRect(t.left, t.top, t.width, t.height);
}

QFont Face(double points, bool bold) {
    return platform::Face(QStringLiteral("Tahoma"), points, bold);
}

} // namespace

void ProgressPicture::fillYellow() {
    // The bar restarts empty on the yellow background.
    yellow_ = true;
    done_ = 0;
    update();
}

void ProgressPicture::clearBar() {
    yellow_ = false;
    done_ = 0;
    update();
}

void ProgressPicture::showDone(double fraction) {
    // The fraction is clamped to 0 to 1, so the bar never runs past the box or gets a negative
    // width.
    done_ = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), yellow_ ? kYellow : palette().color(QPalette::Window));
    // This is the bar's width in pixels: a done value of 0.5 on a 153-pixel box gives
    // qRound(76.5), which is 77.
    const int w = qRound(done_ * width());
    if (w > 0)
        p.fillRect(QRect(0, 0, w, height()), kDarkBlue);
    // The sunken frame of a picture box.
    p.setPen(palette().color(QPalette::Dark));
    // The rectangle is shrunk by one pixel so the frame's right and bottom edges fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

Form9::Form9(std::filesystem::path folder, platform::Dialogs& dialogs, SectionTable& sections,
             QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), sections_(sections) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(kManagerTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // The controls must exist before FitScreen, which sizes every placed widget and sets Label4's
    // font.
    BuildControls();
    FitScreen();
    // Once the move that brought it there is over: a resize in the middle of it would be undone.
    platform::FollowScreen(*this, [this] { QTimer::singleShot(0, this, [this] { FitScreen(); }); });
}

Form9::~Form9() = default;

int Form9::Px(double twips) const {
    return qRound(twips * pxX_);
}

int Form9::Py(double twips) const {
    return qRound(twips * pxY_);
}

void Form9::FitScreen() {
    const double dpiX = platform::LogicalDpi(*this, true);
    const double dpiY = platform::LogicalDpi(*this, false);
    // The zoom is chosen for the design size in logical pixels at this screen's dpi.
    const double zoom = platform::FixedZoomOn(
        *this, QSizeF(kClientWidth * dpiX / 1440, kClientHeight * dpiY / 1440));
    const double ratio = devicePixelRatioF();
    // These are pixels per twip: 96 dpi at zoom 1 gives 1/15.
    const double pxX = dpiX / 1440 * zoom;
    const double pxY = dpiY / 1440 * zoom;
    // If nothing changed since the last fit, nothing is redone and the window is not recentred.
    // fitted_ makes the first call always apply.
    if (fitted_ && pxX == pxX_ && pxY == pxY_ && ratio == ratio_)
        return;
    fitted_ = true;
    zoom_ = zoom;
    ratio_ = ratio;
    pxX_ = pxX;
    pxY_ = pxY;
    setFont(platform::Zoomed(Face(8.25, false), zoom));
    Label4->setFont(platform::Zoomed(Face(14.25, true), zoom));
    setFixedSize(Px(kClientWidth), Py(kClientHeight));
    // placed_ holds every control with its twips rectangle, so a new zoom moves and sizes them
    // all.
    for (const auto& [w, t] : placed_)
        w->setGeometry(Px(t.x()), Py(t.y()), Px(t.width()), Py(t.height()));
    // The icon is rendered again at the current device pixel ratio, at the label's new size.
    Picture2->setPixmap(
        QIcon(QStringLiteral(":/quirlano/manager/dizionario.svg")).pixmap(Picture2->size(), ratio));
    platform::CenterOnScreen(*this);
}

void Form9::Place(QWidget* w, const QString& name, const QRect& twips) {
    // Place only records the twips rectangle; the widget gets its geometry in FitScreen.
    w->setObjectName(name);
    placed_.push_back({w, twips});
}

QLabel* Form9::PlaceLabel(const QString& name, const QRect& twips, Qt::Alignment align) {
    auto* l = new QLabel(this);
    Place(l, name, twips);
    l->setAlignment(align);
    return l;
}

void Form9::BuildControls() {
    // These helpers turn the twips constants into rectangles and connect each button's click to
    // its member slot.
    auto place = [&](QWidget* w, const QString& name, const Twips& t) {
        Place(w, name, InTwips(t));
    };
    auto label = [&](const char* name, const Twips& t, Qt::Alignment align) {
        return PlaceLabel(QString::fromLatin1(name), InTwips(t), align);
    };
    auto button = [&](const char* name, const Twips& t, const QString& caption,
                      void (Form9::*action)()) {
        auto* b = new QPushButton(caption, this);
        place(b, QString::fromLatin1(name), t);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };

    // In the order of the design, which is also the order the Tab key follows.
    Picture2 = label("Picture2", kPicture2, Qt::AlignCenter);
    Label3 = label("Label3", kLabel3, Qt::AlignLeft | Qt::AlignVCenter);
    Label3->setText(kReading);
    Picture1 = new ProgressPicture(this);
    place(Picture1, QStringLiteral("Picture1"), kPicture1);
    Label5 = label("Label5", kLabel5, Qt::AlignCenter);
    Label5->setText(QStringLiteral("Paole presenti"));
    Label4 = label("Label4", kLabel4, Qt::AlignCenter);
    // Auto-fill makes the label paint its palette's Window colour, the blue behind the total.
    Label4->setAutoFillBackground(true);
    QPalette total = Label4->palette();
    total.setColor(QPalette::Window, kBlue);
    Label4->setPalette(total);
    SetTextColour(Label4, kYellow);

    Command3 = button("Command3", kCommand3, QStringLiteral("&Inserisci"), &Form9::AddWord);
    Command3->setToolTip(QStringLiteral("Conferma inserimento"));
    Text1 = new QLineEdit(this);
    place(Text1, QStringLiteral("Text1"), kText1);
    Text1->setMaxLength(kTypingBoxLength);
    // Composed characters would otherwise reach the box past the key filter.
    Text1->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Key presses on the box go through eventFilter and FilterKey before the box sees them.
    Text1->installEventFilter(this);
    Command1 =
        button("Command1", kCommand1, QStringLiteral("&Aggiungi parola"), &Form9::OpenTypingBox);
    Command5 =
        button("Command5", kCommand5, QStringLiteral("&Cancella parola"), &Form9::DeleteWord);
    Command4 = button("Command4", kCommand4, QStringLiteral("&Ricrea dizionario"),
                      &Form9::RebuildDictionary);
    Command2 = button("Command2", kCommand2, QStringLiteral("&Uscita"), &Form9::Leave);

    // Every row is built, hidden ones included, so every per-row array holds a widget.
    for (int i = 0; i < kRows; ++i)
        BuildRow(i);

    // Loading: the typing box hidden, the lists empty, nothing to change until they are read.
    HideTypingBox();
    // The lists stay empty until the reading fills them.
    for (int i = 0; i < kRows; ++i)
        Fill(i, {}, {});
    // The buttons that change the dictionary stay off until the reading ends.
    SetReading(true);
}

void Form9::BuildRow(int i) {
    // Row i holds the words of length i + kFirstListLength.
    const std::size_t r = std::size_t(i);
    Label1[r] = PlaceLabel(QStringLiteral("Label1_%1").arg(i), InTwips(Label1At(i)),
                           Qt::AlignRight | Qt::AlignVCenter);
    Label1[r]->setText(QStringLiteral("%1 Caratt.").arg(i + kFirstListLength));

    auto* combo = new QComboBox(this);
    Place(combo, QStringLiteral("Combo1_%1").arg(i), InTwips(Combo1At(i)));
    combo->setEditable(true);
    // Typing into the text field changes no word.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The model is parented to the combo, which deletes it.
    models_[r] = new QStringListModel(combo);
    combo->setModel(models_[r]);
    // Filters on both the combo and its line edit let eventFilter make this row current on a click
    // or key in either.
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    // Changes made by Fill are ignored through filling_, so only the user's own actions make a row
    // current.
    auto touched = [this, i] {
        if (!filling_)
            current_ = i;
    };
    connect(combo, &QComboBox::currentIndexChanged, this, touched);
    connect(combo, &QComboBox::editTextChanged, this, touched);
    connect(combo, &QComboBox::activated, this, touched);
    Combo1[r] = combo;

    Label2[r] = PlaceLabel(QStringLiteral("Label2_%1").arg(i), InTwips(Label2At(i)),
                           Qt::AlignLeft | Qt::AlignVCenter);

    for (QWidget* w : {static_cast<QWidget*>(Label1[r]), static_cast<QWidget*>(combo),
                       static_cast<QWidget*>(Label2[r])})
        w->setVisible(Shown(i));
}

void Form9::Fill(int row, const QStringList& words, const QString& shown) {
    const std::size_t r = std::size_t(row);
    // filling_ keeps the touched handlers from reacting while the list and text are set.
    filling_ = true;
    models_[r]->setStringList(words);
    // Index `row` is the entry ShownAfterReading returns for this row (length - 3), so the
    // selection matches the word shown. An empty text clears the selection.
    Combo1[r]->setCurrentIndex(shown.isEmpty() ? -1 : row);
    Combo1[r]->setEditText(shown);
    filling_ = false;
}

void Form9::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Read once the window is up, so that it is seen while the file is read.
    if (readPending_ || reading_)
        return;
    // readPending_ stops a second show, arriving before the queued call runs, from queueing
    // another read.
    readPending_ = true;
    // The call is queued, so the reading starts only after the show has been handled and the
    // window can paint first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            readPending_ = false;
            // The window may have been closed before the queued call ran.
            if (isVisible())
                ReadAllWords();
        },
        Qt::QueuedConnection);
}

void Form9::SetReading(bool reading) {
    // The exit button stays enabled, so the user can leave while the file is being read.
    for (QPushButton* b : {Command1, Command5, Command4})
        b->setEnabled(!reading);
    if (reading)
        HideTypingBox();
}

void Form9::SetWriting(bool writing) {
    // During a rewrite every button and the typing box are disabled, exit included.
    for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command3),
                       static_cast<QWidget*>(Command5), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command2), static_cast<QWidget*>(Text1)})
        w->setEnabled(!writing);
}

void Form9::ShowTotal() {
    Label4->setText(TotalText(words_.total()));
}

void Form9::MarkChanged(QLabel* label) {
    SetTextColour(label, kDarkRed);
}

void Form9::Leave() {
    // Leaving goes through reject, so the exit button follows the same rules as Escape.
    reject();
}

void Form9::reject() {
    // A rewrite is never cut short: the file must be whole when the window goes.
    if (writing_)
        return;
    // A reading in progress is flagged to stop, and the window closes without waiting for it.
    if (reading_)
        stopReading_ = true;
    QDialog::reject();
}

void Form9::closeEvent(QCloseEvent* e) {
    // Closing from the title bar is refused as well while a rewrite is running.
    if (writing_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool Form9::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Ctrl or Meta held makes `command` true.
        const KeyDecision d = FilterKey(
            key->key(), key->text(), key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        switch (d.kind) {
        case KeyDecision::Pass:
            return false;
        case KeyDecision::Drop:
            return true;
        case KeyDecision::Accept:
            // The box receives the capital instead of the key's own text, and the original key
            // event is consumed.
            Text1->insert(QString(d.letter));
            return true;
        // The key is consumed, so Enter does not also reach the dialog's own Enter handling.
        case KeyDecision::Add:
            AddWord();
            return true;
        }
    }
    switch (e->type()) {
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        // A focus change, click or key on any combo or its line edit makes that row current, even
        // when focus is leaving it. The event is still passed on.
        for (int i = 0; i < kRows; ++i) {
            QComboBox* combo = Combo1[std::size_t(i)];
            if (watched == combo || watched == combo->lineEdit())
                current_ = i;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace quirlano
