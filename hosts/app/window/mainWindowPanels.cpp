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
    nodeList_ = new QListWidget(nodeSplitter);
    nodeList_->setObjectName("nodeList");
    // A failing node's mark comes from a fallback font of taller lines: rows keep one height.
    nodeList_->setUniformItemSizes(true);
    nodeListParams_ = new ParamPanel(nodeSplitter);
    nodeListParams_->setObjectName("nodeListParams");
    nodeSplitter->addWidget(nodeList_);
    nodeSplitter->addWidget(nodeListParams_);
    nodeSplitter->setStretchFactor(1, 1);
    overlay_->addPanel(1, tr("Node List"), theme::blue(), nodes);
    connect(nodeList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        nodeListParams_->setNode(current ? current->data(Qt::UserRole).toString().toStdString()
                                         : std::string());
    });

    nodeParams_ = new ParamPanel;
    nodeParams_->setObjectName("nodeParams");
    overlay_->addPanel(7, tr("Node Settings"), theme::blue(), nodeParams_);
    for (ParamPanel* panel : {nodeListParams_, nodeParams_}) {
        connect(panel, &ParamPanel::edited, this, [this] { graphChanged(); });
        connect(panel, &ParamPanel::dragging, this, [this](bool on) { setViewportPaused(on); });
        connect(panel, &ParamPanel::message, this,
                [this](const QString& text) { report(text, true); });
        connect(panel, &ParamPanel::notice, this, [this](const QString& text) { note(text); });
    }

    overlay_->addPanel(5, tr("Display"), theme::purple(), buildDisplayPage());

    mapsPanel_ = new MapsPanel;
    mapsPanel_->setObjectName("mapsPanel");
    mapsPanel_->setBrushSession(&brushSession_);
    overlay_->addPanel(2, tr("Maps"), theme::yellow(), mapsPanel_);
    connect(mapsPanel_, &MapsPanel::edited, this, [this] {
        guidesChanged();
        refreshScalpMaps();
        nodeListParams_->scheduleRebuild();
        nodeParams_->scheduleRebuild();
    });
    connect(mapsPanel_, &MapsPanel::displayChanged, this, [this] {
        refreshScalpMaps();
        refreshDisplay();
    });
    connect(mapsPanel_, &MapsPanel::brushChanged, this, [this] {
        brushPanel_->refresh();
        refreshOverlay();
    });
    connect(mapsPanel_, &MapsPanel::message, this,
            [this](const QString& text) { report(text, true); });

    lookPanel_ = new LookPanel;
    lookPanel_->setObjectName("lookPanel");
    overlay_->addPanel(4, tr("Look Settings"), theme::yellow(), lookPanel_);

    brushPanel_ = new BrushPanel;
    brushPanel_->setObjectName("brushPanel");
    overlay_->addPanel(6, tr("Brush"), theme::blue(), brushPanel_);

    helpLabel_ = new QLabel;
    helpLabel_->setObjectName("helpLabel");
    helpLabel_->setWordWrap(true);
    helpLabel_->setTextFormat(Qt::RichText);
    helpLabel_->setOpenExternalLinks(true);
    helpLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    overlay_->addPanel(8, tr("Help"), theme::blue(), new FitScrollArea(helpLabel_));

    brushPanel_->setBrushSession(&brushSession_);
    connect(brushPanel_, &BrushPanel::settingsChanged, this, [this] {
        viewport_->syncBrushView();
        viewport_->updateBrushOverlay();
        refreshOverlay();
    });
    connect(brushPanel_, &BrushPanel::message, this,
            [this](const QString& text) { report(text, true); });

    guidesPanel_ = new GuidesPanel;
    guidesPanel_->setObjectName("guidesPanel");
    overlay_->addPanel(0, tr("Guide groups"), theme::emerald(), guidesPanel_);
    connect(guidesPanel_, &GuidesPanel::edited, this, [this] { guidesChanged(); });

    correctivesPanel_ = new CorrectivesPanel;
    correctivesPanel_->setObjectName("correctivesPanel");
    overlay_->addPanel(3, tr("Correctives"), theme::red(), correctivesPanel_);
    correctivesPanel_->setBrushSession(&brushSession_);
    connect(correctivesPanel_, &CorrectivesPanel::edited, this, [this] { guidesChanged(); });
    connect(correctivesPanel_, &CorrectivesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    connect(guidesPanel_, &GuidesPanel::displayChanged, this, [this] {
        if (document())
            shown_.display.hiddenGroups = document()->hiddenGroups();
        refreshDisplay();
        guidesPanel_->refresh();
    });
    connect(guidesPanel_, &GuidesPanel::message, this,
            [this](const QString& text) { report(text, true); });

    connect(lookPanel_, &LookPanel::materialChanged, this, [this] {
        if (lookSyncing_)
            return;
        overlay_->lookCard()->setMaterial(lookPanel_->material());
        applyLook();
    });
    connect(lookPanel_, &LookPanel::lightingChanged, this, [this] {
        if (lookSyncing_)
            return;
        overlay_->lookCard()->setLighting(lookPanel_->lighting());
        applyLook();
    });
    connect(lookPanel_, &LookPanel::surfaceChanged, this,
            [this](int index, const SurfaceMaterial& material) {
                if (lookSyncing_)
                    return;
                if (index == 0) {
                    viewport_->renderer().setScalpMaterial(material);
                } else if (index >= 1 && index <= int(shown_.surfaces.size())) {
                    shown_.surfaces[size_t(index - 1)]->material = material;
                    viewport_->renderer().invalidateLook();
                }
                refreshSurfaces();
                viewport_->update();
            });

    refreshSurfaces();
    overlay_->lookCard()->setMaterial(lookPanel_->material());
    overlay_->lookCard()->setLighting(lookPanel_->lighting());
    applyLook();

    for (ParamPanel* panel : {nodeListParams_, nodeParams_})
        connect(panel, &ParamPanel::paintParamRequested, this,
                [this](const std::string& node, const std::string& name) {
                    paintParam(QString::fromStdString(node), QString::fromStdString(name),
                               QStringLiteral("vertices"));
                });
    connect(mapsPanel_, &MapsPanel::paintRequested, this, [this] {
        showMode(QStringLiteral("groom"));
        viewport_->setToolMode(Viewport::ToolMode::Brush);
        brushPanel_->refresh();
        viewport_->updateBrushOverlay();
        refreshOverlay();
    });
    connect(mapsPanel_, &MapsPanel::paintParamRequested, this,
            [this](const std::string& node, const std::string& param, const std::string& kind) {
                paintParam(QString::fromStdString(node), QString::fromStdString(param),
                           QString::fromStdString(kind));
            });
    connect(correctivesPanel_, &CorrectivesPanel::targetChanged, this, [this] {
        const bool targeted =
            !correctivesPanel_->sculptNode().empty() || !correctivesPanel_->targetLayer().empty();
        if (targeted && viewport_->toolMode() != Viewport::ToolMode::Brush) {
            showMode(QStringLiteral("groom"));
            viewport_->setToolMode(Viewport::ToolMode::Brush);
        }
        refreshOverlay();
    });
}

