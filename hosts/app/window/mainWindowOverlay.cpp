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

void MainWindow::wireOverlay() {
    connect(overlay_, &OverlayHost::undoRequested, this, [this] { undo(); });
    connect(overlay_, &OverlayHost::redoRequested, this, [this] { redo(); });
    connect(overlay_, &OverlayHost::frameAllRequested, this, [this] { frameAll(); });
    connect(overlay_, &OverlayHost::graphToggleRequested, this,
            [this] { setGraphVisible(!graphVisible()); });
    connect(overlay_, &OverlayHost::graphCloseRequested, this, [this] { setGraphVisible(false); });
    connect(overlay_, &OverlayHost::presetsRequested, this, [this] { popupPresetsMenu(); });
    connect(overlay_, &OverlayHost::openRequested, this, [this] { chooseOpen(); });
    connect(overlay_, &OverlayHost::newRequested, this, [this] { chooseMesh(); });
    connect(overlay_, &OverlayHost::placeRequested, this, [this] { placeChosen(); });
    connect(overlay_, &OverlayHost::fileDropped, this,
            [this](const QString& path) { openDropped(path); });
    overlay_->setRecentFiles(storedRecentFiles());
    connect(overlay_, &OverlayHost::renderRequested, this, [this] { renderChosen(); });
    connect(overlay_, &OverlayHost::modeChanged, this,
            [this](OverlayHost::Mode mode) { overlayModeChanged(int(mode)); });

    BrushRail* rail = overlay_->brushRail();
    connect(rail, &BrushRail::brushChosen, this,
            [this](const std::string& mode) { brushChosen(mode); });
    connect(rail, &BrushRail::selectChosen, this, [this] { selectToggled(); });
    BrushBar* bar = overlay_->brushBar();
    connect(bar, &BrushBar::edited, this, [this](bool live) { brushBarEdited(live); });
    connect(bar, &BrushBar::moreRequested, this, [this] { overlay_->togglePanel(6); });

    LookCard* card = overlay_->lookCard();
    connect(card, &LookCard::materialEdited, this, [this] { lookCardMaterialEdited(); });
    connect(card, &LookCard::lightingEdited, this, [this] { lookCardLightingEdited(); });
    connect(card, &LookCard::surfaceEdited, this,
            [this](int index, const SurfaceMaterial& material) {
                lookCardSurfaceEdited(index, material);
            });
    connect(card, &LookCard::moreRequested, this, [this] { overlay_->togglePanel(4); });
    connect(card, &LookCard::groomColorEdited, this,
            [this](const std::string& param, double value, bool live) {
                groomColorEdited(param, value, live);
            });
    connect(card, &LookCard::groomSwatchChosen, this,
            [this](const std::string& preset) { groomSwatchChosen(preset); });
    connect(card, &LookCard::groomModeChosen, this,
            [this](const std::string& mode) { groomModeChosen(mode); });
    connect(
        card, &LookCard::groomColorPicked, this,
        [this](const std::string& param, const RGB& color, bool live) {
            groomColorEdited(param, nlohmann::json::array({color[0], color[1], color[2]}), live);
        });

    connect(graphView_, &NodeGraphView::selectionChanged, this,
            [this](const std::string& node) { graphSelectionChanged(node); });
    connect(graphView_, &NodeGraphView::viewNodeChanged, this,
            [this](const std::string& node) { viewNodeChosen(node); });
    connect(graphView_, &NodeGraphView::edited, this, [this] { graphChanged(); });
    connect(graphView_, &NodeGraphView::message, this,
            [this](const QString& text) { report(text, true); });
    connect(graphView_, &NodeGraphView::hideRequested, this, [this] { setGraphVisible(false); });
}

void MainWindow::openDropped(const QString& path) {
    confirmDiscard(tr("opening %1").arg(QFileInfo(path).fileName()),
                   [this, path] { openPath(path); });
}

