#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/LookPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/render/OffscreenTarget.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/OffscreenRenderer.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace velloran::app {
namespace {

ValueSlider* displaySlider(QWidget* parent, const QString& caption, const QString& tip) {
    auto* slider = new ValueSlider(parent);
    slider->setCaption(caption);
    slider->setToolTip(tip);
    return slider;
}

void printMessage(const QString& text) {
    std::fprintf(stderr, "Velloran: %s\n", text.toLocal8Bit().constData());
}

} // namespace

void MainWindow::buildPanels() {
    guidesPanel = new GuidesPanel(this);
    guidesPanel->setObjectName("guidesPanel");

    auto* nodes = new QWidget(this);
    auto* nodesLayout = new QVBoxLayout(nodes);
    nodesLayout->setContentsMargins(0, 0, 0, 0);
    nodeList = new QListWidget(nodes);
    nodeList->setObjectName("nodeList");
    nodeListParams = new ParamPanel(nodes);
    nodeListParams->setObjectName("nodeListParams");
    nodesLayout->addWidget(nodeList);
    nodesLayout->addWidget(nodeListParams);

    mapsPanel = new MapsPanel(this);
    mapsPanel->setObjectName("mapsPanel");
    correctivesPanel = new CorrectivesPanel(this);
    correctivesPanel->setObjectName("correctivesPanel");
    lookPanel = new LookPanel(this);
    lookPanel->setObjectName("lookPanel");

    auto* displayPanel = new QWidget(this);
    displayPanel->setObjectName("displayPanel");
    auto* displayLayout = new QVBoxLayout(displayPanel);
    densitySlider =
        displaySlider(displayPanel, tr("Preview density"),
                      tr("The preview density: the fraction of the strands evaluated and drawn"));
    densitySlider->setObjectName("densitySlider");
    densitySlider->setLimits(0.001, 1.0);
    densitySlider->setRange(0.001, 1.0);
    densitySlider->setStep(0.01);
    densitySlider->setValue(1.0);
    pointBudgetSlider =
        displaySlider(displayPanel, tr("Point budget"),
                      tr("Points the preview may hold (thousands); each Scatter thins to fit"));
    pointBudgetSlider->setObjectName("pointBudgetSlider");
    pointBudgetSlider->setLimits(0.0, 1000000.0);
    pointBudgetSlider->setRange(0.0, 2000.0);
    pointBudgetSlider->setStep(50.0);
    pointBudgetSlider->setValue(300.0);
    guidesBox = new QCheckBox(tr("Guides"), displayPanel);
    guidesBox->setObjectName("guidesBox");
    guidesBox->setChecked(display.showGuides);
    tubesBox = new QCheckBox(tr("Tubes"), displayPanel);
    tubesBox->setObjectName("tubesBox");
    tubesBox->setChecked(display.showTubes);
    for (QWidget* control :
         std::initializer_list<QWidget*>{densitySlider, pointBudgetSlider, guidesBox, tubesBox})
        displayLayout->addWidget(control);

    brushPanel = new BrushPanel(this);
    brushPanel->setObjectName("brushPanel");
    brushPanel->setBrushSession(&brushSession);
    nodeParams = new ParamPanel(this);
    nodeParams->setObjectName("nodeParams");

    overlay->addPanel(0, tr("Guides"), theme::emerald(), guidesPanel);
    overlay->addPanel(1, tr("Nodes"), theme::blue(), nodes);
    overlay->addPanel(2, tr("Maps"), theme::yellow(), mapsPanel);
    overlay->addPanel(3, tr("Correctives"), theme::purple(), correctivesPanel);
    overlay->addPanel(4, tr("Look"), theme::red(), lookPanel);
    overlay->addPanel(5, tr("Display"), theme::white(), displayPanel);
    overlay->addPanel(6, tr("Brush"), theme::emerald(), brushPanel);
    overlay->addPanel(7, tr("Node Settings"), theme::blue(), nodeParams);
}

