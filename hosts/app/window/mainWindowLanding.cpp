#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QTimer>

#include <optional>
#include <utility>

namespace velloran::app {
namespace {

// Puts the session's stroke-edited hierarchy back when it goes: an adopted dab evaluation, and
// the refresh after it, must not replace the guides the live stroke is editing.
class KeptStrokeGuides {
public:
    explicit KeptStrokeGuides(GroomSession& session)
        : session_(session), edited_(session.editedHierarchy()),
          final_(session.editedHierarchyFinal()) {}
    ~KeptStrokeGuides() {
        if (edited_)
            session_.setEditedHierarchy(edited_, final_);
    }
    KeptStrokeGuides(const KeptStrokeGuides&) = delete;
    KeptStrokeGuides& operator=(const KeptStrokeGuides&) = delete;

private:
    GroomSession& session_;
    std::shared_ptr<const GuideHierarchy> edited_;
    bool final_;
};

} // namespace

void MainWindow::landCommit(bool refreshAfter) {
    if (longCommand_.busy() || !commitRunner_.currentJob())
        return;
    commitPoll_->stop();
    // A job an edit replaced is never adopted, and the stroke preview's warm-up serves only a
    // stroke: landed now, either stops at its next node rather than being waited for.
    if (const std::shared_ptr<DetachedEvaluation>& running = commitRunner_.currentJob();
        !running->done.load(std::memory_order_acquire)) {
        const bool replaced =
            !running->preview && document_ && !document_->session().mayFollow(*running);
        if (replaced || (running->preview && !strokeLive()))
            running->cancelled.store(true, std::memory_order_relaxed);
    }
    const std::shared_ptr<DetachedEvaluation> job = commitRunner_.takeResult();
    // Landed from a refresh, the refresh itself evaluates the waiting dab.
    const bool dabWaits = std::exchange(firstDabWaits_, false) && refreshAfter && strokeLive();
    if (job->preview) {
        const bool warmed = document_ && document_->session().adoptPreviewEvaluation(*job);
        // On the warmed graph the dab is quick; else it goes to the dab runner.
        if (dabWaits && (warmed || !startDabs()))
            evaluateDabNow();
        return;
    }
    ++readings_.commitsLanded;
    readings_.lastCommitMs =
        commitClock_.isValid() ? double(commitClock_.nsecsElapsed()) / 1e6 : 0.0;
    // A job an edit replaced still did the work upstream of the edit: the refresh after it
    // evaluates from there.
    if (document_ && (document_->session().adoptEvaluation(*job) ||
                      document_->session().harvestEvaluation(*job)))
        gpuPreview_.replan();
    // The preview graph is not warmed for the landed graph: the dab evaluates it all.
    if (dabWaits && startDabs())
        return;
    if (refreshAfter && document_) {
        // Evaluates now: the landed graph is current, so nothing new goes to the background.
        landingCommit_ = true;
        refresh(false);
        landingCommit_ = false;
    }
}

void MainWindow::landDabs(bool refreshAfter) {
    if (longCommand_.busy() || !dabRunner_.currentJob())
        return;
    dabPoll_->stop();
    const std::shared_ptr<DetachedEvaluation> job = dabRunner_.takeResult();
    {
        std::optional<KeptStrokeGuides> kept;
        if (document_) {
            kept.emplace(document_->session());
            document_->session().adoptChainedEvaluation(*job);
            ++readings_.dabsLanded;
            readings_.lastDabMs = job->elapsedMs;
        }
        if (refreshAfter && strokeLive()) {
            landingDabs_ = true;
            QElapsedTimer clock;
            clock.start();
            refresh(true);
            readings_.lastDabRefreshMs = double(clock.nsecsElapsed()) / 1e6;
            landingDabs_ = false;
        }
    }
    const bool queued = std::exchange(dabQueued_, false);
    if (refreshAfter && queued && strokeLive() && !startDabs())
        refresh(true);
}

void MainWindow::landPending() {
    landDabs(false);
    landCommit(true);
}

bool MainWindow::liveJobRunning() const {
    const std::shared_ptr<DetachedEvaluation>& job = commitRunner_.currentJob();
    return job && !job->preview && !job->done.load(std::memory_order_acquire);
}

bool MainWindow::dabsLeaveThisThread() const {
    return !longCommand_.busy() && asyncDabs_ && !offscreen_ && !landingDabs_ && document_ &&
           strokeLive();
}

bool MainWindow::requestDab() {
    if (!dabsLeaveThisThread())
        return false;
    // The waiting first dab evaluates the stroke as it stands when it lands.
    if (firstDabWaits_)
        return true;
    if (!dabRunner_.currentJob())
        return startDabs();
    dabQueued_ = true;
    return true;
}

bool MainWindow::deferFirstDab() {
    if (!dabsLeaveThisThread() || !commitRunner_.currentJob())
        return false;
    firstDabWaits_ = true;
    dabsDetached_ = true;
    return true;
}

void MainWindow::evaluateDabNow() {
    QElapsedTimer clock;
    clock.start();
    refresh(true);
    readings_.lastDabRefreshMs = double(clock.nsecsElapsed()) / 1e6;
    dabsDetached_ = strokeLive();
}

bool MainWindow::startDabs() {
    if (!document_)
        return false;
    GroomSession& session = document_->session();
    if (!session.strokeInProgress() || gpuPreview_.currentPlan() || commitRunner_.currentJob())
        return false;
    EvaluationRequest request = viewRequest();
    request.time = document_->currentTime;
    document_->scene->setTime(document_->currentTime);
    const std::shared_ptr<DetachedEvaluation> job = session.detachChainedEvaluation(request);
    if (!job)
        return false;
    try {
        dabRunner_.start(job);
    } catch (const std::exception&) {
        job->runChained();
        {
            const KeptStrokeGuides kept(session);
            session.adoptChainedEvaluation(*job);
        }
        ++readings_.dabsLanded;
        readings_.lastDabMs = job->elapsedMs;
        return false;
    }
    dabQueued_ = false;
    dabClock_.start();
    dabPoll_->start();
    return true;
}

void MainWindow::startCommit() {
    if (longCommand_.busy() || !document_ || strokeLive())
        return;
    const EvaluationRequest view = viewRequest();
    EvaluationRequest request;
    request.density = view.density;
    request.pointBudget = view.pointBudget;
    request.strokeDensity = view.strokeDensity;
    request.interactive = view.interactive;
    request.wantBounds = view.wantBounds;
    request.time = document_->currentTime;
    if (!asyncCommits_ || offscreen_) {
        brushSession_.previewFrame(request);
        return;
    }
    if (commitRunner_.currentJob())
        return;
    std::shared_ptr<DetachedEvaluation> job = document_->session().detachPreviewEvaluation(request);
    if (!job)
        return;
    try {
        commitRunner_.start(std::move(job));
    } catch (const std::exception&) {
        brushSession_.previewFrame(request);
        return;
    }
    commitPoll_->start();
}

} // namespace velloran::app
