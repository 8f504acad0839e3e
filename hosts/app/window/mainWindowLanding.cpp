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
    if (!lender_.sessionFree() || !lender_.commitRunner().currentJob())
        return;
    views_.commitPoll->stop();
    // A job an edit replaced is never adopted, and the stroke preview's warm-up serves only a
    // stroke: landed now, either stops at its next node rather than being waited for.
    if (const std::shared_ptr<DetachedEvaluation>& running = lender_.commitRunner().currentJob();
        !running->done.load(std::memory_order_acquire)) {
        const GroomSession* session = lender_.session();
        const bool replaced = !running->preview && session && !session->mayFollow(*running);
        if (replaced || (running->preview && !strokeLive()))
            running->cancelled.store(true, std::memory_order_relaxed);
    }
    const std::shared_ptr<DetachedEvaluation> job = lender_.takeCommitEvaluation();
    const bool frame = runners_.frameJob.lock() == job;
    // A frame that waited for this job comes once the landing is over.
    if (runners_.waitingFrame)
        QMetaObject::invokeMethod(
            this, [this] { showWaitingFrame(); }, Qt::QueuedConnection);
    // Landed from a refresh, the refresh itself evaluates the waiting dab.
    const bool dabWaits =
        std::exchange(runners_.firstDabWaits, false) && refreshAfter && strokeLive();
    GroomSession* session = lender_.session();
    if (job->preview) {
        if (session)
            session->adoptPreviewEvaluation(*job);
        lender_.release(std::move(job->graph));
        // Warmed or not, the dab goes to the dab runner: on a large groom the warmed graph's
        // dab still takes longer than a slice of this thread.
        if (dabWaits && !startDabs())
            evaluateDabNow();
        return;
    }
    ++readings_.commitsLanded;
    readings_.lastCommitMs =
        commitClock_.isValid() ? double(commitClock_.nsecsElapsed()) / 1e6 : 0.0;
    // A job an edit replaced still did the work upstream of the edit: the refresh after it
    // evaluates from there.
    const uint64_t runsBefore = session ? session->nodeEvaluations() : 0;
    if (session && (session->adoptEvaluation(*job) || session->harvestEvaluation(*job)))
        gpuPreview_.replan();
    // A simulation whose inputs the job found changed starts again: off this thread, with its
    // progress, as a frame that simulates far.
    const bool restarts = session && session->dropStaleSimulation(*job);
    // Adopted live work counts its node runs: a job that ran none timed nothing of the CPU path.
    if (!job->error && session && session->nodeEvaluations() != runsBefore)
        parts_.readout.noteCpuEvaluation(job->elapsedMs);
    // The graph the live one replaced, or the job's own when it was not adopted.
    lender_.release(std::move(job->graph));
    lender_.release(std::move(job->cardsGraph));
    // The preview graph is not warmed for the landed graph: the dab evaluates it all.
    if (dabWaits && startDabs())
        return;
    if (refreshAfter && document() && restarts && readings_.lastRequest &&
        lendFrame(readings_.lastRequest->time))
        return;
    if (refreshAfter && document()) {
        // Evaluates now: the landed graph is current, so nothing new goes to the background.
        runners_.landingCommit = true;
        // A timeline frame shows as the timeline's frames do, without the status line.
        refresh(frame);
        runners_.landingCommit = false;
        if (frame)
            noteFrameShown();
    }
}

void MainWindow::landDabs(bool refreshAfter) {
    if (!lender_.sessionFree() || !lender_.dabRunner().currentJob())
        return;
    dabPoll_->stop();
    const std::shared_ptr<DetachedEvaluation> job = lender_.takeDabEvaluation();
    {
        std::optional<KeptStrokeGuides> kept;
        if (GroomSession* session = lender_.session()) {
            kept.emplace(*session);
            session->adoptChainedEvaluation(*job);
            // A graph the session moved on without stays with the dab.
            lender_.release(std::move(job->graph));
            ++readings_.dabsLanded;
            readings_.lastDabMs = job->elapsedMs;
        }
        if (refreshAfter && strokeLive()) {
            runners_.landingDabs = true;
            QElapsedTimer clock;
            clock.start();
            refresh(true);
            readings_.lastDabRefreshMs = double(clock.nsecsElapsed()) / 1e6;
            runners_.landingDabs = false;
        }
    }
    const bool queued = std::exchange(runners_.dabQueued, false);
    if (refreshAfter && queued && strokeLive() && !startDabs())
        refresh(true);
}

void MainWindow::landPending() {
    landDabs(false);
    landCommit(true);
}

bool MainWindow::liveJobRunning() const {
    const std::shared_ptr<DetachedEvaluation>& job = lender_.commitRunner().currentJob();
    return job && !job->preview && !job->done.load(std::memory_order_acquire);
}

bool MainWindow::dabsLeaveThisThread() const {
    return !!lender_.sessionFree() && runners_.asyncDabs && !offscreen_ && !runners_.landingDabs &&
           document() && strokeLive();
}

bool MainWindow::requestDab() {
    if (!dabsLeaveThisThread())
        return false;
    // The waiting first dab evaluates the stroke as it stands when it lands.
    if (runners_.firstDabWaits)
        return true;
    if (!lender_.dabRunner().currentJob())
        return startDabs();
    runners_.dabQueued = true;
    return true;
}

bool MainWindow::startFirstDab() {
    if (!dabsLeaveThisThread() || !startDabs())
        return false;
    runners_.dabsDetached = true;
    return true;
}

bool MainWindow::deferFirstDab() {
    if (!dabsLeaveThisThread() || !lender_.commitRunner().currentJob())
        return false;
    runners_.firstDabWaits = true;
    runners_.dabsDetached = true;
    return true;
}

void MainWindow::evaluateDabNow() {
    QElapsedTimer clock;
    clock.start();
    refresh(true);
    readings_.lastDabRefreshMs = double(clock.nsecsElapsed()) / 1e6;
    runners_.dabsDetached = strokeLive();
}

bool MainWindow::startDabs() {
    GroomSession* shownSession = lender_.session();
    if (!shownSession)
        return false;
    GroomSession& session = *shownSession;
    if (!session.strokeInProgress() || gpuPreview_.currentPlan() ||
        lender_.commitRunner().currentJob())
        return false;
    EvaluationRequest request = viewRequest();
    request.time = document()->currentTime;
    document()->scene->setTime(document()->currentTime);
    const std::shared_ptr<DetachedEvaluation> job = session.detachChainedEvaluation(request);
    if (!job)
        return false;
    try {
        lender_.startDabEvaluation(job);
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
    runners_.dabQueued = false;
    dabClock_.start();
    dabPoll_->start();
    return true;
}

void MainWindow::startCommit() {
    if (!lender_.sessionFree() || !document() || strokeLive())
        return;
    const EvaluationRequest view = viewRequest();
    EvaluationRequest request;
    request.density = view.density;
    request.pointBudget = view.pointBudget;
    request.strokeDensity = view.strokeDensity;
    request.interactive = view.interactive;
    request.wantBounds = view.wantBounds;
    request.time = document()->currentTime;
    if (!runners_.asyncCommits || offscreen_) {
        brushSession_.previewFrame(request);
        return;
    }
    if (lender_.commitRunner().currentJob())
        return;
    std::shared_ptr<DetachedEvaluation> job = lender_.session()->detachPreviewEvaluation(request);
    if (!job)
        return;
    try {
        lender_.startCommitEvaluation(std::move(job));
    } catch (const std::exception&) {
        brushSession_.previewFrame(request);
        return;
    }
    views_.commitPoll->start();
}

} // namespace velloran::app