void MainWindow::placeChosen() {
    showMode(QStringLiteral("groom"));
    emit overlay_->brushRail()->brushChosen("place");
}

void MainWindow::renderChosen() {
    if (!document()) {
        report(tr("No groom open: nothing to render"), true);
        return;
    }
    if (QRhi* rhi = viewport_->rhi(); rhi && !LookdevRenderer::isSupported(rhi)) {
        report(tr("Cannot render: the %1 device lacks what the look-dev renderer needs (3D and "
                  "floating-point textures)")
                   .arg(viewport_->apiName()),
               true);
        return;
    }
    // Look-dev draws only solid, lit strands: the render turns on what it needs, and says so.
    QStringList turnedOn;
    if (shown_.display.colorMode != 0) {
        displayPage_->colorModeCombo()->setCurrentIndex(0);
        turnedOn.append(tr("Strand colors: Solid / lit"));
    }
    if (!shown_.lookdevOn) {
        setLookdev(true);
        storeLookdevChoice(true);
        turnedOn.append(tr("Lookdev"));
    }
    setQuality(QStringLiteral("refine"));
    viewport_->renderer().lookdev().resetAccumulation();
    viewport_->update();
    if (!turnedOn.isEmpty())
        note(tr("Render turned on %1 in Display").arg(turnedOn.join(tr(" and "))));
}

void MainWindow::overlayModeChanged(int mode) {
    const auto chosen = OverlayHost::Mode(mode);
    if (chosen != OverlayHost::Mode::Groom)
        viewport_->setToolMode(Viewport::ToolMode::Camera);
    const bool showCards =
        chosen == OverlayHost::Mode::Cards && document() && !document()->cardsNodes().empty();
    CardsPanel* cards = overlay_->cardsPanel();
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
    refreshStats();
}

void MainWindow::brushChosen(const std::string& mode) {
    try {
        brushSession_.setMode(mode);
    } catch (const std::invalid_argument& error) {
        report(QString::fromUtf8(error.what()), true);
        return;
    }
    viewport_->setToolMode(Viewport::ToolMode::Brush);
    brushPanel_->refresh();
    viewport_->updateBrushOverlay();
    refreshOverlay();
}

void MainWindow::selectToggled() {
    viewport_->setToolMode(viewport_->toolMode() == Viewport::ToolMode::Select
                               ? Viewport::ToolMode::Camera
                               : Viewport::ToolMode::Select);
}

void MainWindow::brushBarEdited(bool live) {
    const BrushBar::Settings& bar = overlay_->brushBar()->settings();
    BrushToolSettings& settings = brushSession_.tool.settings;
    settings.setRadius(bar.radius);
    settings.brush.strength = bar.strength;
    settings.setHardness(bar.falloff);
    if (bar.symmetry != brushBarSymmetryIndex(settings))
        settings.setSymmetry(brushBarSymmetryName(bar.symmetry));
    settings.pressure = bar.pressure;
    viewport_->syncBrushView();
    viewport_->updateBrushOverlay();
    if (!live)
        brushPanel_->refresh();
}

void MainWindow::graphSelectionChanged(const std::string& node) {
    nodeParams_->setNode(node);
    if (node.empty()) {
        overlay_->setPanelVisible(7, false);
        return;
    }
    std::string category;
    if (document())
        if (const std::shared_ptr<const nlohmann::json> spec = document()->nodeSpec(node))
            if (const auto found = spec->find("category");
                found != spec->end() && found->is_string())
                category = found->get<std::string>();
    overlay_->rebuildPanel(7, tr("Node Settings"), theme::nodeCategoryColor(category));
    overlay_->setPanelVisible(7, true);
    if (const FloatingPanel* frame = overlay_->panel(7); frame && frame->isVisible())
        graphView_->scrollClear(frame->geometry());
}

void MainWindow::viewNodeChosen(const std::string& node) {
    if (node == shown_.viewNode)
        return;
    shown_.viewNode = node;
    if (document())
        refresh(false);
}

} // namespace velloran::app
