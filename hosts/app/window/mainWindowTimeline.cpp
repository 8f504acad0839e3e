#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/lending/BackgroundCommand.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/countText.h"
#include "app/window/sameView.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "session/splitFrame.h"

#include <QDesktopServices>
#include <QDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace velloran::app {

// A timeline frame the lender's worker evaluates: what it was asked, and what it came to.
struct LentFrame {
    EvaluationRequest request;
    // The groom's time before, which a frame not shown gives back.
    double shownTime = 0.0;
    bool simulates = false;
    // Written by the worker, read at the landing.
    bool stopped = false;
    QString error;
    std::vector<std::string> notes;
    double evaluationMs = 0.0;
};

// The cancel requests are wired with the long commands, so each keeps one connection.
void MainWindow::wireTimeline() {
    Timeline* timeline = views_.overlay->timeline();
    connect(timeline, &Timeline::frameChanged, this, [this](double frame) { showTime(frame); });
    connect(timeline, &Timeline::rangeChanged, this, [this] { refreshFrameRange(); });
    connect(timeline, &Timeline::playingChanged, this, [this](bool playing) {
        if (!playing && document())
            note(tr("Played %1, %2 dropped")
                     .arg(countText(readings_.framesShown, tr("frame"), tr("frames")))
                     .arg(playbackDropped()));
        readings_.framesShown = 0;
        readings_.framesPassedOver = 0;
        readings_.framesPlayedAfterAll = 0;
        parts_.readout.refresh();
    });
    connect(timeline, &Timeline::followScalpChanged, this, [this](bool on) {
        if (!document())
            return;
        if (const std::string refused = document()->setFollowScalp(on); !refused.empty()) {
            report(QString::fromStdString(refused), true);
            // Back to what the groom follows, which the refusal left as it was.
            Timeline* shown = views_.overlay->timeline();
            shown->setFollowScalp(!on, shown->followScalpAvailable());
            return;
        }
        refresh(false);
        refreshTitle();
    });
    // A frame that waited for the old groom's work is not the new one's.
    connect(&lender_, &SessionLender::documentReplaced, this,
            [this] { runners_.waitingFrame.reset(); });
    connect(timeline, &Timeline::simulateRequested, this,
            [this] { parts_.simulation.simulateTo(-1); });
    connect(timeline, &Timeline::bakeRequested, this, [this] { parts_.simulation.bake(-1); });
    connect(timeline, &Timeline::invalidateRequested, this, [this] { parts_.simulation.clear(); });

    CardsPanel* cards = views_.overlay->cardsPanel();
    connect(cards, &CardsPanel::edited, this, [this](bool live) {
        if (!live) {
            graphChanged();
            return;
        }
        refresh(true);
        refreshCards();
    });
    connect(cards, &CardsPanel::viewChanged, this, [this] { refresh(false); });
    connect(cards, &CardsPanel::bakeRequested, this, [this] { parts_.cardBake.bake(); });
    connect(cards, &CardsPanel::addNodeRequested, this, [this] {
        if (!document())
            return;
        std::string name;
        if (const std::string error = document()->addCardsNode(&name); !error.empty()) {
            report(tr("Cannot add a Cards node: %1").arg(QString::fromStdString(error)), true);
            return;
        }
        views_.overlay->cardsPanel()->setShowCards(true);
        graphChanged();
    });
    connect(cards, &CardsPanel::openBakeFolderRequested, this, [this](const QString& folder) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            report(tr("No file manager opened the bake's folder %1")
                       .arg(QDir::toNativeSeparators(folder)),
                   true);
    });

    ExportPanel* exportPanel = views_.overlay->exportPanel();
    connect(exportPanel, &ExportPanel::exportRequested, this,
            [this] { parts_.exportCommand.run(); });
    connect(exportPanel, &ExportPanel::browseRequested, this,
            [this] { parts_.exportCommand.chooseExportFile(); });
    connect(exportPanel, &ExportPanel::saveRequested, this, [this] { parts_.files.save(); });
    connect(exportPanel, &ExportPanel::saveAsRequested, this, [this] { parts_.files.saveAs(); });
}

