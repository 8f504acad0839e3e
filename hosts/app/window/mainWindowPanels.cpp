/*
 * Builds the window's side panels and wires their signals back into the window, then keeps the
 * viewport, overlay and graph view in step with the groom. Edits that alter the groom go through
 * graphChanged or guidesChanged to a new evaluation, while display and look changes only reload
 * renderer state through refreshDisplay or applyLook. Shared state lives in shown_, which the
 * panel handlers write and loadDisplay and applyScene read. The offscreen renderer, when there is
 * one, is given the same hair values, display frame and props as the viewport's.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/graph/NodeGraphView.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/readoutRuns.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/LookPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/FitScrollArea.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/OffscreenView.h"
#include "app/window/refineSampleTarget.h"
#include "app/window/unreadableSurfaceMaps.h"
#include "graph/GraphDocument.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace velloran::app {
namespace {

// Converts to the local 8-bit encoding for the terminal; the temporary byte array lives until
// fprintf returns, so the pointer into it stays valid.
void printMessage(const QString& text) {
    std::fprintf(stderr, "Velloran: %s\n", text.toLocal8Bit().constData());
}

} // namespace

// The overlay must exist before this runs, since the panels are handed to it as they are made.
// Handlers capture only this and look widgets up in views_ when they fire, so a handler may name a
// panel that is created further down.
void MainWindow::buildPanels() {
    auto* nodes = new QWidget;
    auto* nodesLayout = new QVBoxLayout(nodes);
    nodesLayout->setContentsMargins(0, 0, 0, 0);
    auto* nodeSplitter = new QSplitter(Qt::Vertical, nodes);
    nodesLayout->addWidget(nodeSplitter);
    views_.nodeList = new QListWidget(nodeSplitter);
    views_.nodeList->setObjectName("nodeList");
    // A failing node's mark comes from a fallback font of taller lines: rows keep one height.
    views_.nodeList->setUniformItemSizes(true);
    views_.nodeListParams = new ParamPanel(nodeSplitter);
    views_.nodeListParams->setObjectName("nodeListParams");
    // Both widgets are already children of the splitter; adding them again fixes their order, list
    // at index 0 and parameters at index 1, which the stretch factors below rely on.
    nodeSplitter->addWidget(views_.nodeList);
    nodeSplitter->addWidget(views_.nodeListParams);
    // The list and the node's parameters share the panel's height: a tall window shows more
    // rows rather than empty space below the parameters. The list is no taller than its rows
    // (refreshNodeList), so the parameters take what it leaves.
    nodeSplitter->setStretchFactor(0, 1);
    nodeSplitter->setStretchFactor(1, 1);
    views_.overlay->addPanel(1, tr("Node List"), theme::blue(), nodes);
    // The current item is null when the list is emptied or loses its selection: the parameters
    // then get an empty node name. Otherwise the name comes from the item's UserRole data, not
    // from its visible text.
    connect(views_.nodeList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) {
                views_.nodeListParams->setNode(
                    current ? current->data(Qt::UserRole).toString().toStdString() : std::string());
            });

    views_.nodeParams = new ParamPanel;
    views_.nodeParams->setObjectName("nodeParams");
    views_.overlay->addPanel(7, tr("Node Settings"), theme::blue(), views_.nodeParams);
    // Both parameter panels can show the same node. An edit in either runs graphChanged, which
    // schedules a rebuild of both, so the other one catches up.
    for (ParamPanel* panel : {views_.nodeListParams, views_.nodeParams}) {
        connect(panel, &ParamPanel::edited, this, [this] { graphChanged(); });
        connect(panel, &ParamPanel::dragging, this, [this](bool on) { setViewportPaused(on); });
        connect(panel, &ParamPanel::message, this,
                [this](const QString& text) { report(text, true); });
        // A notice goes to the status line as plain text and only in an interactive window,
        // whereas a message above is shown as an error.
        connect(panel, &ParamPanel::notice, this, [this](const QString& text) { note(text); });
    }

    views_.overlay->addPanel(5, tr("Display"), theme::purple(), buildDisplayPage());

    views_.mapsPanel = new MapsPanel;
    views_.mapsPanel->setObjectName("mapsPanel");
    views_.mapsPanel->setBrushSession(&brushSession_);
    views_.overlay->addPanel(2, tr("Maps"), theme::yellow(), views_.mapsPanel);
    // guidesChanged may return from its refresh before any evaluation, when a command holds the
    // session or a job takes the work. The parameter panels are therefore scheduled here rather
    // than left to the evaluation's own rebuild.
    connect(views_.mapsPanel, &MapsPanel::edited, this, [this] {
        guidesChanged();
        refreshScalpMaps();
        views_.nodeListParams->scheduleRebuild();
        views_.nodeParams->scheduleRebuild();
    });
    // Only what is drawn changes here, so nothing is evaluated.
    connect(views_.mapsPanel, &MapsPanel::displayChanged, this, [this] {
        refreshScalpMaps();
        refreshDisplay();
    });
    connect(views_.mapsPanel, &MapsPanel::brushChanged, this, [this] {
        views_.brushPanel->refresh();
        refreshOverlay();
    });
    connect(views_.mapsPanel, &MapsPanel::message, this,
            [this](const QString& text) { report(text, true); });

    views_.lookPanel = new LookPanel;
    views_.lookPanel->setObjectName("lookPanel");
    views_.overlay->addPanel(4, tr("Look Settings"), theme::yellow(), views_.lookPanel);

    views_.brushPanel = new BrushPanel;
    views_.brushPanel->setObjectName("brushPanel");
    views_.overlay->addPanel(6, tr("Brush"), theme::blue(), views_.brushPanel);

    views_.helpLabel = new QLabel;
    views_.helpLabel->setObjectName("helpLabel");
    views_.helpLabel->setWordWrap(true);
    views_.helpLabel->setTextFormat(Qt::RichText);
    views_.helpLabel->setOpenExternalLinks(true);
    views_.helpLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    views_.overlay->addPanel(8, tr("Help"), theme::blue(), new FitScrollArea(views_.helpLabel));

    views_.brushPanel->setBrushSession(&brushSession_);
    connect(views_.brushPanel, &BrushPanel::settingsChanged, this, [this] {
        views_.viewport->syncBrushView();
        views_.viewport->updateBrushOverlay();
        refreshOverlay();
    });
    connect(views_.brushPanel, &BrushPanel::message, this,
            [this](const QString& text) { report(text, true); });

    views_.guidesPanel = new GuidesPanel;
    views_.guidesPanel->setObjectName("guidesPanel");
    views_.overlay->addPanel(0, tr("Guide groups"), theme::emerald(), views_.guidesPanel);
    connect(views_.guidesPanel, &GuidesPanel::edited, this, [this] { guidesChanged(); });

    views_.correctivesPanel = new CorrectivesPanel;
    views_.correctivesPanel->setObjectName("correctivesPanel");
    views_.overlay->addPanel(3, tr("Correctives"), theme::red(), views_.correctivesPanel);
    views_.correctivesPanel->setBrushSession(&brushSession_);
    connect(views_.correctivesPanel, &CorrectivesPanel::edited, this, [this] { guidesChanged(); });
    connect(views_.correctivesPanel, &CorrectivesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    // The hidden groups are copied into shown_.display first, because refreshDisplay builds the
    // frame from that copy and not from the document's list.
    connect(views_.guidesPanel, &GuidesPanel::displayChanged, this, [this] {
        if (document())
            shown_.display.hiddenGroups = document()->hiddenGroups();
        refreshDisplay();
        views_.guidesPanel->refresh();
    });
    connect(views_.guidesPanel, &GuidesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    // Signals that arrive while lookSyncing_ is set are dropped, here and in the two handlers
    // below, so they reach neither the look card nor the renderer.
    connect(views_.lookPanel, &LookPanel::materialChanged, this, [this] {
        if (lookSyncing_)
            return;
        views_.overlay->lookCard()->setMaterial(views_.lookPanel->material());
        applyLook();
    });
    connect(views_.lookPanel, &LookPanel::lightingChanged, this, [this] {
        if (lookSyncing_)
            return;
        views_.overlay->lookCard()->setLighting(views_.lookPanel->lighting());
        applyLook();
    });
    connect(views_.lookPanel, &LookPanel::surfaceChanged, this,
            [this](int index, const SurfaceMaterial& material) {
                if (lookSyncing_)
                    return;
                // Index 0 is the scalp and index n is surfaces[n - 1]. With two surfaces, index 2
                // edits surfaces[1], while index 3 matches neither branch and changes no material.
                if (index == 0) {
                    views_.viewport->renderer().setScalpMaterial(material);
                } else if (index >= 1 && index <= int(shown_.surfaces.size())) {
                    SurfaceMaterial& shown = shown_.surfaces[size_t(index - 1)]->material;
                    // The renderer leaves out a map it cannot read without a word.
                    if (const QString unreadable = unreadableSurfaceMaps(material, &shown);
                        !unreadable.isEmpty())
                        report(tr("Cannot read the %1").arg(unreadable), true);
                    // Stored only after the check above, which is handed the material still shown
                    // as well as the new one. A material with an unreadable map is reported but
                    // stored all the same.
                    shown = material;
                    // The surface was changed in place through its shared pointer, with no new
                    // setProps call, so the renderer has to be told that the look it holds is out
                    // of date.
                    views_.viewport->renderer().invalidateLook();
                }
                refreshSurfaces();
                views_.viewport->update();
            });

    // The connections above carry later changes only: the card and the renderer get the panel's
    // starting values here.
    refreshSurfaces();
    views_.overlay->lookCard()->setMaterial(views_.lookPanel->material());
    views_.overlay->lookCard()->setLighting(views_.lookPanel->lighting());
    applyLook();

    // Parameter panels ask for a map by node and parameter alone, so the kind is fixed to
    // vertices; the maps panel's request further down brings its own kind.
    for (ParamPanel* panel : {views_.nodeListParams, views_.nodeParams})
        connect(panel, &ParamPanel::paintParamRequested, this,
                [this](const std::string& node, const std::string& name) {
                    parts_.states.paintParam(QString::fromStdString(node),
                                             QString::fromStdString(name),
                                             QStringLiteral("vertices"));
                });
    connect(views_.mapsPanel, &MapsPanel::paintRequested, this, [this] {
        showMode(QStringLiteral("groom"));
        views_.viewport->setToolMode(Viewport::ToolMode::Brush);
        views_.brushPanel->refresh();
        views_.viewport->updateBrushOverlay();
        refreshOverlay();
    });
    connect(views_.mapsPanel, &MapsPanel::paintParamRequested, this,
            [this](const std::string& node, const std::string& param, const std::string& kind) {
                parts_.states.paintParam(QString::fromStdString(node),
                                         QString::fromStdString(param),
                                         QString::fromStdString(kind));
            });
    // Choosing a node or layer to sculpt brings up the brush in groom mode. Clearing the target
    // leaves the current tool alone, and a brush already in hand causes no mode switch.
    connect(views_.correctivesPanel, &CorrectivesPanel::targetChanged, this, [this] {
        const bool targeted = !views_.correctivesPanel->sculptNode().empty() ||
                              !views_.correctivesPanel->targetLayer().empty();
        if (targeted && views_.viewport->toolMode() != Viewport::ToolMode::Brush) {
            showMode(QStringLiteral("groom"));
            views_.viewport->setToolMode(Viewport::ToolMode::Brush);
        }
        refreshOverlay();
    });
}

// The text is recorded and printed even when the window is hidden or not interactive; only the
// status line depends on those two.
void MainWindow::note(const QString& text) {
    lastMessage_ = text;
    printMessage(text);
    if (interactive_ && isVisible())
        views_.overlay->setStatusText(text, false);
}

// With show false the text is still printed and becomes the last message, but the status line
// keeps what it had. Unlike note, this does not ask for an interactive window.
void MainWindow::report(const QString& text, bool show) {
    lastMessage_ = text;
    printMessage(text);
    if (show && isVisible())
        views_.overlay->setStatusText(text, true);
}

void MainWindow::refreshDisplay() {
    // Callers change the renderer's other state first and count on this frame.
    if (document() && !loadDisplay())
        views_.viewport->update();
}

// Returns whether the viewport's picture changed. Callers take true to mean that a redraw is
// already on its way, and ask for one themselves on false, which is also the answer when there is
// no session to read.
bool MainWindow::loadDisplay() {
    ++readings_.displayRefreshes;
    const GroomSession* session = lender_.session();
    if (!session)
        return false;
    const DisplayFrame& frame = document()->updateDisplay(shown_.display);
    const HairLook look = session->hairLook();
    // Width coverage gets the density of the last result only when the display asks for coverage
    // at full density. For a result at density 0.25 it is passed 0.25 with the option on and 1.0
    // with it off.
    const float density =
        shown_.display.coverageAtFullDensity ? session->lastResult().density : 1.0f;
    // Each setter stands to the left of the ||, so it runs even when an earlier one has reported a
    // change. With the operands swapped, short-circuiting would skip it and leave the renderer
    // with old values.
    auto loadStrandValues = [&](GroomRenderer& renderer) {
        bool changed = renderer.setHairLook(look);
        changed = renderer.setWidthCoverage(shown_.display.widthCoverage,
                                            shown_.display.ribbonWidth, density) ||
                  changed;
        return renderer.setClumpLod(shown_.display.clumpLod, shown_.display.clumpLodError) ||
               changed;
    };
    bool changed = loadStrandValues(views_.viewport->renderer());
    changed = loadLook() || changed;
    if (changed)
        views_.viewport->update();
    changed = views_.viewport->setDisplayFrame(frame) || changed;
    // The offscreen renderer follows the viewport's, but its changes do not count in the result,
    // which speaks for the viewport alone.
    if (offscreen_) {
        loadStrandValues(*offscreen_->renderer);
        offscreen_->renderer->setDisplayFrame(frame);
    }
    return changed;
}

void MainWindow::refreshOverlay() {
    const BrushToolSettings& settings = brushSession_.tool.settings;
    BrushBar::Settings bar;
    bar.mode = brushSession_.mode();
    bar.radius = settings.radius;
    bar.strength = settings.brush.strength;
    bar.falloff = settings.brush.falloff.hardness;
    // Topology symmetry takes precedence over the axis: with it on, the bar shows 3 whatever the
    // axis is; with it off and axis 1, the bar shows 1.
    bar.symmetry = settings.brush.topologySymmetry ? 3 : settings.brush.symmetryAxis;
    bar.pressure = settings.pressure;
    views_.overlay->brushBar()->setSettings(bar);
    const Viewport::ToolMode tool = views_.viewport->toolMode();
    // An empty mode tells the overlay that the brush is not the current tool.
    views_.overlay->setBrushMode(tool == Viewport::ToolMode::Brush ? bar.mode : std::string(),
                                 tool == Viewport::ToolMode::Select);
}

// The cards surface joins a local copy of the list, so it is drawn as a prop but never becomes one
// of the session's named meshes. The renderers get their props even when no session is available;
// the meshes then wait for a later call.
void MainWindow::applyScene() {
    std::vector<std::shared_ptr<Surface>> shown = shown_.surfaces;
    if (shown_.cards.surface)
        shown.push_back(shown_.cards.surface);
    views_.viewport->renderer().setProps(shown);
    if (offscreen_)
        offscreen_->renderer->setProps(shown);
    GroomSession* session = lender_.session();
    if (!session)
        return;
    NamedMeshes meshes = document()->scene->file().colliders;
    // Starts from a copy of the scene file's colliders, leaving the file's own untouched. A prop
    // with the same name replaces the collider; eyes and props without a mesh are left out.
    for (const std::shared_ptr<Surface>& prop : shown_.surfaces)
        if (prop && !prop->isEye && prop->mesh)
            meshes[prop->name] = prop->mesh;
    session->setNamedMeshes(std::move(meshes));
}

// isHidden tells whether the view itself was hidden, so the answer holds even while the window
// around it is not on screen, where isVisible would say false.
bool MainWindow::graphVisible() const { return !views_.graphView->isHidden(); }

// Showing needs an open document, but hiding works without one and detaches the view from its
// document.
void MainWindow::setGraphVisible(bool visible) {
    if (visible && !document()) {
        report(tr("No groom open: nothing to show in the graph"), true);
        return;
    }
    views_.graphView->setDocument(visible ? document() : nullptr);
    // While the session is unavailable the graph still opens, only without fresh stats, notes and
    // messages.
    if (const GroomSession* session = visible ? lender_.session() : nullptr) {
        views_.graphView->setNodeStats(session->cachedNodeNames());
        views_.graphView->setNodeNotes(document()->nodeNotes());
        views_.graphView->setNodeMessages(document()->messages());
    }
    actions_.graphAction->setChecked(visible);
    // Shown: what the editor now holds; hidden: the groom's own count.
    std::size_t count = document() ? document()->nodes().size() : 0;
    if (visible)
        count = views_.graphView->state().nodes.size();
    views_.overlay->setGraphShown(visible, int(count));
}

} // namespace velloran::app
