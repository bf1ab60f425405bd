// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "app/menu_item.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform_qt/zoom.h"
#include "quirlano/letters/letter_table.h"
#include "quirlano/words/word_turn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quirlano {

// Runs the word game: a centred row of up to kWordCells cells, each made of a picture box, a
// letter label and a one-character box, with four buttons and a decorative picture below. Every
// size is a design pixel multiplied by zoom_ through Z. Rezoom picks the zoom from the window's
// room, ApplyZoom resizes and reloads, and LayOut places things. After the first show a queued
// NewWord draws a word through turn_, builds the row cell by cell and speaks it. Each key typed in
// a cell passes eventFilter, then textChanged calls CheckLetter, which judges, records and speaks
// it and then moves on. closing_ and building_ are shared guards that Say, NewWord and BuildRow
// check between steps.
const QString kWordHelp = QStringLiteral(
    "Quirlano con maestro multimediale\r"
    "Questa parte consente ai bambini un po più grandi (3 / 6 anni) "
    "di imparare l'uso della tastiera componendo delle semplici parole avvalendosi anche "
    "dell'aiuto della grafica "
    "e del suono. Cliccare su <Nuova Parola> poi battere una lettera alla volta con la tastiera "
    "rispettando l'ordine da sinistra a destra. ");

namespace {

// Design sizes and rows, in pixels of the client area.
constexpr int kCellWidth = 82;
// Each row's top and height; picture, letter and box of one cell share kCellWidth, so they stand
// in one column.
constexpr int kPictureTop = 6, kPictureHeight = 61;
constexpr int kLetterTop = 84, kLetterHeight = 107;
constexpr int kBoxTop = 210, kBoxHeight = 111;
constexpr int kButtonTop = 332, kButtonWidth = 116, kButtonHeight = 64;
constexpr int kPicture2Top = 398, kPicture2Width = 415, kPicture2Height = 243;
// The smallest outer window size, frame included, in design pixels; LayOut zooms it.
constexpr int kMinWidth = 630, kMinHeight = 470;
constexpr int kButtonIcon = 34;
// What the window must show: every control at its design place, the widest row of cells included.
constexpr int kDesignWidth = kCellPitch * kWordCells;
// The lowest control is Picture2, so the design height ends at its bottom: 398 + 243 = 641.
constexpr int kDesignHeight = kPicture2Top + kPicture2Height;
// Point sizes before zoom; ApplyZoom may shrink the box font further.
constexpr double kLetterPoints = 69, kBoxPoints = 66.75;
const QString kPicture2File = QStringLiteral("quirlano.jpg");

} // namespace

// BuildControls must run before BuildMenus, which puts the menu bar into the QVBoxLayout made
// there. menuHeight_ must be measured before the first Rezoom, which reads it.
Form1::Form1(QUIRLANO1& data, platform::Machine machine, Speak speak, OpenDictionary openDictionary,
             QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      data_(data), turn_(data.currentWord), m_(std::move(machine)), speak_(std::move(speak)),
      openDictionary_(std::move(openDictionary)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kWordTitle);
    setWindowIcon(QIcon(QStringLiteral(":/quirlano/parola.svg")));
    setModal(true);
    BuildControls();
    BuildMenus();
    menuHeight_ = menuBar_->sizeHint().height();
    // The whole screen the game is on, then maximised.
    if (const QScreen* screen = platform::ScreenOf(parent ? *parent->window() : *this))
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    Rezoom();
    platform::FollowScreen(*this, [this] { Rezoom(); });
    KeepTypingFocus(*this, [this] { return TypingCell(); });
}

// Rounds to whole pixels: at zoom 1.5, a height of 61 gives 91.5, rounded to 92.
int Form1::Z(double designPixels) const {
    return qRound(designPixels * zoom_);
}

// Converts the client width back to design pixels, takes RowLeft for a row of `cells`, and adds j
// pitches before zooming the result.
int Form1::CellLeft(int j, int cells) const {
    // Centred in design pixels, so the row keeps its place at every zoom.
    const int width = qRound(client_->width() / zoom_);
    return Z(RowLeft(width, cells) + kCellPitch * j);
}

PictureScale Form1::Scale() const {
    return {LogicalDpi(*this, true), zoom_, devicePixelRatioF()};
}