void MainWindow::wireOverlay() {
    connect(overlay, &OverlayHost::undoRequested, this, [this] { undo(); });
    connect(overlay, &OverlayHost::redoRequested, this, [this] { redo(); });
    connect(overlay, &OverlayHost::frameAllRequested, this, [this] { frameAll(); });
    connect(overlay, &OverlayHost::graphToggleRequested, this,
            [this] { setGraphVisible(!graphVisible()); });
    connect(overlay, &OverlayHost::graphCloseRequested, this, [this] { setGraphVisible(false); });
    connect(nodeList, &QListWidget::currentRowChanged, this, [this](int row) {
        const QListWidgetItem* item = row >= 0 ? nodeList->item(row) : nullptr;
        nodeListParams->setNode(item ? item->data(Qt::UserRole).toString().toStdString()
                                     : std::string());
    });
    for (ParamPanel* panel : {nodeListParams, nodeParams}) {
        connect(panel, &ParamPanel::edited, this, [this] { graphChanged(); });
        connect(panel, &ParamPanel::dragging, this, [this](bool on) { setViewportPaused(on); });
        connect(panel, &ParamPanel::message, this,
                [this](const QString& text) { report(text, true); });
        connect(panel, &ParamPanel::notice, this, [this](const QString& text) { note(text); });
    }
    connect(mapsPanel, &MapsPanel::edited, this, [this] { guidesChanged(); });
    connect(guidesPanel, &GuidesPanel::edited, this, [this] { guidesChanged(); });
    connect(correctivesPanel, &CorrectivesPanel::edited, this, [this] { guidesChanged(); });
    for (ValueSlider* slider : {densitySlider, pointBudgetSlider})
        connect(slider, &ValueSlider::valueChanged, this, [this] { refresh(false); });
    for (QCheckBox* box : {guidesBox, tubesBox})
        connect(box, &QCheckBox::toggled, this, [this] { refresh(false); });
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
    GroomRenderer& renderer = viewport->renderer();
    renderer.setWidthCoverage(display.widthCoverage, display.ribbonWidth,
                              float(densitySlider->value()));
    renderer.clumpLod = display.clumpLod;
    renderer.clumpLodError = display.clumpLodError;
    if (document)
        viewport->setDisplayFrame(document->updateDisplay(display));
    viewport->update();
}

void MainWindow::refreshOverlay() {
    overlay->setBrushMode(brushSession.mode(), viewport->toolMode() == Viewport::ToolMode::Select);
}

void MainWindow::refreshStats() {
    statsClock.start();
    const StrandSet* shown = document ? document->session().lastResult().strands.get() : nullptr;
    const uint64_t strands = shown ? shown->strandCount() : 0;
    const bool onGpu = gpuStrokeReason.empty();
    overlay->setBrushReadout(strands, lastDabRefreshMs, onGpu ? tr("GPU") : tr("CPU"),
                             onGpu ? theme::emerald() : theme::yellow());
}

void MainWindow::scheduleStats() {
    // At most one badge refresh per timer interval while frames follow each other.
    if (!statsClock.isValid() || statsClock.elapsed() >= statsTimer->interval())
        refreshStats();
    else if (!statsTimer->isActive())
        statsTimer->start();
}

void MainWindow::applyScene() {
    std::vector<std::shared_ptr<Surface>> shown = surfaces;
    if (cardsSurface)
        shown.push_back(cardsSurface);
    viewport->renderer().setProps(shown);
    if (offscreen)
        offscreen->renderer->setProps(shown);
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
    graphAction->setChecked(visible);
    overlay->setGraphShown(visible, document ? int(document->nodes().size()) : 0);
}

void MainWindow::drawOffscreen() {
    if (offscreen)
        return;
    auto made = std::make_unique<OffscreenRenderer>();
    made->target = std::make_unique<OffscreenTarget>(
        QSize(std::max(1, viewport->width()), std::max(1, viewport->height())), nullptr, 1);
    made->renderer = std::make_unique<GroomRenderer>();
    if (document)
        made->renderer->setScalp(document->session().scalp());
    offscreen = std::move(made);
    applyScene();
}

} // namespace velloran::app
