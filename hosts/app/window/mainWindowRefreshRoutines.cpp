#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/Timeline.h"
#include "app/window/lastNodeOfType.h"
#include "app/window/readGroomColor.h"
#include "guides/GuideHierarchy.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomSession.h"

namespace velloran::app {

void MainWindow::refreshHairColor() {
    views_.overlay->lookCard()->setGroomColor(
        readGroomColor(document(), lastNodeOfType(document(), "HairColor")));
}

void MainWindow::refreshSelection() {
    std::vector<std::string> groups;
    if (GroomSession* session = lender_.session())
        if (const std::shared_ptr<const GuideHierarchy> guides = session->currentHierarchy())
            for (const GuideGroup& group : guides->groups)
                groups.push_back(group.name);
    views_.brushPanel->setGroups(groups);
    views_.brushPanel->refresh();
    views_.guidesPanel->refresh();
    views_.correctivesPanel->refresh();
}

bool MainWindow::setTime(double frame) {
    if (!document()) {
        report(tr("No groom open to go to frame %1").arg(QString::number(frame, 'g')), true);
        return false;
    }
    if (const std::string refused = document()->setTime(frame); !refused.empty()) {
        report(QString::fromStdString(refused), true);
        return false;
    }
    views_.overlay->timeline()->setFrame(frame);
    refresh(false);
    refreshFrameRange();
    return true;
}

void MainWindow::showTime(double frame) {
    if (!document())
        return;
    Timeline* timeline = views_.overlay->timeline();
    const auto wait = [&] {
        if (runners_.waitingFrame && timeline->isPlaying())
            ++readings_.framesPassedOver;
        runners_.waitingFrame = frame;
    };
    // The frame on its way keeps the groom's time: this one waits for its landing, and unless
    // the groom plays it replaces that frame, which stops at its next step.
    if (runners_.frameLent) {
        wait();
        if (!timeline->isPlaying())
            lender_.cancelCommand();
        return;
    }
    // A played frame waits for the job under way: stopped by every next frame, a slow groom
    // would show none while it plays.
    if (const std::shared_ptr<DetachedEvaluation>& job = lender_.commitRunner().currentJob();
        job && !job->preview && timeline->isPlaying()) {
        wait();
        return;
    }
    runners_.waitingFrame.reset();
    const double shownTime = document()->currentTime;
    if (const std::string refused = document()->setTime(frame); !refused.empty()) {
        // The timeline goes back to the frame the groom shows.
        timeline->setPlaying(false);
        timeline->setFrame(document()->currentFrame());
        report(QString::fromStdString(refused), true);
        return;
    }
    // Off this thread, the view keeps the frame it shows until the new one lands.
    if (detachFrame() || lendFrame(shownTime)) {
        refreshFrameRange();
        return;
    }
    refresh(true);
    noteFrameShown();
}

bool MainWindow::setFollowScalp(bool on) {
    if (!document()) {
        report(tr("No groom open to follow the scalp"), true);
        return false;
    }
    if (const std::string refused = document()->setFollowScalp(on); !refused.empty()) {
        report(QString::fromStdString(refused), true);
        return false;
    }
    refreshTimeline();
    refresh(false);
    refreshTitle();
    return true;
}

void MainWindow::showCards(bool on) {
    views_.overlay->cardsPanel()->setShowCards(on);
    refresh(false);
}

void MainWindow::refreshCards() {
    uint64_t cards = 0;
    uint64_t triangles = 0;
    uint64_t textures = 0;
    bool stale = false;
    if (const GroomSession* session = lender_.sessionWhileFree()) {
        for (const auto& [node, stats] : session->stats().cardNodes) {
            cards += stats.cards;
            triangles += stats.triangles;
            textures += stats.textures;
        }
        stale = document()->cardBakeStale();
    }
    views_.overlay->cardsPanel()->setStats(cards, triangles, textures, stale);
}

} // namespace velloran::app
