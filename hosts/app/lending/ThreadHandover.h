#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace velloran::app {

// Runs what worker threads hand over on the thread it was made on, one hand-over per queued
// event, in the order they were handed over. Each hand-over also passes a mutex of ours: Debian's
// Qt is not built for ThreadSanitizer, which would otherwise not see that the worker's writes come
// before the run. What still waits when it goes is dropped, so its owner stops its workers first.
class ThreadHandover : public QObject {
public:
    ThreadHandover() = default;
    // From any thread.
    void post(std::function<void()> run);

protected:
    bool event(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
};

} // namespace velloran::app
