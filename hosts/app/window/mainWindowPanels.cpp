#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/graph/NodeGraphView.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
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
#include "app/window/BackgroundCommand.h"
#include "app/window/DisplayPage.h"
#include "app/window/OffscreenView.h"
#include "app/window/refineSampleTarget.h"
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

void printMessage(const QString& text) {
    std::fprintf(stderr, "Velloran: %s\n", text.toLocal8Bit().constData());
}

} // namespace

void MainWindow::buildPanels() {
    auto* nodes = new QWidget;
    auto* nodesLayout = new QVBoxLayout(nodes);
    nodesLayout->setContentsMargins(0, 0, 0, 0);
    auto* nodeSplitter = new QSplitter(Qt::Vertical, nodes);
    nodesLayout->addWidget(nodeSplitter);
    nodeList = new QListWidget(nodeSplitter);
    nodeList->setObjectName("nodeList");
    nodeListParams = new ParamPanel(nodeSplitter);
    nodeListParams->setObjectName("nodeListParams");
    nodeSplitter->addWidget(nodeList);
    nodeSplitter->addWidget(nodeListParams);
    nodeSplitter->setStretchFactor(1, 1);
    overlay->addPanel(1, tr("Node List"), theme::blue(), nodes);
    connect(nodeList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        nodeListParams->setNode(current ? current->data(Qt::UserRole).toString().toStdString()
                                        : std::string());
    });

    nodeParams = new ParamPanel;
    nodeParams->setObjectName("nodeParams");
    overlay->addPanel(7, tr("Node Settings"), theme::blue(), nodeParams);
    for (ParamPanel* panel : {nodeListParams, nodeParams}) {
        connect(panel, &ParamPanel::edited, this, [this] { graphChanged(); });
        connect(panel, &ParamPanel::dragging, this, [this](bool on) { setViewportPaused(on); });
        connect(panel, &ParamPanel::message, this,
                [this](const QString& text) { report(text, true); });
        connect(panel, &ParamPanel::notice, this, [this](const QString& text) { note(text); });
    }

    overlay->addPanel(5, tr("Display"), theme::purple(), buildDisplayPage());

    mapsPanel = new MapsPanel;
    mapsPanel->setObjectName("mapsPanel");
    mapsPanel->setBrushSession(&brushSession);
    overlay->addPanel(2, tr("Maps"), theme::yellow(), mapsPanel);
    connect(mapsPanel, &MapsPanel::edited, this, [this] {
        guidesChanged();
        refreshScalpMaps();
        nodeListParams->scheduleRebuild();
        nodeParams->scheduleRebuild();
    });
    connect(mapsPanel, &MapsPanel::displayChanged, this, [this] {
        refreshScalpMaps();
        refreshDisplay();
    });
    connect(mapsPanel, &MapsPanel::brushChanged, this, [this] {
        brushPanel->refresh();
        refreshOverlay();
    });
    connect(mapsPanel, &MapsPanel::message, this,
            [this](const QString& text) { report(text, true); });

    lookPanel = new LookPanel;
    lookPanel->setObjectName("lookPanel");
    overlay->addPanel(4, tr("Look Settings"), theme::yellow(), lookPanel);

    brushPanel = new BrushPanel;
    brushPanel->setObjectName("brushPanel");
    overlay->addPanel(6, tr("Brush"), theme::blue(), brushPanel);

    helpLabel = new QLabel;
    helpLabel->setObjectName("helpLabel");
    helpLabel->setWordWrap(true);
    helpLabel->setTextFormat(Qt::RichText);
    helpLabel->setOpenExternalLinks(true);
    helpLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    overlay->addPanel(8, tr("Help"), theme::blue(), new FitScrollArea(helpLabel));

    brushPanel->setBrushSession(&brushSession);
    connect(brushPanel, &BrushPanel::settingsChanged, this, [this] {
        viewport->syncBrushView();
        viewport->updateBrushOverlay();
        refreshOverlay();
    });
    connect(brushPanel, &BrushPanel::message, this,
            [this](const QString& text) { report(text, true); });

    guidesPanel = new GuidesPanel;
    guidesPanel->setObjectName("guidesPanel");
    overlay->addPanel(0, tr("Guide groups"), theme::emerald(), guidesPanel);
    connect(guidesPanel, &GuidesPanel::edited, this, [this] { guidesChanged(); });

    correctivesPanel = new CorrectivesPanel;
    correctivesPanel->setObjectName("correctivesPanel");
    overlay->addPanel(3, tr("Correctives"), theme::red(), correctivesPanel);
    correctivesPanel->setBrushSession(&brushSession);
    connect(correctivesPanel, &CorrectivesPanel::edited, this, [this] { guidesChanged(); });
    connect(correctivesPanel, &CorrectivesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    connect(guidesPanel, &GuidesPanel::displayChanged, this, [this] {
        if (document)
            display.hiddenGroups = document->hiddenGroups();
        refreshDisplay();
        guidesPanel->refresh();
    });
    connect(guidesPanel, &GuidesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    connect(lookPanel, &LookPanel::materialChanged, this, [this] {
        if (lookSyncing)
            return;
        overlay->lookCard()->setMaterial(lookPanel->material());
        applyLook();
    });
    connect(lookPanel, &LookPanel::lightingChanged, this, [this] {
        if (lookSyncing)
            return;
        overlay->lookCard()->setLighting(lookPanel->lighting());
        applyLook();
    });
    connect(lookPanel, &LookPanel::surfaceChanged, this,
            [this](int index, const SurfaceMaterial& material) {
                if (lookSyncing)
                    return;
                if (index == 0) {
                    viewport->renderer().setScalpMaterial(material);
                } else if (index >= 1 && index <= int(surfaces.size())) {
                    surfaces[size_t(index - 1)]->material = material;
                    viewport->renderer().invalidateLook();
                }
                refreshSurfaces();
                viewport->update();
            });

    refreshSurfaces();
    overlay->lookCard()->setMaterial(lookPanel->material());
    overlay->lookCard()->setLighting(lookPanel->lighting());
    applyLook();

    for (ParamPanel* panel : {nodeListParams, nodeParams})
        connect(panel, &ParamPanel::paintParamRequested, this,
                [this](const std::string& node, const std::string& name) {
                    paintParam(QString::fromStdString(node), QString::fromStdString(name),
                               QStringLiteral("vertices"));
                });
    connect(mapsPanel, &MapsPanel::paintRequested, this, [this] {
        showMode(QStringLiteral("groom"));
        viewport->setToolMode(Viewport::ToolMode::Brush);
        brushPanel->refresh();
        viewport->updateBrushOverlay();
        refreshOverlay();
    });
    connect(mapsPanel, &MapsPanel::paintParamRequested, this,
            [this](const std::string& node, const std::string& param, const std::string& kind) {
                paintParam(QString::fromStdString(node), QString::fromStdString(param),
                           QString::fromStdString(kind));
            });
    connect(correctivesPanel, &CorrectivesPanel::targetChanged, this, [this] {
        const bool targeted =
            !correctivesPanel->sculptNode().empty() || !correctivesPanel->targetLayer().empty();
        if (targeted && viewport->toolMode() != Viewport::ToolMode::Brush) {
            showMode(QStringLiteral("groom"));
            viewport->setToolMode(Viewport::ToolMode::Brush);
        }
        refreshOverlay();
    });
}

void MainWindow::note(const QString& text) {
    lastMessage = text;
    printMessage(text);
    if (interactive_ && isVisible())
        overlay->setStatusText(text, false);
}

void MainWindow::report(const QString& text, bool show) {
    lastMessage = text;
    printMessage(text);
    if (show && isVisible())
        overlay->setStatusText(text, true);
}

void MainWindow::refreshDisplay() {
    ++displayRefreshes;
    if (!document)
        return;
    const DisplayFrame& frame = document->updateDisplay(display);
    const HairLook look = document->session().hairLook();
    const float density =
        display.coverageAtFullDensity ? document->session().lastResult().density : 1.0f;
    auto loadStrandValues = [&](GroomRenderer& renderer) {
        renderer.setHairLook(look);
        renderer.setWidthCoverage(display.widthCoverage, display.ribbonWidth, density);
        renderer.clumpLod = display.clumpLod;
        renderer.clumpLodError = display.clumpLodError;
        renderer.lookdev().clumpLod = display.clumpLod;
        renderer.lookdev().clumpLodError = display.clumpLodError;
    };
    loadStrandValues(viewport->renderer());
    applyLook();
    viewport->setDisplayFrame(frame);
    if (offscreen) {
        loadStrandValues(*offscreen->renderer);
        offscreen->renderer->setDisplayFrame(frame);
    }
}

void MainWindow::refreshOverlay() {
    const BrushToolSettings& settings = brushSession.tool.settings;
    BrushBar::Settings bar;
    bar.mode = brushSession.mode();
    bar.radius = settings.radius;
    bar.strength = settings.brush.strength;
    bar.falloff = settings.brush.falloff.hardness;
    bar.symmetry = settings.brush.topologySymmetry ? 3 : settings.brush.symmetryAxis;
    bar.pressure = settings.pressure;
    overlay->brushBar()->setSettings(bar);
    const Viewport::ToolMode tool = viewport->toolMode();
    overlay->setBrushMode(tool == Viewport::ToolMode::Brush ? bar.mode : std::string(),
                          tool == Viewport::ToolMode::Select);
}

void MainWindow::refreshStats() {
    statsThrottle.refreshed();
    statsTimer->stop();
    // A worker reads the session meanwhile; the export's end refreshes.
    if (backgroundCommand_->running())
        return;
    const StrandSet* shown = document ? document->session().lastResult().strands.get() : nullptr;
    const uint64_t shownCount = shown ? shown->strandCount() : 0;
    const GraphDocument* graph = document ? document->session().liveGraph() : nullptr;
    const PreviewThinning thinning =
        graph ? previewThinning(graph->graph, shownCount) : PreviewThinning{};
    const GroomRenderer& renderer = viewport->renderer();
    const bool lookdevDrew = renderer.lookdevDrew();
    overlay->setBrushReadout(
        shownCount, lastDabRefreshMs > 0.0 ? lastDabRefreshMs : lastRefreshMs,
        lookdevDrew ? tr("GPU") : tr("LINES"), lookdevDrew ? theme::purple() : theme::textMuted(),
        thinning.fullStrands, thinning.byBudget ? displayPage_->pointBudgetSlider()->value() : 0.0);
    const LightingSetup& lighting = lookPanel->lighting();
    const bool refining = lookdevOn && display.colorMode == 0 && lighting.quality == 1;
    overlay->setRefinement(refining, renderer.lookdev().sampleIndex(),
                           refineSampleTarget(lighting.refineSamples), viewport->frameMs());
}

void MainWindow::scheduleStats() {
    if (statsThrottle.schedule() == StatsThrottle::Action::startTimer)
        statsTimer->start();
    else
        refreshStats();
}

void MainWindow::applyScene() {
    std::vector<std::shared_ptr<Surface>> shown = surfaces;
    if (cardsSurface)
        shown.push_back(cardsSurface);
    viewport->renderer().setProps(shown);
    if (offscreen)
        offscreen->renderer->setProps(shown);
    if (!document)
        return;
    NamedMeshes meshes = document->scene->file().colliders;
    for (const std::shared_ptr<Surface>& prop : surfaces)
        if (prop && !prop->isEye && prop->mesh)
            meshes[prop->name] = prop->mesh;
    document->session().setNamedMeshes(std::move(meshes));
}

bool MainWindow::graphVisible() const { return !graphView->isHidden(); }

void MainWindow::setGraphVisible(bool visible) {
    if (visible && !document) {
        report(tr("No groom open: nothing to show in the graph"), true);
        return;
    }
    graphView->setDocument(visible ? document.get() : nullptr);
    if (visible) {
        graphView->setNodeStats(document->session().cachedNodeNames());
        graphView->setNodeNotes(document->nodeNotes());
        graphView->setNodeMessages(document->messages());
    }
    actions_.graphAction->setChecked(visible);
    // Shown: what the editor now holds; hidden: the groom's own count.
    std::size_t count = document ? document->nodes().size() : 0;
    if (visible)
        count = graphView->state().nodes.size();
    overlay->setGraphShown(visible, int(count));
}

} // namespace velloran::app
