/*
 * An application-wide event filter reduces pointer, pen and key events to two flags, and
 * heldChanged goes out when their combined state changes.
 */
#include "app/viewport/RefinementHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

namespace velloran::app {

RefinementHold::RefinementHold(QObject* parent) : QObject(parent) {
    keyQuiet_ = new QTimer(this);
    keyQuiet_->setSingleShot(true);
    keyQuiet_->setInterval(keyQuietMs);
    connect(keyQuiet_, &QTimer::timeout, this, [this] { set(keysRecent_, false); });
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool RefinementHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
        set(pointerDown_, true);
        break;
    // buttons() no longer holds the released button: letting go of the left with the right still
    // down keeps the hold.
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
        set(pointerDown_, static_cast<QSinglePointEvent*>(event)->buttons() != Qt::NoButton);
        break;
    case QEvent::MouseMove:
        // A release another window took still ends the hold at the next move.
        if (pointerDown_ && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            set(pointerDown_, false);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Starting a running timer restarts it: keys at 0 and 100 ms end the key hold at about 250
        // ms, not 150.
        keyQuiet_->start();
        set(keysRecent_, true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Compares held() as a whole, so a press while keysRecent_ is set emits nothing.
void RefinementHold::set(bool& flag, bool value) {
    const bool before = held();
    flag = value;
    if (held() != before)
        Q_EMIT heldChanged(held());
}

} // namespace velloran::app