void MainWindow::note(const QString& text) {
    lastMessage_ = text;
    printMessage(text);
    if (interactive_ && isVisible())
        overlay_->setStatusText(text, false);
}

void MainWindow::report(const QString& text, bool show) {
    lastMessage_ = text;
    printMessage(text);
    if (show && isVisible())
        overlay_->setStatusText(text, true);
}

void MainWindow::refreshDisplay() {
    // Callers change the renderer's other state first and count on this frame.
    if (document() && !loadDisplay())
        viewport_->update();
}

bool MainWindow::loadDisplay() {
    ++readings_.displayRefreshes;
    if (!document())
        return false;
    const DisplayFrame& frame = document()->updateDisplay(shown_.display);
    const HairLook look = lender_.session().hairLook();
    const float density =
        shown_.display.coverageAtFullDensity ? lender_.session().lastResult().density : 1.0f;
    auto loadStrandValues = [&](GroomRenderer& renderer) {
        bool changed = renderer.setHairLook(look);
        changed = renderer.setWidthCoverage(shown_.display.widthCoverage,
                                            shown_.display.ribbonWidth, density) ||
                  changed;
        return renderer.setClumpLod(shown_.display.clumpLod, shown_.display.clumpLodError) ||
               changed;
    };
    bool changed = loadStrandValues(viewport_->renderer());
    changed = loadLook() || changed;
    if (changed)
        viewport_->update();
    changed = viewport_->setDisplayFrame(frame) || changed;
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
    bar.symmetry = settings.brush.topologySymmetry ? 3 : settings.brush.symmetryAxis;
    bar.pressure = settings.pressure;
    overlay_->brushBar()->setSettings(bar);
    const Viewport::ToolMode tool = viewport_->toolMode();
    overlay_->setBrushMode(tool == Viewport::ToolMode::Brush ? bar.mode : std::string(),
                           tool == Viewport::ToolMode::Select);
}

