// SPDX-License-Identifier: GPL-3.0-or-later
#include "lock_keeper.h"

#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quirlano {

namespace {

// How often the held keys are looked at: the gesture ends while nothing happens on the keyboard.
constexpr int kPollMs = 100;

} // namespace

bool GrabKeyboard(QWindow* window, bool grab) {
    return window && window->setKeyboardGrabEnabled(grab);
}

LockKeeper::LockKeeper(QWidget& main, platform::Clock& clock, platform::Dialogs& dialogs,
                       platform::Random& random, QObject* parent)
    : QObject(parent), main_(&main), dialogs_(dialogs), lock_(clock, dialogs, random) {
    poll_ = new QTimer(this);
    poll_->setObjectName(QStringLiteral("SbloccoAttesa"));
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, [this] { CheckGesture(); });
}

LockKeeper::~LockKeeper() {
    if (keeping_ && main_ && main_->windowHandle())
        grab_(main_->windowHandle(), false);
}

bool LockKeeper::Lock(const QStringList& adultControls) {
    if (keeping_)
        return true;
    if (!main_ || !grab_(main_->windowHandle(), true)) {
        dialogs_.message(kNoKeyboardGrab);
        return false;
    }
    lock_.lock();
    keeping_ = true;
    qApp->installEventFilter(this);
    Cover(*main_, adultControls);
    poll_->start();
    return true;
}

void LockKeeper::Cover(QWidget& window, const QStringList& adultControls) {
    if (!keeping_ || Find(&window))
        return;
    Covered c;
    c.window = &window;
    c.state = window.windowState();
    // Every menu is for adults: the child plays with the buttons and the keys.
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        c.menuBars.emplace_back(bar, !bar->isHidden());
        bar->hide();
        for (QAction* a : bar->findChildren<QAction*>())
            c.actions.emplace_back(a, a->isEnabled());
    }
    for (const QString& name : adultControls) {
        QObject* control = window.findChild<QObject*>(name);
        if (auto* a = qobject_cast<QAction*>(control))
            c.actions.emplace_back(a, a->isEnabled());
        else if (auto* w = qobject_cast<QWidget*>(control))
            c.widgets.emplace_back(w, w->isEnabled());
    }
    for (auto& [a, enabled] : c.actions)
        a->setEnabled(false);
    for (auto& [w, enabled] : c.widgets)
        w->setEnabled(false);
    c.hint = new QLabel(kUnlockHint, &window);
    c.hint->setObjectName(QStringLiteral("Sblocco"));
    c.hint->setAlignment(Qt::AlignCenter);
    c.hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = c.hint->palette();
    grey.setColor(QPalette::WindowText, QColor(96, 96, 96));
    c.hint->setPalette(grey);
    window.setWindowState((c.state & ~(Qt::WindowMaximized | Qt::WindowMinimized)) |
                          Qt::WindowFullScreen);
    covered_.push_back(c);
    PlaceHint(covered_.back());
    c.hint->show();
    // A window that goes while locked (the word game, back to the letters) leaves its record.
    connect(&window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(covered_, [gone](const Covered& k) { return k.window == gone || !k.window; });
    });
}

LockKeeper::Covered* LockKeeper::Find(QObject* window) {
    const auto it = std::find_if(covered_.begin(), covered_.end(),
                                 [window](const Covered& c) { return c.window == window; });
    return it == covered_.end() ? nullptr : &*it;
}

void LockKeeper::PlaceHint(Covered& c) {
    if (!c.hint || !c.window)
        return;
    // Small print for the adult, along the bottom edge where the game draws nothing.
    QFont small = c.hint->font();
    small.setPixelSize(std::max(11, c.window->height() / 70));
    c.hint->setFont(small);
    const int h = c.hint->fontMetrics().height() + 4;
    c.hint->setGeometry(0, c.window->height() - h, c.window->width(), h);
    c.hint->raise();
}

void LockKeeper::Restore(Covered& c) {
    delete c.hint.data();
    for (auto& [a, enabled] : c.actions)
        if (a)
            a->setEnabled(enabled);
    for (auto& [w, enabled] : c.widgets)
        if (w)
            w->setEnabled(enabled);
    for (auto& [bar, shown] : c.menuBars)
        if (bar)
            bar->setVisible(shown);
    if (c.window)
        c.window->setWindowState(c.state);
}

void LockKeeper::Unlock() {
    // The right answer has unlocked the lock itself already: the windows follow.
    if (!keeping_)
        return;
    keeping_ = false;
    lock_.unlock();
    poll_->stop();
    qApp->removeEventFilter(this);
    for (auto it = covered_.rbegin(); it != covered_.rend(); ++it)
        Restore(*it);
    covered_.clear();
    if (main_)
        grab_(main_->windowHandle(), false);
    emit unlocked();
}

void LockKeeper::CheckGesture() {
    if (lock_.gestureDone() && lock_.askAdult())
        Unlock();
}

bool LockKeeper::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Every key reaches a window first, whichever widget it then goes to: counted once.
        if (watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(e);
            const LockKey k = LockKeyOf(key->key(), key->nativeScanCode(), key->nativeVirtualKey());
            if (e->type() == QEvent::KeyPress)
                lock_.press(k, key->isAutoRepeat());
            else
                lock_.release(k, key->isAutoRepeat());
        }
        break;
    case QEvent::Close:
        // The desktop's close (the close box, its menu, its keys) comes spontaneous; the game's
        // own, like "Torna a Lettere", goes on.
        if (e->spontaneous() && Find(watched)) {
            e->ignore();
            return true;
        }
        break;
    case QEvent::Resize:
    case QEvent::Show:
        if (Covered* c = Find(watched))
            PlaceHint(*c);
        break;
    case QEvent::WindowDeactivate:
        // The keys let go elsewhere are never seen here.
        if (Find(watched))
            lock_.forgetKeys();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

} // namespace quirlano
