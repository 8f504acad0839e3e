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
#include "session/GroomSession.h"

namespace velloran::app {

void MainWindow::refreshHairColor() {
    overlay_->lookCard()->setGroomColor(
        readGroomColor(document(), lastNodeOfType(document(), "HairColor")));
}

void MainWindow::refreshSelection() {
    std::vector<std::string> groups;
    if (document())
        if (const std::shared_ptr<const GuideHierarchy> guides =
                lender_.session().currentHierarchy())
            for (const GuideGroup& group : guides->groups)
                groups.push_back(group.name);
    brushPanel_->setGroups(groups);
    brushPanel_->refresh();
    guidesPanel_->refresh();
    correctivesPanel_->refresh();
}

bool MainWindow::setTime(double frame) {
    if (!document()) {
        report(tr("No groom open to go to frame %1").arg(QString::number(frame, 'g')), true);
        return false;
    }
    document()->setTime(frame);
    overlay_->timeline()->setFrame(frame);
    refresh(false);
    refreshFrameRange();
    return true;
}

void MainWindow::showTime(double frame) {
    if (!document())
        return;
    document()->setTime(frame);
    refresh(true);
    ++readings_.framesShown;
    refreshFrameRange();
    correctivesPanel_->refresh();
}

bool MainWindow::setFollowScalp(bool on) {
    if (!document()) {
        report(tr("No groom open to follow the scalp"), true);
        return false;
    }
    document()->setFollowScalp(on);
    refreshTimeline();
    refresh(false);
    refreshTitle();
    return true;
}

void MainWindow::showCards(bool on) {
    overlay_->cardsPanel()->setShowCards(on);
    refresh(false);
}

} // namespace velloran::app
