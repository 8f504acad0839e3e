/*
 * Gathers the strand count, the timings and what drew the last frame, and hands them to the
 * overlay. schedule() either refreshes at once or starts a single-shot timer, and both ways end in
 * refresh(), which books the time with the throttle and keeps the facts it showed for the next
 * schedule() to compare. Apart from that, notePreviewFrame() and noteCpuEvaluation() fill the
 * preview times, with previewAwaitsCpu_ pairing a previewed frame with the evaluation that follows
 * it. refresh() reads those times to choose the tag's colour.
 */
#include "app/window/StrandReadout.h"

#include "app/lending/SessionLender.h"
#include "app/window/MainWindow.h"
#include "app/window/RefreshReadings.h"
#include "app/window/ShownState.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/readoutRuns.h"
#include "app/panels/LookPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/refineSampleTarget.h"
#include "graph/GraphDocument.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QTimer>

#include <utility>

namespace velloran::app {

StrandReadout::StrandReadout(QObject& owner, const SessionLender& lender,
                             const RefreshReadings& readings, const ShownState& shown,
                             WindowViews& views)
    : lender_(lender), readings_(readings), shown_(shown), views_(views),
      timer_(new QTimer(&owner)) {
    timer_->setSingleShot(true);
    timer_->setInterval(StatsThrottle::timerMs);
    QObject::connect(timer_, &QTimer::timeout, &owner, [this] { refresh(); });
}

void StrandReadout::refresh() {
    throttle_.refreshed();
    // A refresh that came by another way makes the waiting one needless.
    timer_->stop();
    // A command holds the session meanwhile; its end refreshes.
    if (!lender_.sessionFree())
        return;
    // Kept from here on as what the user sees: schedule() refreshes at once when newer facts
    // differ from these.
    factsShown_ = facts();
    const GroomSession* session = lender_.session();
    const StrandSet* shown = session ? session->lastResult().strands.get() : nullptr;
    const uint64_t shownCount = shown ? shown->strandCount() : 0;
    const GraphDocument* graph = session ? session->liveGraph() : nullptr;
    const PreviewThinning thinning =
        graph ? previewThinning(graph->graph, shownCount) : PreviewThinning{};
    // Until a frame drew the groom, the last frame says nothing of how it is drawn.
    const DrawnBy drawnBy = factsShown_.drawnBy;
    const QString tag = drawnBy == DrawnBy::GpuPreview ? MainWindow::tr("GPU PREVIEW")
                        : drawnBy == DrawnBy::Lookdev  ? MainWindow::tr("GPU")
                        : drawnBy == DrawnBy::Lines    ? MainWindow::tr("LINES")
                                                       : QString();
    // The preview's kernels drawing where the CPU would be faster: a drag is slow on purpose.
    const QColor tagColor =
        drawnBy == DrawnBy::GpuPreview
            ? (previewSlowerThanCpu(previewTimes_) ? theme::warning() : theme::purple())
        : drawnBy == DrawnBy::Lookdev ? theme::purple()
                                      : theme::textMuted();
    // A dab's time once a stroke has made one, before that the evaluation's, named as such.
    const bool stroked = readings_.lastDabRefreshMs > 0.0;
    // The last argument is the point budget only when the budget did the thinning, and 0
    // otherwise.
    views_.overlay->setBrushReadout(
        shownCount, stroked ? readings_.lastDabRefreshMs : readings_.lastRefreshMs,
        stroked ? ReadoutTime::dab : ReadoutTime::evaluation, tag, tagColor, thinning.fullStrands,
        thinning.byBudget ? views_.displayPage->pointBudgetSlider()->value() : 0.0);
    const GroomRenderer& renderer = views_.viewport->renderer();
    const LightingSetup& lighting = views_.lookPanel->lighting();
    // Colour mode 0 is the one in which ViewSettings::setLookdev lets look-dev draw, so in other
    // modes nothing counts as refining.
    const bool refining =
        shown_.lookdevOn && shown_.display.colorMode == 0 && lighting.quality == 1;
    views_.overlay->setRefinement(refining, renderer.lookdev().sampleIndex(),
                                  refineSampleTarget(lighting.refineSamples),
                                  views_.viewport->frameMs());
}

StrandReadout::ReadoutFacts StrandReadout::facts() const {
    ReadoutFacts facts;
    const GroomSession* session = lender_.sessionWhileFree();
    const StrandSet* shown = session ? session->lastResult().strands.get() : nullptr;
    // An empty result counts as no strands, just as no session does.
    facts.strands = shown && shown->strandCount() > 0;
    const GroomRenderer& renderer = views_.viewport->renderer();
    // The order decides: the preview is asked before look-dev, so a frame for which both answer
    // yes is tagged as the preview's. Without the groom in the frame neither is asked.
    facts.drawnBy = !renderer.groomInLastFrame() ? DrawnBy::Nothing
                    : renderer.gpuPreviewRan()   ? DrawnBy::GpuPreview
                    : renderer.lookdevDrew()     ? DrawnBy::Lookdev
                                                 : DrawnBy::Lines;
    return facts;
}

void StrandReadout::notePreviewFrame() {
    const GroomRenderer& renderer = views_.viewport->renderer();
    if (!renderer.groomInLastFrame())
        return;
    if (renderer.gpuPreviewRan()) {
        previewTimes_.previewFrameMs = views_.viewport->renderCpuMs();
        // A drag's many previewed frames arm this once between them, and plain frames leave it
        // armed.
        previewAwaitsCpu_ = true;
    } else {
        previewTimes_.plainFrameMs = views_.viewport->renderCpuMs();
    }
}

void StrandReadout::noteCpuEvaluation(double ms) {
    // Reading the flag also clears it, so of several evaluations after a previewed frame only the
    // first is timed against it.
    if (!std::exchange(previewAwaitsCpu_, false))
        return;
    previewTimes_.cpuEvaluateMs = ms;
    views_.displayPage->showPreviewSpeed(previewTimes_);
}

void StrandReadout::schedule() {
    // The readouts read the session: a command holding it refreshes them at its end.
    if (!lender_.sessionFree())
        return;
    // A groom landing, or a frame that draws it otherwise than the last, shows at once.
    if (facts() != factsShown_) {
        refresh();
        return;
    }
    // Calls every 100 ms after a refresh at 0 keep pushing the 150 ms timer back, but the call at
    // 500 refreshes directly, so a steady stream of calls cannot hold the figures back for good.
    if (throttle_.schedule() == StatsThrottle::Action::startTimer)
        timer_->start();
    else
        refresh();
}

} // namespace velloran::app
