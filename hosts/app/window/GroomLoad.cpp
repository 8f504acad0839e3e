/*
 * Runs each load on a thread of its own and brings the result back to the context's thread. The
 * worker's last step queues finish there, which joins the thread, forgets the job and passes the
 * groom on. The job list and the current job have no lock, so start and cancel belong on that
 * thread too; the cancelled flag is atomic because both threads use it.
 */
#include "app/window/GroomLoad.h"

#include "app/document/GroomDocument.h"
#include "session/GroomScene.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <exception>

namespace velloran::app {

struct GroomLoad::Job {
    std::thread worker;
    Landed landed;
    std::atomic<bool> cancelled{false};
};

namespace {

LoadedGroom makeAndEvaluate(const GroomLoad::Make& make, const EvaluationRequest& request) {
    LoadedGroom loaded;
    try {
        loaded.document = make();
    } catch (const std::exception& error) {
        loaded.error = error.what();
        return loaded;
    }
    static_cast<FirstEvaluation&>(loaded) =
        evaluateFirst(*loaded.document->scene, request, loaded.document->currentTime);
    return loaded;
}

} // namespace

GroomLoad::GroomLoad(QObject* context) : context_(context) {}

GroomLoad::~GroomLoad() {
    for (const std::shared_ptr<Job>& job : jobs_)
        job->worker.join();
}

bool GroomLoad::start(Make make, const EvaluationRequest& request, Landed landed) {
    if (current_)
        return false;
    auto job = std::make_shared<Job>();
    job->landed = std::move(landed);
    job->worker = std::thread([this, job, make = std::move(make), request] {
        EvaluationRequest stoppable = request;
        stoppable.cancelled = &job->cancelled;
        LoadedGroom loaded = makeAndEvaluate(make, stoppable);
        // A cancelled groom is freed here, not on the window's thread.
        if (job->cancelled.load())
            loaded.document.reset();
        // LoadedGroom is move-only through its document; the shared pointer keeps the queued
        // lambda copyable.
        auto carried = std::make_shared<LoadedGroom>(std::move(loaded));
        QMetaObject::invokeMethod(
            context_, [this, job, carried] { finish(job, std::move(*carried)); },
            Qt::QueuedConnection);
    });
    jobs_.push_back(job);
    current_ = job;
    return true;
}

void GroomLoad::cancel() {
    if (!current_)
        return;
    current_->cancelled = true;
    current_.reset();
}

void GroomLoad::finish(const std::shared_ptr<Job>& job, LoadedGroom loaded) {
    job->worker.join();
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
    // A cancel can still come after the worker queued its result. By then current_ may be a newer
    // load, so it is left alone here.
    if (job->cancelled.load())
        return;
    // Cleared before the call, so that landed can start another load.
    current_.reset();
    job->landed(std::move(loaded));
}

} // namespace velloran::app
