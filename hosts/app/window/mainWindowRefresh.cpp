#include "app/window/MainWindow.h"

#include "app/document/CardsSurface.h"
#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/graph/NodeGraphView.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/OffscreenView.h"
#include "app/window/evaluationStatus.h"
#include "app/window/plannedNodeName.h"
#include "app/window/sameView.h"
#include "graph/GraphDocument.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <QCheckBox>
#include <QTimer>

#include <utility>

namespace velloran::app {

EvaluationRequest MainWindow::viewRequest() const {
    EvaluationRequest request;
    request.density = float(views_.displayPage->densitySlider()->value());
    request.strokeDensity = brushSession_.sculptDensity;
    request.pointBudget = views_.displayPage->pointBudgetSlider()->value() * 1000.0;
    if (document() && !shown_.viewNode.empty() && document()->node(shown_.viewNode))
        request.viewNode = shown_.viewNode;
    request.interactive = true;
    const bool cards = shown_.display.cardView || views_.overlay->cardsPanel()->showsCards() ||
                       views_.overlay->mode() == OverlayHost::Mode::Cards;
    // The cards graph builds the shown cards from every strand: the live graph's Cards nodes pass
    // their strands through rather than build them a second time at the view's budget.
    request.wantCards = cards;
    // Framing and the props' occlusion reach read the groom's box, which the session keeps only
    // when asked; the renderers take the same cached strand extent.
    request.wantBounds = true;
    return request;
}

void MainWindow::refresh(bool forced) {
    // A long command reads the document on its worker, or between events on this thread: nothing
    // may evaluate while it runs.
    if (!document() || !lender_.sessionFree())
        return;
    EvaluationRequest request = viewRequest();
    GroomSession& session = *lender_.session();
    const bool strokePreviewed = strokeLive() && session.strokeInProgress();
    if (!strokePreviewed)
        gpuPreview_.clearPlan();
    else if (gpuPreview_.currentPlan())
        request.warmNode = plannedNodeName(gpuPreview_);
    if (!forced && !strokePreviewed && startAsyncRefresh(request))
        return;
    // A value dragged while a job runs waits for its landing, whose refresh evaluates the value
    // then on the job's work.
    if (!forced && runners_.interacting && !strokeLive() && liveJobRunning())
        return;

    landDabs(false);
    landCommit(false);
    QElapsedTimer clock;
    clock.start();
    const uint64_t runsBefore = session.nodeEvaluations();
    const EvaluationResult* result = nullptr;
    try {
        result = &document()->evaluate(request);
        if (!request.warmNode.empty() && !gpuPreview_.refresh()) {
            request.warmNode.clear();
            result = &document()->evaluate(request);
        }
    } catch (const std::exception& error) {
        // Preparing the inputs throws (a scalp cache that cannot be read): nothing to show.
        report(QString::fromStdString(error.what()), true);
        return;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // A landing's refresh shows work done elsewhere, which the landing timed; one that ran no
    // node timed nothing of the CPU path.
    if (!forced && !strokePreviewed && !runners_.landingCommit &&
        session.nodeEvaluations() != runsBefore)
        parts_.readout.noteCpuEvaluation(ms);
    showEvaluation(*result, request, ms, forced, strokePreviewed);
}

void MainWindow::showEvaluation(const EvaluationResult& result, const EvaluationRequest& request,
                                double ms, bool forced, bool strokePreviewed) {
    readings_.lastRefreshMs = ms;
    ++readings_.evaluationsShown;
    readings_.lastRequest = request;
    readings_.lastRequest->time = document()->currentTime;
    showResult(result, request, forced, strokePreviewed);
}

void MainWindow::setGuideFlags(bool groomMode, bool cardsShown) {
    shown_.display.showGuides =
        views_.displayPage->guidesCheck()->isChecked() && !cardsShown && groomMode;
    shown_.display.showTubes =
        views_.displayPage->tubesCheck()->isChecked() && !cardsShown && groomMode;
}

void MainWindow::showResult(const EvaluationResult& result, const EvaluationRequest& request,
                            bool forced, bool strokePreviewed) {
    GroomSession* shownSession = lender_.session();
    if (!shownSession)
        return;
    GroomSession& session = *shownSession;
    const SessionMessage* firstError = nullptr;
    for (const SessionMessage& message : result.messages) {
        if (!message.error)
            report(QString::fromStdString(message.text), false);
        else if (!firstError)
            firstError = &message;
    }
    if (firstError)
        report(QString::fromStdString(firstError->text), true);
    if (session.scaleMessageSerial() != 0 &&
        (readings_.scaleNotice.session != &session ||
         readings_.scaleNotice.serial != session.scaleMessageSerial())) {
        readings_.scaleNotice = {&session, session.scaleMessageSerial()};
        report(QString::fromStdString(session.scaleMessage()), true);
    }

    const uint64_t guides = result.hierarchy ? result.hierarchy->guides.size() : 0;
    if (views_.overlay->startHintShown() && guides > 0)
        views_.overlay->showStartHint(false);
    const std::shared_ptr<const ScalpMesh> scalp =
        result.scalp ? result.scalp : document()->scene->scalpAt(document()->currentTime);
    views_.viewport->setScalp(scalp);

    const CardsPanel* cardsPanel = views_.overlay->cardsPanel();
    const bool cardsShown =
        cardsPanel->showsCards() && result.cardMesh && !result.cardMesh->cards.empty();
    const CardBakeResult* bake = document()->cardBake();
    const bool bakedShown = cardsShown && cardsPanel->showsMaps() && bake && !bake->preview.empty();
    // Baked cards draw as their textured surface: the display's flat card mesh, at the same
    // depth, would cover it.
    shown_.display.showCards = cardsShown && !bakedShown;
    shown_.display.cardOption = shown_.display.showCards;
    setGuideFlags(views_.overlay->mode() == OverlayHost::Mode::Groom, cardsShown);

    const std::shared_ptr<const StrandSet> hair = cardsShown ? nullptr : result.strands;
    const HairChange change{result.serial, result.baseSerial, result.changes,
                            !parts_.groomColorEdits.takeLanding()};
    // A result the viewport shows already draws nothing: a commit after a drag's last step.
    bool pictureChanged = views_.viewport->renderer().setHair(hair, result.strandsRevision, change);
    if (offscreen_) {
        offscreen_->renderer->setScalp(scalp);
        offscreen_->renderer->setHair(hair, result.strandsRevision, change);
    }
    if (bakedShown) {
        if (!shown_.cards.surface || shown_.cards.revision != result.cardsRevision ||
            shown_.cards.bakeKey != bake->preview) {
            // The scene's props are mutable surfaces: the window keeps a copy of the built one.
            shown_.cards.surface = std::make_shared<Surface>(
                *app::cardsSurface(*result.cardMesh, bake->preview, session.hairLook().roughness));
            shown_.cards.revision = result.cardsRevision;
            shown_.cards.bakeKey = bake->preview;
            applyScene();
            pictureChanged = true;
        }
    } else if (shown_.cards.surface) {
        shown_.cards.surface.reset();
        shown_.cards.bakeKey.clear();
        applyScene();
        pictureChanged = true;
    }

    if (!loadDisplay() && pictureChanged)
        views_.viewport->update();
    if (request.wantCards)
        refreshCards();
    if (isVisible()) {
        views_.graphView->setNodeStats(session.cachedNodeNames());
        views_.graphView->setNodeNotes(document()->nodeNotes());
        views_.graphView->setNodeMessages(document()->messages());
    }
    markNodeList();
    views_.nodeListParams->rebuild();
    views_.nodeParams->rebuild();

    if (strokePreviewed && !gpuPreview_.currentPlan() && request.warmNode.empty()) {
        std::string reason;
        readings_.gpuStrokeReason = gpuPreview_.canPreviewDrag(reason) ? std::string() : reason;
        if (!readings_.gpuStrokeReason.empty() && !forced)
            report(tr("The stroke previews on the CPU: %1")
                       .arg(QString::fromStdString(readings_.gpuStrokeReason)),
                   false);
    }
    if (!shown_.framedOnce) {
        shown_.framedOnce = true;
        frameAll();
    }
    if (!firstError) {
        const uint64_t shown = result.strands ? result.strands->strandCount() : 0;
        const PreviewThinning thinning = session.liveGraph()
                                             ? previewThinning(session.liveGraph()->graph, shown)
                                             : PreviewThinning{};
        readings_.evaluationStatus = evaluationStatus(
            shown, result.strands ? result.strands->pointCount() : 0, guides,
            readings_.lastRefreshMs, thinning.fullStrands,
            thinning.byBudget ? views_.displayPage->pointBudgetSlider()->value() : 0.0);
        if (!forced)
            report(readings_.evaluationStatus, false);
        parts_.readout.schedule();
    }
    if (!forced && views_.viewport->toolMode() == Viewport::ToolMode::Brush && !strokeLive())
        startCommit();
}

bool MainWindow::commitRunnerTakesWork() const {
    return runners_.asyncCommits && !offscreen_ && !strokeLive() && !gpuPreview_.hasPendingRun() &&
           !gpuPreview_.currentPlan();
}

bool MainWindow::startCommitJob(std::shared_ptr<DetachedEvaluation> job) {
    try {
        lender_.startCommitEvaluation(std::move(job));
    } catch (const std::exception&) {
        return false;
    }
    views_.commitPoll->start();
    commitClock_.start();
    return true;
}

bool MainWindow::startAsyncRefresh(const EvaluationRequest& request) {
    if (!commitRunnerTakesWork() || runners_.landingCommit || runners_.interacting ||
        !request.warmNode.empty())
        return false;
    // The time is in step with the last frame shown, or with the frame on its way.
    if (!readings_.lastRequest || !sameView(*readings_.lastRequest, request) ||
        (readings_.lastRequest->time != document()->currentTime && !frameOnItsWay(request)))
        return false;
    GroomSession* shownSession = lender_.session();
    if (!shownSession || !shownSession->liveGraph() || shownSession->strokeInProgress())
        return false;
    GroomSession& session = *shownSession;
    document()->scene->setTime(document()->currentTime);
    EvaluationRequest atNow = request;
    atNow.time = document()->currentTime;
    std::shared_ptr<DetachedEvaluation> running = lender_.commitRunner().currentJob();
    // A job of a graph edited since is of no use: it stops at its next node, and the new one,
    // queued behind it, goes on from the nodes it finished instead of this thread evaluating now.
    std::shared_ptr<DetachedEvaluation> replaced;
    if (running && !session.mayFollow(*running)) {
        running->cancelled.store(true, std::memory_order_relaxed);
        replaced = std::exchange(running, nullptr);
    }
    std::shared_ptr<DetachedEvaluation> job = session.detachEvaluation(atNow, std::move(running));
    if (!job)
        return false;
    job->replaced = std::move(replaced);
    return startCommitJob(std::move(job));
}

void MainWindow::graphChanged() {
    refresh(false);
    refreshTimeline();
    refreshScalpMaps();
    refreshUndoRedo();
    refreshNodeList();
    refreshHairColor();
    views_.overlay->setNodeCount(document() ? int(document()->nodes().size()) : 0);
    if (isVisible())
        views_.graphView->reload();
    views_.nodeListParams->scheduleRebuild();
    views_.nodeParams->scheduleRebuild();
    views_.mapsPanel->refresh();
    views_.overlay->cardsPanel()->refresh();
    refreshCards();
}

void MainWindow::guidesChanged() {
    refresh(false);
    refreshUndoRedo();
    refreshSelection();
    views_.mapsPanel->refresh();
}

} // namespace velloran::app
