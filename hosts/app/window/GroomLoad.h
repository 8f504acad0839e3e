#pragma once

#include "app/window/FirstEvaluation.h"
#include "session/EvaluationRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace velloran::app {

class GroomDocument;

// A groom made and evaluated once away from the window's thread.
struct LoadedGroom : FirstEvaluation {
    // Null when making it failed.
    std::unique_ptr<GroomDocument> document;
    // Why making it failed; empty when it succeeded.
    std::string error;
};

// Opens or makes grooms on worker threads (reading the file, building the document and its first
// evaluation at the view's request) and hands each back through a queued call on the context's
// thread, so that a large groom never holds that thread. A cancelled load stops its evaluation at
// the next node and is dropped once its worker ends. The destructor waits for the workers.
class GroomLoad {
public:
    using Make = std::function<std::unique_ptr<GroomDocument>()>;
    using Landed = std::function<void(LoadedGroom)>;

    explicit GroomLoad(QObject* context);
    ~GroomLoad();
    GroomLoad(const GroomLoad&) = delete;
    GroomLoad& operator=(const GroomLoad&) = delete;

    // Starts a load whose result reaches `landed` on the context's thread, unless it was cancelled
    // first. False while an uncancelled load runs.
    bool start(Make make, const EvaluationRequest& request, Landed landed);
    // Drops the running load's result; nothing when none runs.
    void cancel();
    // Whether an uncancelled load runs.
    bool running() const { return current_ != nullptr; }

private:
    struct Job;
    void finish(const std::shared_ptr<Job>& job, LoadedGroom loaded);

    QObject* context_;
    std::shared_ptr<Job> current_;
    // Every started job until its worker is joined, cancelled ones included.
    std::vector<std::shared_ptr<Job>> jobs_;
};

} // namespace velloran::app