// 'A' gives 1 and 'Z' gives 26. Any character outside 1..kLetters gives no picture, so the cell
// shows its empty frame. The picture is fitted to the cell's width and picture row.
std::optional<QImage> Form1::CellPicture(QChar letter) const {
    const int number = letter.unicode() - 'A' + 1;
    if (number < 1 || number > kLetters)
        return std::nullopt;
    return LoadShownPicture(m_.folder, data_.letters.file[LetterRow(number)], Scale(),
                            QSize(kCellWidth, kPictureHeight));
}

// The design height counts the menu bar only while it shows. An empty room gives zoom 1. ApplyZoom
// runs only when the zoom really changes, so repeated calls cost little.
void Form1::Rezoom() {
    const QSizeF room = platform::WindowRoom(*this);
    // A menu bar hidden (the child lock) leaves its room to the game.
    const int menu = menuBar_->isHidden() ? 0 : menuHeight_;
    const double zoom =
        room.isEmpty() ? 1.0 : platform::FillZoom(QSizeF(kDesignWidth, kDesignHeight + menu), room);
    if (zoom != zoom_)
        ApplyZoom(zoom);
}

void Form1::ApplyZoom(double zoom) {
    zoom_ = zoom;
    QFont boxFont = platform::Zoomed(Face(QStringLiteral("Arial"), kBoxPoints, true), zoom);
    // The widest capital must fit the narrow box whole.
    const double room = Z(kCellWidth - 6);
    const double wide = QFontMetricsF(boxFont).horizontalAdvance(QLatin1Char('W'));
    if (wide > room)
        boxFont.setPointSizeF(
            std::max(12.0 * zoom, std::floor(boxFont.pointSizeF() * room / wide)));
    const QFont letterFont =
        platform::Zoomed(Face(QStringLiteral("Arial"), kLetterPoints, true), zoom);
    for (int i = 0; i < kWordCells; ++i) {
        const auto cell = std::size_t(i);
        Picture1[cell]->resize(Z(kCellWidth), Z(kPictureHeight));
        Picture1[cell]->setZoom(zoom);
        // Only cells that already show a picture are reloaded at the new resolution; empty frames
        // stay empty.
        if (Picture1[cell]->picture() && i < data_.currentWord.size())
            Picture1[cell]->setPicture(CellPicture(data_.currentWord[i]));
        Label4[cell]->resize(Z(kCellWidth), Z(kLetterHeight));
        Label4[cell]->setFont(letterFont);
        Text1[cell]->resize(Z(kCellWidth), Z(kBoxHeight));
        Text1[cell]->setFont(boxFont);
    }
    const QFont small = platform::Zoomed(Face(QStringLiteral("Tahoma"), 8.25, false), zoom);
    for (QToolButton* b : {Command3d1, Command3d2, Command3d3, Command3d4}) {
        b->resize(Z(kButtonWidth), Z(kButtonHeight));
        b->setFont(small);
        b->setIconSize(QSize(Z(kButtonIcon), Z(kButtonIcon)));
    }
    // Reloaded at every zoom so it stays crisp, and hidden when its file gives nothing.
    Picture2->resize(Z(kPicture2Width), Z(kPicture2Height));
    // A decoration: without its file the place stays empty.
    Picture2->setPicture(LoadShownPicture(m_.folder, kPicture2File, Scale(),
                                          QSize(kPicture2Width, kPicture2Height)));
    Picture2->setVisible(Picture2->picture().has_value());
    platform::ZoomMenus(*menuBar_, zoom);
    LayOut();
}