uint64_t MainWindow::playbackDropped() const {
    const uint64_t counted =
        views_.overlay->timeline()->droppedFrames() + readings_.framesPassedOver;
    return counted - std::min(counted, readings_.framesPlayedAfterAll);
}

void MainWindow::refreshFrameRange() {
    const Timeline* timeline = views_.overlay->timeline();
    const bool animated = document() && document()->timeRange(nullptr, nullptr);
    views_.overlay->exportPanel()->syncDocument(
        document() != nullptr, document() ? document()->currentFrame() : 1.0, animated,
        animated ? timeline->first() : 1.0, animated ? timeline->last() : 1.0,
        document() ? QString::fromStdString(document()->filePath) : QString());
}

void MainWindow::refreshTimeline() {
    Timeline* timeline = views_.overlay->timeline();
    // What the session holds waits while a command holds it.
    const GroomSession* session = lender_.sessionWhileFree();
    if (document() && !session)
        return;
    const bool animated =
        session && (document()->scene->scalpCacheAnimated() ||
                    document()->scene->cacheTimeRange(nullptr, nullptr) || session->readsTime());
    if (animated) {
        double first = 1.0;
        double last = 100.0;
        document()->timeRange(&first, &last);
        timeline->setFramesPerSecond(document()->frameRate());
        timeline->setRange(first, last);
        timeline->setFrame(document()->currentFrame());
        timeline->setFollowScalp(session->groom().followScalp,
                                 !document()->scene->file().scalpCache.file.empty());
        views_.overlay->setTimelineVisible(true);
    } else {
        timeline->setPlaying(false);
        views_.overlay->setTimelineVisible(false);
    }
    parts_.simulation.refreshStrips();
    refreshFrameRange();
}

void MainWindow::noteFrameShown() {
    ++readings_.framesShown;
    refreshFrameRange();
    views_.correctivesPanel->refresh();
}

bool MainWindow::frameOnItsWay(const EvaluationRequest& request) const {
    const std::shared_ptr<DetachedEvaluation>& job = lender_.commitRunner().currentJob();
    return job && runners_.frameJob.lock() == job && job->request.time == document()->currentTime &&
           sameView(job->request, request);
}

bool MainWindow::detachFrame() {
    if (!commitRunnerTakesWork())
        return false;
    GroomSession* session = lender_.session();
    if (!session || !session->liveGraph() || session->strokeInProgress())
        return false;
    EvaluationRequest request = viewRequest();
    request.time = document()->currentTime;
    std::shared_ptr<DetachedEvaluation> job;
    try {
        document()->scene->setTime(request.time);
        job = session->detachEvaluation(request, nullptr);
    } catch (const std::exception&) {
        // The evaluation on this thread reports what the scene's readers threw.
        return false;
    }
    if (!job)
        return false;
    // The job under way (another frame's, an edit's, the stroke warm-up) serves this frame only
    // through the nodes it finished: it stops at its next node.
    if (std::shared_ptr<DetachedEvaluation> running = lender_.commitRunner().currentJob()) {
        running->cancelled.store(true, std::memory_order_relaxed);
        job->replaced = std::move(running);
    }
    if (!startCommitJob(job))
        return false;
    runners_.frameJob = job;
    return true;
}

