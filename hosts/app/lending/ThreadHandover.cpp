#include "app/lending/ThreadHandover.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace velloran::app {

namespace {

const QEvent::Type handedOver = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

void ThreadHandover::post(std::function<void()> run) {
    // Made before the lock, so that the event too is seen whole where it is read.
    auto* const event = new QEvent(handedOver);
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(run));
    }
    QCoreApplication::postEvent(this, event);
}

bool ThreadHandover::event(QEvent* event) {
    std::unique_lock lock(mutex_);
    if (event->type() != handedOver) {
        lock.unlock();
        return QObject::event(event);
    }
    std::function<void()> run = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    // Unlocked: what runs may hand over more, or start the worker that will.
    run();
    return true;
}

} // namespace velloran::app
