#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/countText.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace velloran::app {

// The cancel requests are wired with the long commands, so each keeps one connection.
void MainWindow::wireTimeline() {
    Timeline* timeline = views_.overlay->timeline();
    connect(timeline, &Timeline::frameChanged, this, [this](double frame) { showTime(frame); });
    connect(timeline, &Timeline::rangeChanged, this, [this] { refreshFrameRange(); });
    connect(timeline, &Timeline::playingChanged, this, [this](bool playing) {
        if (!playing && document())
            note(tr("Played %1, %2 dropped")
                     .arg(countText(readings_.framesShown, tr("frame"), tr("frames")))
                     .arg(views_.overlay->timeline()->droppedFrames()));
        readings_.framesShown = 0;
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
    const GroomSession* session = lender_.sessionFree() ? lender_.session() : nullptr;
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

} // namespace velloran::app