void MainWindow::refreshStats() {
    statsThrottle_.refreshed();
    statsTimer_->stop();
    // A command holds the session meanwhile; its end refreshes.
    if (!lender_.sessionFree())
        return;
    readoutShown_ = readoutFacts();
    const StrandSet* shown = document() ? lender_.session().lastResult().strands.get() : nullptr;
    const uint64_t shownCount = shown ? shown->strandCount() : 0;
    const GraphDocument* graph = document() ? lender_.session().liveGraph() : nullptr;
    const PreviewThinning thinning =
        graph ? previewThinning(graph->graph, shownCount) : PreviewThinning{};
    // Until a frame drew the groom, the last frame says nothing of how it is drawn.
    const DrawnBy drawnBy = readoutShown_.drawnBy;
    const QString tag = drawnBy == DrawnBy::GpuPreview ? tr("GPU PREVIEW")
                        : drawnBy == DrawnBy::Lookdev  ? tr("GPU")
                        : drawnBy == DrawnBy::Lines    ? tr("LINES")
                                                       : QString();
    // The preview's kernels drawing where the CPU would be faster: a drag is slow on purpose.
    const QColor tagColor =
        drawnBy == DrawnBy::GpuPreview
            ? (previewSlowerThanCpu(previewTimes_) ? theme::warning() : theme::purple())
        : drawnBy == DrawnBy::Lookdev ? theme::purple()
                                      : theme::textMuted();
    // A dab's time once a stroke has made one, before that the evaluation's, named as such.
    const bool stroked = readings_.lastDabRefreshMs > 0.0;
    overlay_->setBrushReadout(
        shownCount, stroked ? readings_.lastDabRefreshMs : readings_.lastRefreshMs,
        stroked ? ReadoutTime::dab : ReadoutTime::evaluation, tag, tagColor, thinning.fullStrands,
        thinning.byBudget ? displayPage_->pointBudgetSlider()->value() : 0.0);
    const GroomRenderer& renderer = viewport_->renderer();
    const LightingSetup& lighting = lookPanel_->lighting();
    const bool refining =
        shown_.lookdevOn && shown_.display.colorMode == 0 && lighting.quality == 1;
    overlay_->setRefinement(refining, renderer.lookdev().sampleIndex(),
                            refineSampleTarget(lighting.refineSamples), viewport_->frameMs());
}

MainWindow::ReadoutFacts MainWindow::readoutFacts() const {
    ReadoutFacts facts;
    const StrandSet* shown = document() ? lender_.session().lastResult().strands.get() : nullptr;
    facts.strands = shown && shown->strandCount() > 0;
    const GroomRenderer& renderer = viewport_->renderer();
    facts.drawnBy = !renderer.groomInLastFrame() ? DrawnBy::Nothing
                    : renderer.gpuPreviewRan()   ? DrawnBy::GpuPreview
                    : renderer.lookdevDrew()     ? DrawnBy::Lookdev
                                                 : DrawnBy::Lines;
    return facts;
}

void MainWindow::notePreviewFrame() {
    const GroomRenderer& renderer = viewport_->renderer();
    if (!renderer.groomInLastFrame())
        return;
    if (renderer.gpuPreviewRan()) {
        previewTimes_.previewFrameMs = viewport_->renderCpuMs();
        previewAwaitsCpu_ = true;
    } else {
        previewTimes_.plainFrameMs = viewport_->renderCpuMs();
    }
}

void MainWindow::noteCpuEvaluation(double ms) {
    if (!std::exchange(previewAwaitsCpu_, false))
        return;
    previewTimes_.cpuEvaluateMs = ms;
    displayPage_->showPreviewSpeed(previewTimes_);
}

void MainWindow::scheduleStats() {
    // The readouts read the session: a command holding it refreshes them at its end.
    if (!lender_.sessionFree())
        return;
    // A groom landing, or a frame that draws it otherwise than the last, shows at once.
    if (readoutFacts() != readoutShown_) {
        refreshStats();
        return;
    }
    if (statsThrottle_.schedule() == StatsThrottle::Action::startTimer)
        statsTimer_->start();
    else
        refreshStats();
}

void MainWindow::applyScene() {
    std::vector<std::shared_ptr<Surface>> shown = shown_.surfaces;
    if (shown_.cards.surface)
        shown.push_back(shown_.cards.surface);
    viewport_->renderer().setProps(shown);
    if (offscreen_)
        offscreen_->renderer->setProps(shown);
    if (!document())
        return;
    NamedMeshes meshes = document()->scene->file().colliders;
    for (const std::shared_ptr<Surface>& prop : shown_.surfaces)
        if (prop && !prop->isEye && prop->mesh)
            meshes[prop->name] = prop->mesh;
    lender_.session().setNamedMeshes(std::move(meshes));
}

bool MainWindow::graphVisible() const { return !graphView_->isHidden(); }

void MainWindow::setGraphVisible(bool visible) {
    if (visible && !document()) {
        report(tr("No groom open: nothing to show in the graph"), true);
        return;
    }
    graphView_->setDocument(visible ? document() : nullptr);
    if (visible) {
        graphView_->setNodeStats(lender_.session().cachedNodeNames());
        graphView_->setNodeNotes(document()->nodeNotes());
        graphView_->setNodeMessages(document()->messages());
    }
    actions_.graphAction->setChecked(visible);
    // Shown: what the editor now holds; hidden: the groom's own count.
    std::size_t count = document() ? document()->nodes().size() : 0;
    if (visible)
        count = graphView_->state().nodes.size();
    overlay_->setGraphShown(visible, int(count));
}

} // namespace velloran::app
