/*
 * Makes a groom and its first evaluation on a worker, then lands both through a posted call. Two
 * pointers carry the state: the job the worker holds and the job the caller still wants. They
 * differ after a cancel, when the first runs out while the second is empty or holds the next load.
 * Only finish joins the worker in normal running, and it then starts the load that waited.
 */
#include "app/lending/GroomLoad.h"

#include "app/document/GroomDocument.h"
#include "session/GroomScene.h"

#include <QObject>

#include <exception>
#include <utility>

namespace velloran::app {

// Shared by the worker, the posted end and the loader, so the flag outlives a cancel that drops
// the caller's pointer.
struct GroomLoad::Job {
    Make make;
    EvaluationRequest request;
    Landed landed;
    std::atomic<bool> cancelled{false};
};

namespace {

LoadedGroom makeAndEvaluate(const GroomLoad::Make& make, const EvaluationRequest& request,
                            const std::atomic<bool>& stop) {
    LoadedGroom loaded;
    try {
        loaded.document = make(stop);
    } catch (const std::exception& error) {
        loaded.error = error.what();
        return loaded;
    }
    if (!loaded.document || stop.load())
        return loaded;
    // Assigns the base part alone, leaving the document and error as they are.
    static_cast<FirstEvaluation&>(loaded) =
        evaluateFirst(*loaded.document->scene, request, loaded.document->currentTime);
    return loaded;
}

} // namespace

GroomLoad::GroomLoad(QObject* context, Dropped dropped) : dropped_(std::move(dropped)) {
    handover_.moveToThread(context->thread());
}

GroomLoad::~GroomLoad() {
    if (working_)
        working_->cancelled = true;
    if (worker_.joinable())
        worker_.join();
}

bool GroomLoad::start(Make make, const EvaluationRequest& request, Landed landed) {
    if (current_)
        return false;
    auto job = std::make_shared<Job>();
    job->make = std::move(make);
    job->request = request;
    job->landed = std::move(landed);
    current_ = job;
    // With a cancelled job still on the worker, the new one just stays in current_ until finish
    // picks it up.
    if (!working_)
        run(job);
    return true;
}

void GroomLoad::run(const std::shared_ptr<Job>& job) {
    working_ = job;
    worker_ = std::thread([this, job] {
        EvaluationRequest stoppable = job->request;
        stoppable.cancelled = &job->cancelled;
        LoadedGroom loaded = makeAndEvaluate(job->make, stoppable, job->cancelled);
        // A cancelled groom is freed here, not on the window's thread.
        if (job->cancelled.load())
            loaded.document.reset();
        auto carried = std::make_shared<LoadedGroom>(std::move(loaded));
        handover_.post([this, job, carried] { finish(job, std::move(*carried)); });
    });
}

void GroomLoad::cancel() {
    if (!current_)
        return;
    // A load that was still waiting never runs: with A cancelled on the worker and B waiting,
    // cancelling B empties current_, and A's finish finds nothing to start.
    current_->cancelled = true;
    current_.reset();
}

void GroomLoad::finish(const std::shared_ptr<Job>& job, LoadedGroom loaded) {
    worker_.join();
    working_.reset();
    if (!job->cancelled.load()) {
        // Cleared before `landed` runs, so that it can start another load.
        current_.reset();
        job->landed(std::move(loaded));
        return;
    }
    // Cancelled after its making ended: the groom made goes where the window's leftovers go.
    if (loaded.document && dropped_)
        dropped_(std::move(loaded.document));
    // The load the window started while this one stopped.
    if (current_)
        run(current_);
}

} // namespace velloran::app