bool MainWindow::lendFrame(double shownTime) {
    if (!runners_.asyncCommits || !backgroundWork_ || offscreen_ || strokeLive())
        return false;
    landDabs(false);
    landCommit(false);
    GroomSession* session = lender_.session();
    if (!session || session->strokeInProgress())
        return false;
    auto frame = std::make_shared<LentFrame>();
    frame->request = viewRequest();
    frame->request.time = document()->currentTime;
    frame->shownTime = shownTime;
    const SimulationSteps steps = session->framesToSimulate(frame->request);
    frame->simulates = steps.count() > 0;
    Timeline* timeline = views_.overlay->timeline();
    // A played frame one step on that the runner could not take (two simulations, a time
    // between frames) evaluates here: lent, every played frame would keep the window's input (a
    // turn of the view) away for as long as the groom plays.
    if (timeline->isPlaying() && steps.count() <= 1)
        return false;
    // Played past a simulation that stands at the frame shown, the playback goes on from its next
    // frame: a simulation plays every frame, each stepped on the runner while the window stays
    // free. One further behind catches up lent, with its progress.
    if (timeline->isPlaying() && readings_.lastRequest &&
        steps.first ==
            splitFrame(readings_.lastRequest->time, document()->frameRate(), nullptr) + 1) {
        // The frames up to the played one were counted dropped; each shows now.
        readings_.framesPlayedAfterAll +=
            uint64_t(std::max(0.0, document()->currentFrame() - steps.first));
        timeline->skipTo(steps.first);
        return true;
    }
    // The timeline keeps its focus: it stays live to cancel the frame.
    landTypedEdits(timeline);
    const QString frameText = QString::number(document()->currentFrame(), 'g');
    if (!lender_.beginCommand(tr("evaluation of frame %1").arg(frameText), timeline))
        return false;
    runners_.frameLent = true;
    if (frame->simulates) {
        timeline->setSimulating(true);
        timeline->setSimulationProgress(0, steps.count());
    }
    frame->request.cancelled = lender_.stopFlag();
    GroomDocument* lent = document();
    const int32_t last = steps.last;
    lender_.lend(
        [lent, frame, last](const BackgroundCommand::Progress& progress) {
            try {
                if (frame->simulates) {
                    const SimulationResult run = lent->simulate(last, [&](int done, int total) {
                        return progress(std::size_t(done), std::size_t(total));
                    });
                    frame->notes = run.messages;
                    if (run.cancelled) {
                        frame->stopped = true;
                        return;
                    }
                }
                const auto begin = std::chrono::steady_clock::now();
                lent->evaluate(frame->request);
                frame->evaluationMs = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - begin)
                                          .count();
                // A stop between nodes leaves the last good strands, not this frame's.
                frame->stopped =
                    lent->session().lastError() != nullptr && frame->request.cancelled->load();
            } catch (const std::exception& error) {
                frame->error = QString::fromUtf8(error.what());
            }
        },
        [timeline](std::size_t done, std::size_t total) {
            timeline->setSimulationProgress(int(done), int(total));
        },
        [this, frame] { landLentFrame(*frame); });
    return true;
}

void MainWindow::landLentFrame(const LentFrame& frame) {
    Timeline* timeline = views_.overlay->timeline();
    timeline->setSimulating(false);
    runners_.frameLent = false;
    if (lender_.endCommand()) {
        runners_.waitingFrame.reset();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    for (const std::string& text : frame.notes)
        report(QString::fromStdString(text), false);
    if (!frame.error.isEmpty())
        report(frame.error, true);
    const bool shown = frame.error.isEmpty() && !frame.stopped;
    if (shown) {
        EvaluationRequest request = frame.request;
        request.cancelled = nullptr;
        showEvaluation(lender_.session()->lastResult(), request, frame.evaluationMs, true, false);
        noteFrameShown();
    }
    parts_.simulation.refreshStrips();
    // Only Cancel stops a played frame: the playback stops with it.
    if (frame.stopped && timeline->isPlaying()) {
        runners_.waitingFrame.reset();
        timeline->setPlaying(false);
    }
    if (runners_.waitingFrame) {
        showTime(*std::exchange(runners_.waitingFrame, std::nullopt));
        return;
    }
    if (shown)
        return;
    // The groom's time goes back to the frame the view still shows.
    const QString asked = QString::number(document()->currentFrame(), 'g');
    document()->currentTime = frame.shownTime;
    timeline->setFrame(document()->currentFrame());
    refreshFrameRange();
    if (frame.stopped)
        note((frame.simulates ? tr("Stopped before frame %1: frame %2 stays shown, the frames "
                                   "simulated stay in the cache")
                              : tr("Stopped before frame %1: frame %2 stays shown"))
                 .arg(asked, QString::number(timeline->frame(), 'g')));
}

void MainWindow::showWaitingFrame() {
    if (!runners_.waitingFrame || runners_.frameLent)
        return;
    if (!lender_.sessionFree()) {
        // A command took the groom meanwhile, and stopped the playback at the frame it reads.
        runners_.waitingFrame.reset();
        if (document())
            views_.overlay->timeline()->setFrame(document()->currentFrame());
        return;
    }
    showTime(*std::exchange(runners_.waitingFrame, std::nullopt));
}

} // namespace velloran::app