// Every control is made at its design geometry. The cells start hidden; BuildRow and LayOut give
// them their places.
void Form1::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    QPalette grey = client_->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    client_->setPalette(grey);
    layout->addWidget(client_);

    for (int i = 0; i < kWordCells; ++i) {
        const QString index = QString::number(i);
        auto* picture = new PictureBox(client_);
        picture->setObjectName(QStringLiteral("Picture1_") + index);
        picture->setGeometry(0, kPictureTop, kCellWidth, kPictureHeight);
        picture->hide();
        Picture1[std::size_t(i)] = picture;

        auto* letter = new LetterLabel(client_);
        letter->setObjectName(QStringLiteral("Label4_") + index);
        letter->setGeometry(0, kLetterTop, kCellWidth, kLetterHeight);
        letter->setAutoFillBackground(true);
        QPalette cyan = letter->palette();
        cyan.setColor(QPalette::Window, QColor(0, 255, 255));
        cyan.setColor(QPalette::WindowText, Qt::black);
        letter->setPalette(cyan);
        letter->hide();
        Label4[std::size_t(i)] = letter;

        auto* box = new QLineEdit(client_);
        box->setObjectName(QStringLiteral("Text1_") + index);
        box->setGeometry(0, kBoxTop, kCellWidth, kBoxHeight);
        // One character per cell: the event filter's upper-cased resend replaces it and does not
        // append to it.
        box->setMaxLength(1);
        box->setAlignment(Qt::AlignCenter);
        box->setTextMargins(0, 0, 0, 0);
        box->setStyleSheet(QStringLiteral(
            "QLineEdit { border: 1px solid #7f7f7f; padding: 0; background: white; }"));
        // The filter tracks which cell has the focus and turns key presses into the cell's form.
        box->installEventFilter(this);
        box->hide();
        // clear() also emits textChanged, so CheckLetter is reached on empty text too, for example
        // after a wrong answer.
        connect(box, &QLineEdit::textChanged, this, [this, i] { CheckLetter(i); });
        Text1[std::size_t(i)] = box;
    }

    // All buttons share the design top; LayOut sets their horizontal places around the client's
    // centre.
    auto button = [&](const char* name, const QString& caption, const char* icon,
                      std::function<void()> action) {
        auto* b = new QToolButton(client_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(QIcon(QStringLiteral(":/quirlano/%1.svg").arg(QLatin1String(icon))));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
        return b;
    };
    Command3d2 =
        button("Command3d2", QStringLiteral("&Nuova parola"), "nuova", [this] { NewWord(); });
    Command3d1 =
        button("Command3d1", QStringLiteral("&Torna a Lettere"), "torna", [this] { reject(); });
    // Alt+A: Alt+T belongs to "Torna a Lettere".
    Command3d4 = button("Command3d4", QStringLiteral("&Aiuto"), "aiuto", [this] { Help(); });
    Command3d3 = button("Command3d3", QStringLiteral("&Esci"), "esci", [this] { End(); });

    Picture2 = new PictureBox(client_);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(0, kPicture2Top, kPicture2Width, kPicture2Height);
}

// The bar becomes the layout's menu bar, so it sits above client_ and Rezoom can subtract its
// height.
void Form1::BuildMenus() {
    auto* bar = new QMenuBar(this);
    menuBar_ = bar;
    bar->setObjectName(QStringLiteral("menuBar"));
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menufile"));
    app::AddMenuItem(file, "MenuTorna", QStringLiteral("&Torna a Lettere"), {},
                     [this] { reject(); });
    app::AddMenuItem(file, "MenuNuova", QStringLiteral("&Nuova Parola"), {}, [this] { NewWord(); });
    file->addSeparator()->setObjectName(QStringLiteral("Menum"));
    app::AddMenuItem(file, "MenuDiz", QStringLiteral("&Modifica dizionario ..."), {},
                     [this] { OpenManager(); });
    file->addSeparator()->setObjectName(QStringLiteral("Menumm"));
    app::AddMenuItem(file, "MenuFine", QStringLiteral("&Fine gioco"), {}, [this] { End(); });
    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("Menuh"));
    app::AddMenuItem(help, "Menuhelp", QStringLiteral("&Aiuto"), {}, [this] { Help(); });
}

// BuildRow shows exactly the first n picture boxes, so counting the visible ones gives the current
// row's length.
int Form1::cellsInUse() const {
    return int(std::count_if(Picture1.begin(), Picture1.end(),
                             [](const PictureBox* p) { return !p->isHidden(); }));
}

// Without a speaker, the text counts as spoken. A speaker that reports failure ends the game. A
// close that arrived during speech still makes this false, so callers stop.
bool Form1::Say(const QString& text, const Cue& cue) {
    if (closing_)
        return false;
    if (!speak_ || speak_(text, cue))
        return !closing_;
    End();
    return false;
}

