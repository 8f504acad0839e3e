#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/viewport/Viewport.h"
#include "app/window/OffscreenView.h"
#include "display/DisplayBuilder.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

namespace velloran::app {

// Every view that holds the document or its session, re-pointed by the one signal of a
// replacement: an open, a new groom, a reload and a transfer's landing alike. The tool windows
// follow the signal themselves.
void MainWindow::wireDocumentHolders() {
    connect(&lender_, &SessionLender::documentReplaced, this,
            [this](GroomDocument*, GroomDocument* next) {
                // A new session: its versions, serials and notices count from the start again.
                // The views forget what they drew, so the next frame builds every layer, even
                // hair moved unchanged.
                readings_.scaleNotice = {};
                readings_.lastDabRefreshMs = 0.0;
                if (next)
                    next->displayBuilder().invalidateAll();
                const std::shared_ptr<const ScalpMesh> scalp =
                    next ? next->session().scalp() : std::shared_ptr<const ScalpMesh>();
                views_.viewport->renderer().clear();
                views_.viewport->setScalp(scalp);
                if (offscreen_) {
                    offscreen_->renderer->clear();
                    offscreen_->renderer->setScalp(scalp);
                }
                gpuPreview_.setDocument(next);
                brushSession_.setDocument(next);
                views_.nodeListParams->setDocument(next);
                views_.nodeParams->setDocument(next);
                // The editor holds a groom only while it is shown.
                views_.graphView->setDocument(views_.graphView->document() ? next : nullptr);
                views_.guidesPanel->setDocument(next);
                views_.correctivesPanel->setDocument(next);
                views_.mapsPanel->setDocument(next);
                CardsPanel* cards = views_.overlay->cardsPanel();
                cards->setDocument(next);
                cards->setShowCards(views_.overlay->mode() == OverlayHost::Mode::Cards && next &&
                                    !next->cardsNodes().empty());
                views_.overlay->timeline()->setPlaying(false);
            });
    // The parameter panels' rebuilds that waited for a command read the groom again.
    connect(&lender_, &SessionLender::commandEnded, this, [this] {
        views_.nodeListParams->rebuildIfDue();
        views_.nodeParams->rebuildIfDue();
    });
}

} // namespace velloran::app
