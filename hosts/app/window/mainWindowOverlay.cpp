/*
 * Connects the overlay's controls and the node graph to the window, and holds the handlers that
 * need more than one call. Edits on the floating brush bar and look card are copied to the tool
 * settings or the look panel, and the viewport is updated after that. Mode changes decide which
 * tool stays active, whether cards replace hair and whether guides are drawn. Handlers that change
 * what is evaluated end in refresh(false), while those that change only the display avoid it.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/LookPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/graphColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/brushBarSymmetry.h"
#include "app/window/recentFileList.h"

#include <QComboBox>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

namespace velloran::app {

// Meant to run once, with the overlay and graph view already made: connections to lambdas are not
// merged, so a second call would make one Undo click undo two steps.
void MainWindow::wireOverlay() {
    connect(views_.overlay, &OverlayHost::undoRequested, this, [this] { undo(); });
    connect(views_.overlay, &OverlayHost::redoRequested, this, [this] { redo(); });
    connect(views_.overlay, &OverlayHost::frameAllRequested, this, [this] { frameAll(); });
    connect(views_.overlay, &OverlayHost::graphToggleRequested, this,
            [this] { setGraphVisible(!graphVisible()); });
    connect(views_.overlay, &OverlayHost::graphCloseRequested, this,
            [this] { setGraphVisible(false); });
    connect(views_.overlay, &OverlayHost::presetsRequested, this,
            [this] { parts_.presets.popupMenu(); });
    connect(views_.overlay, &OverlayHost::openRequested, this,
            [this] { parts_.files.chooseOpen(); });
    connect(views_.overlay, &OverlayHost::newRequested, this,
            [this] { parts_.files.chooseMesh(); });
    connect(views_.overlay, &OverlayHost::placeRequested, this, [this] {
        showMode(QStringLiteral("groom"));
        // Sends the rail's own signal instead of calling the handler, so whatever listens to the
        // rail hears of the choice too. The window's handler, connected below, then switches the
        // viewport to the brush tool.
        emit views_.overlay->brushRail()->brushChosen("place");
    });
    connect(views_.overlay, &OverlayHost::fileDropped, this, [this](const QString& path) {
        // The path is copied into the callback because the signal's reference may no longer be
        // valid when the callback runs.
        parts_.files.confirmDiscard(tr("opening %1").arg(QFileInfo(path).fileName()),
                                    [this, path] { parts_.files.openPath(path); });
    });
    views_.overlay->setRecentFiles(storedRecentFiles());
    connect(views_.overlay, &OverlayHost::renderRequested, this, [this] { renderChosen(); });
    connect(views_.overlay, &OverlayHost::modeChanged, this,
            [this](OverlayHost::Mode mode) { overlayModeChanged(int(mode)); });

    BrushRail* rail = views_.overlay->brushRail();
    connect(rail, &BrushRail::brushChosen, this,
            [this](const std::string& mode) { brushChosen(mode); });
    // Works as a toggle: choosing select while it is active goes back to the camera.
    connect(rail, &BrushRail::selectChosen, this, [this] {
        views_.viewport->setToolMode(views_.viewport->toolMode() == Viewport::ToolMode::Select
                                         ? Viewport::ToolMode::Camera
                                         : Viewport::ToolMode::Select);
    });
    BrushBar* bar = views_.overlay->brushBar();
    connect(bar, &BrushBar::edited, this, [this](bool live) { brushBarEdited(live); });
    connect(bar, &BrushBar::moreRequested, this, [this] { views_.overlay->togglePanel(6); });

    LookCard* card = views_.overlay->lookCard();
    // The look panel follows the card without applying the look twice.
    connect(card, &LookCard::materialEdited, this, [this] {
        // The copy has to come before applyLook, which reads the material from the look panel and
        // not from the card. The flag is lowered again before the look is applied.
        lookSyncing_ = true;
        views_.lookPanel->setMaterial(views_.overlay->lookCard()->material());
        lookSyncing_ = false;
        applyLook();
    });
    connect(card, &LookCard::lightingEdited, this, [this] {
        lookSyncing_ = true;
        views_.lookPanel->setLighting(views_.overlay->lookCard()->lighting());
        lookSyncing_ = false;
        applyLook();
    });
    connect(card, &LookCard::surfaceEdited, this,
            [this](int index, const SurfaceMaterial& material) {
                lookCardSurfaceEdited(index, material);
            });
    connect(card, &LookCard::moreRequested, this, [this] { views_.overlay->togglePanel(4); });
    connect(card, &LookCard::groomColorEdited, this,
            [this](const std::string& param, double value, bool live) {
                parts_.groomColorEdits.edited(param, value, live);
            });
    connect(card, &LookCard::groomSwatchChosen, this,
            [this](const std::string& preset) { parts_.groomColorEdits.swatchChosen(preset); });
    connect(card, &LookCard::groomModeChosen, this,
            [this](const std::string& mode) { parts_.groomColorEdits.modeChosen(mode); });
    // A picked color takes the same route as a single number, as an array of three values: red,
    // green, blue.
    connect(card, &LookCard::groomColorPicked, this,
            [this](const std::string& param, const RGB& color, bool live) {
                parts_.groomColorEdits.edited(
                    param, nlohmann::json::array({color[0], color[1], color[2]}), live);
            });

    connect(views_.graphView, &NodeGraphView::selectionChanged, this,
            [this](const std::string& node) { graphSelectionChanged(node); });
    connect(views_.graphView, &NodeGraphView::viewNodeChanged, this,
            [this](const std::string& node) { viewNodeChosen(node); });
    connect(views_.graphView, &NodeGraphView::edited, this, [this] { graphChanged(); });
    connect(views_.graphView, &NodeGraphView::message, this,
            [this](const QString& text) { report(text, true); });
    connect(views_.graphView, &NodeGraphView::hideRequested, this,
            [this] { setGraphVisible(false); });
}

void MainWindow::renderChosen() {
    if (!document()) {
        report(tr("No groom open: nothing to render"), true);
        return;
    }
    // Only a device that exists and lacks support stops the render; a null rhi passes this test
    // and the settings below are still made.
    if (QRhi* rhi = views_.viewport->rhi(); rhi && !LookdevRenderer::isSupported(rhi)) {
        report(tr("Cannot render: the %1 device lacks what the look-dev renderer needs (3D and "
                  "floating-point textures)")
                   .arg(views_.viewport->apiName()),
               true);
        return;
    }
    // Look-dev draws only solid, lit strands: the render turns on what it needs, and says so.
    QStringList turnedOn;
    // Each setting is touched, and named in the note, only if it was not already right. With both
    // changed the note joins the two names with "and"; with neither there is no note.
    if (shown_.display.colorMode != 0) {
        views_.displayPage->colorModeCombo()->setCurrentIndex(0);
        turnedOn.append(tr("Strand colors: Solid / lit"));
    }
    if (!shown_.lookdevOn) {
        parts_.viewSettings.setLookdev(true);
        storeLookdevChoice(true);
        turnedOn.append(tr("Lookdev"));
    }
    parts_.viewSettings.setQuality(QStringLiteral("refine"));
    // Comes after the settings and runs even when none of them changed, so choosing render again
    // starts the accumulation over.
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->update();
    if (!turnedOn.isEmpty())
        note(tr("Render turned on %1 in Display").arg(turnedOn.join(tr(" and "))));
}

// Reached from the overlay's signal and directly from showMode. Leaving Groom mode puts the brush
// or selection tool down; coming back does not pick it up again.
void MainWindow::overlayModeChanged(int mode) {
    const auto chosen = OverlayHost::Mode(mode);
    if (chosen != OverlayHost::Mode::Groom)
        views_.viewport->setToolMode(Viewport::ToolMode::Camera);
    // Cards mode alone is not enough: without an open groom that has cards nodes, the hair stays.
    const bool showCards =
        chosen == OverlayHost::Mode::Cards && document() && !document()->cardsNodes().empty();
    CardsPanel* cards = views_.overlay->cardsPanel();
    // Compared before setShowCards overwrites the old state. Going from Groom to Look leaves false
    // against false and costs no refresh; going from Groom to Cards on a groom with a cards node
    // flips it and does.
    const bool cardsChange = cards->showsCards() != showCards;
    if (cardsChange) {
        cards->setShowCards(showCards);
        refresh(false);
    }
    // A refresh done now set the guides with its result. Without one, or while it runs in the
    // background, they are set here: the guides belong to Groom mode.
    const bool inBackground = lender_.commitRunner().currentJob() != nullptr;
    if (!cardsChange || inBackground) {
        setGuideFlags(chosen == OverlayHost::Mode::Groom, shown_.display.showCards);
        refreshDisplay();
    }
    // Until the cards land the panel says they are coming, not the figures of none.
    if (cardsChange && showCards && inBackground)
        cards->showBuilding();
    parts_.readout.refresh();
}

// The mode is set first, because a rejected name throws: the handler then reports it and returns
// with the viewport's tool and the panels as they were.
void MainWindow::brushChosen(const std::string& mode) {
    try {
        brushSession_.setMode(mode);
    } catch (const std::invalid_argument& error) {
        report(QString::fromUtf8(error.what()), true);
        return;
    }
    views_.viewport->setToolMode(Viewport::ToolMode::Brush);
    views_.brushPanel->refresh();
    views_.viewport->updateBrushOverlay();
    refreshOverlay();
}

void MainWindow::brushBarEdited(bool live) {
    const BrushBar::Settings& bar = views_.overlay->brushBar()->settings();
    BrushToolSettings& settings = brushSession_.tool.settings;
    settings.setRadius(bar.radius);
    settings.brush.strength = bar.strength;
    settings.setHardness(bar.falloff);
    // The bar holds symmetry as an index and the tool takes a name. Comparing first keeps an edit
    // of the radius or strength from setting the symmetry again.
    if (bar.symmetry != brushBarSymmetryIndex(settings))
        settings.setSymmetry(brushBarSymmetryName(bar.symmetry));
    settings.pressure = bar.pressure;
    views_.viewport->syncBrushView();
    views_.viewport->updateBrushOverlay();
    // During live edits only the viewport follows; the brush panel catches up with the first edit
    // that is not live.
    if (!live)
        views_.brushPanel->refresh();
}

// An empty name means nothing is selected: the parameter panel is still told, so it lets go of the
// old node, and its frame is hidden.
void MainWindow::graphSelectionChanged(const std::string& node) {
    views_.nodeParams->setNode(node);
    if (node.empty()) {
        views_.overlay->setPanelVisible(7, false);
        return;
    }
    // Stays empty when there is no groom, no spec for the node, or no category given as text; the
    // color is then looked up for the empty name.
    std::string category;
    if (document())
        if (const std::shared_ptr<const nlohmann::json> spec = document()->nodeSpec(node))
            if (const auto found = spec->find("category");
                found != spec->end() && found->is_string())
                category = found->get<std::string>();
    views_.overlay->rebuildPanel(7, tr("Node Settings"), theme::nodeCategoryColor(category));
    views_.overlay->setPanelVisible(7, true);
    // Done after the panel is shown, since its place on screen decides how far the graph must
    // scroll to stay clear of it. A panel that is not really visible covers nothing.
    if (const FloatingPanel* frame = views_.overlay->panel(7); frame && frame->isVisible())
        views_.graphView->scrollClear(frame->geometry());
}

// Choosing the node already viewed returns early and costs no evaluation. Without a groom the
// choice is still stored and only the refresh is left out.
void MainWindow::viewNodeChosen(const std::string& node) {
    if (node == shown_.viewNode)
        return;
    shown_.viewNode = node;
    if (document())
        refresh(false);
}

} // namespace velloran::app