// The back and new-word buttons stay disabled while the row is built and spoken. If speaking
// fails, the window is ending, so they are left off.
void Form1::NewWord(const Cue& cue) {
    // A second request while the row is being built (from the menu, between two cells) would
    // build over it: the word being built comes first.
    if (building_ || closing_)
        return;
    building_ = true;
    Command3d1->setEnabled(false);
    Command3d2->setEnabled(false);
    const DrawnWord drawn =
        turn_.DrawWord(m_.folder, data_.sections, m_.random, qRound(client_->width() / zoom_));
    for (const QString& message : drawn.messages)
        m_.dialogs.message(message);
    // Stored before the build, because processEvents inside BuildRow may run LayOut or ApplyZoom,
    // and both read currentWord.
    data_.currentWord = drawn.word;
    const QString& word = drawn.word;
    const int n = std::min<int>(int(word.size()), kWordCells);
    BuildRow(word);
    // A close may have arrived through the events that BuildRow processed.
    if (closing_) {
        building_ = false;
        return;
    }
    if (n > 0)
        Text1[0]->setFocus();
    else
        Command3d2->setFocus(); // no word at all yet: the child can only ask again
    // Cleared before speaking: from here, a new-word request during the speech is no longer
    // refused.
    building_ = false;
    if (n > 0 && !Say(word, cue))
        return;
    Command3d1->setEnabled(true);
    Command3d2->setEnabled(true);
}

// Example: for "CASA", n = 4, so cells 0 to 3 show their letter and an empty box, and every later
// cell is hidden and cleared.
void Form1::BuildRow(const QString& word) {
    const int n = std::min<int>(int(word.size()), kWordCells);
    for (int j = 0; j < kWordCells && !closing_; ++j) {
        const auto cell = std::size_t(j);
        if (j < n) {
            const QChar c = word[j];
            const int x = CellLeft(j, n);
            Picture1[cell]->show();
            Picture1[cell]->setPicture(CellPicture(c));
            Picture1[cell]->move(x, Z(kPictureTop));
            Label4[cell]->show();
            Label4[cell]->move(x, Z(kLetterTop));
            Text1[cell]->show();
            Text1[cell]->move(x, Z(kBoxTop));
            Label4[cell]->setText(QString(c));
            Text1[cell]->clear();
        } else {
            Picture1[cell]->hide();
            Label4[cell]->hide();
            Text1[cell]->hide();
            Text1[cell]->clear();
        }
        // The row is built up cell by cell before the child's eyes.
        QCoreApplication::processEvents();
    }
}

// The record is taken before the letter is spoken and kept after. Right moves to the next box, or
// on the last cell says kWordDone and draws a new word that follows the cue. Wrong clears and
// refocuses the box. Each path stops if speech failed.
void Form1::CheckLetter(int cell) {
    const auto i = std::size_t(cell);
    QLineEdit* box = Text1[i];
    const WordTurn::Judgement j = turn_.JudgeCell(cell, Label4[i]->text(), box->text(),
                                                  data_.letters, data_.settings.adultNames);
    if (j.verdict == CellVerdict::None)
        return;
    // Taken now, written once the letter's name has been said.
    std::optional<progress::Record> record;
    if (recorder_) {
        const QString shown = Label4[i]->text();
        record = recorder_->WordCell(data_.currentWord, cell, shown.isEmpty() ? QChar() : shown[0],
                                     CellKey(box->text()[0]), j.verdict == CellVerdict::Right);
    }
    const bool spoken = Say(j.say, j.cue);
    if (recorder_)
        recorder_->Keep(record);
    switch (j.verdict) {
    case CellVerdict::None:
        return;
    case CellVerdict::Right:
        if (!spoken)
            return;
        if (j.lastCell) {
            if (!Say(kWordDone))
                return;
            NewWord(Cue::Follows());
        } else {
            Text1[i + 1]->setFocus();
        }
        return;
    case CellVerdict::Wrong:
        if (!spoken)
            return;
        // This clear fires textChanged again, so CheckLetter runs once more on an empty box.
        box->clear();
        box->setFocus();
        return;
    }
}

void Form1::Help() {
    m_.dialogs.messageWithIcon(kWordHelp, platform::MessageIcon::Information);
    if (QWidget* cell = TypingCell(); cell && !closing_)
        cell->setFocus();
}

