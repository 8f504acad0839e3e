#pragma once

#include "app/lending/FirstEvaluation.h"
#include "app/lending/ThreadHandover.h"
#include "session/EvaluationRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace velloran::app {

class GroomDocument;

// A groom made and evaluated once away from the window's thread.
struct LoadedGroom : FirstEvaluation {
    // Null when making it failed or was stopped.
    std::unique_ptr<GroomDocument> document;
    // Why making it failed; empty when it succeeded.
    std::string error;
};

// Opens or makes grooms on a worker thread (reading the file, building the document and its
// first evaluation at the view's request) and hands each back through a queued call on the
// context's thread, so that a large groom never holds that thread. One making runs at a time: a
// cancelled one is stopped at its next stage, and a load started meanwhile waits for it to end.
// The destructor stops the making and waits for its worker.
class GroomLoad {
public:
    // Makes the groom; returns null once `stop` is set (checked between its stages).
    using Make = std::function<std::unique_ptr<GroomDocument>(const std::atomic<bool>& stop)>;
    using Landed = std::function<void(LoadedGroom)>;
    // Takes a groom made for a load cancelled after its making ended; without one it is freed
    // on the context's thread.
    using Dropped = std::function<void(std::unique_ptr<GroomDocument>)>;

    explicit GroomLoad(QObject* context, Dropped dropped = {});
    ~GroomLoad();
    GroomLoad(const GroomLoad&) = delete;
    GroomLoad& operator=(const GroomLoad&) = delete;

    // Starts a load whose result reaches `landed` on the context's thread, unless it was
    // cancelled first; behind a cancelled making still running, it starts once that one ended.
    // False while an uncancelled load runs or waits.
    bool start(Make make, const EvaluationRequest& request, Landed landed);
    // Drops the load's result and stops its making; nothing when none runs.
    void cancel();
    // Whether an uncancelled load runs or waits to run.
    bool running() const { return current_ != nullptr; }

private:
    struct Job;
    void run(const std::shared_ptr<Job>& job);
    void finish(const std::shared_ptr<Job>& job, LoadedGroom loaded);

    ThreadHandover handover_;
    Dropped dropped_;
    // The one worker, joined when its job's end lands.
    std::thread worker_;
    // Made on the worker (cancelled or not) until its end landed.
    std::shared_ptr<Job> working_;
    // The load the window waits for: the one working, or the next, waiting for the worker.
    std::shared_ptr<Job> current_;
};

} // namespace velloran::app
