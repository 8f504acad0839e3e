/*
 * Runs one piece of work on a thread of its own and sends its paced progress and its end back as
 * posted calls. The posted end joins the worker, so a command counts as running until that call
 * has run, not merely until the work returned.
 */
#include "app/lending/BackgroundCommand.h"

#include "app/lending/progressPacer.h"

#include <QElapsedTimer>
#include <QObject>

namespace velloran::app {

BackgroundCommand::BackgroundCommand(QObject* context) {
    handover_.moveToThread(context->thread());
}

BackgroundCommand::~BackgroundCommand() {
    stopped_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool BackgroundCommand::start(Work work, Shown shown, std::function<void()> done) {
    if (worker_.joinable())
        return false;
    stopped_ = false;
    worker_ = std::thread(
        [this, work = std::move(work), shown = std::move(shown), done = std::move(done)] {
            ProgressPacer pacer;
            QElapsedTimer clock;
            clock.start();
            // Refers to the pacer and clock on the worker's stack, so the work must not keep it
            // after returning.
            const Progress progress = [&](std::size_t finished, std::size_t total) {
                if (pacer.due(finished, total, clock.elapsed()))
                    handover_.post([shown, finished, total] { shown(finished, total); });
                return !stopped_.load();
            };
            work(progress);
            // Queued after the last report, so that the end is seen after it.
            handover_.post([this, done] {
                // Joined before `done` runs, so that `done` can already start the next work.
                worker_.join();
                done();
            });
        });
    return true;
}

} // namespace velloran::app
