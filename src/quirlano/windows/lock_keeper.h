// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quirlano/lock/child_lock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QTimer;
class QWidget;
class QWindow;

namespace quirlano {

// Takes (true) or lets go of (false) the whole keyboard for a window; false when it cannot be
// had: another program holds it, or the platform does not allow it.
using KeyboardGrab = std::function<bool(QWindow* window, bool grab)>;
bool GrabKeyboard(QWindow* window, bool grab);

inline const QString kNoKeyboardGrab = QStringLiteral(
    "Non è stato possibile bloccare la tastiera: forse un altro programma la sta usando. Il "
    "gioco non è bloccato per il bambino.");

// Keeps the game's windows locked while a small child plays: full screen without menus, the
// adults' controls off, closing refused and the desktop's shortcuts held back by a keyboard grab.
// The game's own keys go on as ever; the adult's gesture, then the right sum, unlocks.
class LockKeeper : public QObject {
    Q_OBJECT

public:
    LockKeeper(QWidget& main, platform::Clock& clock, platform::Dialogs& dialogs,
               platform::Random& random, QObject* parent = nullptr);
    ~LockKeeper() override;

    void setKeyboardGrab(KeyboardGrab grab) { grab_ = std::move(grab); }
    bool locked() const { return keeping_; }
    // Locks the main window, `adultControls` (object names) off. False, the reason said, when the
    // keyboard cannot be had: the game stays unlocked.
    bool Lock(const QStringList& adultControls);
    // A window opened while locked is locked the same way until it goes or the adult unlocks.
    // Nothing while unlocked.
    void Cover(QWidget& window, const QStringList& adultControls);
    void Unlock();

signals:
    void unlocked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A locked window, with what it was before.
    struct Covered {
        QPointer<QWidget> window;
        Qt::WindowStates state;
        std::vector<std::pair<QPointer<QWidget>, bool>> widgets;  // enabled before
        std::vector<std::pair<QPointer<QAction>, bool>> actions;  // enabled before
        std::vector<std::pair<QPointer<QWidget>, bool>> menuBars; // shown before
        QPointer<QLabel> hint;
    };
    Covered* Find(QObject* window);
    void Restore(Covered& c);
    void PlaceHint(Covered& c);
    void CheckGesture();

    QPointer<QWidget> main_;
    platform::Dialogs& dialogs_;
    ChildLock lock_;
    KeyboardGrab grab_ = GrabKeyboard;
    QTimer* poll_ = nullptr;
    bool keeping_ = false; // the windows are locked
    std::vector<Covered> covered_;
};

} // namespace quirlano