// Order of choice: the new-word button when no row shows; the last focused cell if it is still
// empty; the first empty cell; otherwise the last focused cell clamped to the row. Example: a
// 5-cell row, cell_ 7 left from a longer word, all boxes filled: Text1[4].
QWidget* Form1::TypingCell() const {
    const int used = cellsInUse();
    if (used == 0)
        return Command3d2; // no word yet: the child can only ask for one
    if (cell_ < used && Text1[std::size_t(cell_)]->text().isEmpty())
        return Text1[std::size_t(cell_)];
    // The first cell still to type.
    for (int i = 0; i < used; ++i)
        if (Text1[std::size_t(i)]->text().isEmpty())
            return Text1[std::size_t(i)];
    return Text1[std::size_t(std::min(cell_, used - 1))];
}

// A false from the manager ends the game instead of going back to it.
void Form1::OpenManager() {
    if (!openDictionary_)
        return;
    if (!openDictionary_(this)) {
        End();
        return;
    }
    // Back from the dictionary: a new word, perhaps from the rewritten file.
    NewWord();
}

// Unlike the plain reject of "Torna a Lettere", this sets ending_ before closing the dialog.
void Form1::End() {
    ending_ = true;
    reject();
}

// Deferred, so the menu bar's hiding or showing that goes with the new state is settled before the
// room is measured.
void Form1::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Full screen and back: once the menu bar has been hidden or shown with it.
    if (e->type() == QEvent::WindowStateChange)
        QTimer::singleShot(0, this, [this] { Rezoom(); });
}

// Rezoom runs on every show, but only the first show queues the first word.
void Form1::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The frame is known once the window is shown.
    Rezoom();
    if (started_)
        return;
    started_ = true;
    // The first word once the window is on screen, so its row is built where the child sees it.
    QTimer::singleShot(0, this, [this] { NewWord(); });
}

// Set before the base handling, so speech, NewWord and BuildRow that are still running see it and
// stop.
void Form1::closeEvent(QCloseEvent* e) {
    closing_ = true;
    QDialog::closeEvent(e);
}

void Form1::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    LayOut();
}

// Example: with a client 800 design pixels wide, left = (800 − 116) / 2 = 342, so the buttons
// stand at 122, 267, 417 and 562 before zooming.
void Form1::LayOut() {
    // The rules count the frame too, as the window's outer size; they hold in design pixels.
    const QSize frame = frameGeometry().size() - size();
    const QSize smallest(Z(kMinWidth) - frame.width(), Z(kMinHeight) - frame.height());
    platform::KeepMinimumSize(*this, smallest);
    const int w = qRound(client_->width() / zoom_);
    const int left = (w - kButtonWidth) / 2;
    Command3d2->move(Z(left - 220), Z(kButtonTop));
    Command3d1->move(Z(left - 75), Z(kButtonTop));
    Command3d4->move(Z(left + 75), Z(kButtonTop));
    Command3d3->move(Z(left + 220), Z(kButtonTop));
    Picture2->move(Z((w - kPicture2Width) / 2), Z(kPicture2Top));
    // The loop stops at the first hidden cell, so only the row in use is moved; its label and box
    // are shown again with it.
    const int n = int(std::min<qsizetype>(data_.currentWord.size(), kWordCells));
    for (int j = 0; j < kWordCells; ++j) {
        const auto cell = std::size_t(j);
        if (Picture1[cell]->isHidden())
            break;
        const int x = CellLeft(j, n);
        Picture1[cell]->move(x, Z(kPictureTop));
        Label4[cell]->move(x, Z(kLetterTop));
        Text1[cell]->move(x, Z(kBoxTop));
        Label4[cell]->show();
        Text1[cell]->show();
    }
}

// FocusIn on a cell records it in cell_ for TypingCell. An auto-repeated key is swallowed. When
// CellKey changes a single character, the key is sent again with the changed text and the original
// is dropped. The resent event passes this filter again, where CellKey leaves it unchanged, so it
// reaches the box.
bool Form1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (const auto at = std::find(Text1.begin(), Text1.end(), watched); at != Text1.end())
            cell_ = int(at - Text1.begin());
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || std::find(Text1.begin(), Text1.end(), box) == Text1.end())
        return QDialog::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    // A key held down by a small hand is one answer, not a stream of them.
    if (key->isAutoRepeat())
        return true;
    const QString text = key->text();
    if (text.size() == 1) {
        const QChar capital = CellKey(text.front());
        if (capital != text.front()) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(capital));
            QCoreApplication::sendEvent(box, &upper);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace quirlano
