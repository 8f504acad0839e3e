/*
 * Turns the start-up hooks into calls on a main window that this object creates and owns. Most
 * hooks pass their arguments straight on, either to the window itself, to one of the objects
 * behind parts(), or to a view behind views(). A few do some work of their own: they cover a
 * missing document or session, convert the stroke's points, or check the outcome. Nothing but the
 * window is stored here, so one hook can affect a later one only through it.
 */
#include "app/MainWindowRun.h"

#include "app/benchmarks/benchmarkDrag.h"
#include "app/benchmarks/benchmarkLive.h"
#include "app/benchmarks/benchmarkOrbit.h"
#include "app/benchmarks/benchmarkStroke.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/lending/SessionLender.h"
#include "app/panels/LookPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/ScriptedInput.h"
#include "session/GroomSession.h"

#include <QCheckBox>

#include <vector>

namespace velloran::app {

// The window exists from construction on, so the hooks use the pointer without a null check.
MainWindowRun::MainWindowRun() : window(std::make_unique<MainWindow>()) {}

// Defined here because destroying the unique_ptr needs the complete MainWindow type, which the
// header only declares.
MainWindowRun::~MainWindowRun() = default;

// The caller gets a plain pointer and no ownership; the window is destroyed together with this
// object.
QWidget* MainWindowRun::widget() { return window.get(); }

// Without an open document there is no frame to report, which the empty optional keeps apart from
// a real frame 0.
std::optional<double> MainWindowRun::currentFrame() const {
    if (!window->document())
        return std::nullopt;
    return window->document()->currentFrame();
}

// An empty string has two meanings: there is no session, or the session's last error text is
// empty. Callers that must tell these apart need another check.
QString MainWindowRun::evaluationFailure() const {
    const GroomSession* session = window->lender().session();
    return session ? QString::fromStdString(session->lastErrorText()) : QString();
}

void MainWindowRun::setGpuPreview(bool on) { window->parts().viewSettings.setGpuPreview(on); }
// The sliders are set (snapped, the range widened) without evaluating: the next request reads
// them.
void MainWindowRun::setDensity(double density) {
    window->views().displayPage->densitySlider()->setValue(density);
}
// The number goes to the slider unscaled, so it has to be in the slider's own unit.
void MainWindowRun::setPointBudget(double thousands) {
    window->views().displayPage->pointBudgetSlider()->setValue(thousands);
}
void MainWindowRun::applyMaterial(const QString& name) {
    window->views().lookPanel->applyHairPreset(name);
}
void MainWindowRun::applyLighting(const QString& name) {
    window->views().lookPanel->applyLightingPreset(name);
}
void MainWindowRun::setQuality(const QString& word) {
    window->parts().viewSettings.setQuality(word);
}
void MainWindowRun::setInteractiveQuality(const QString& word) {
    window->parts().viewSettings.setInteractiveQuality(word);
}
void MainWindowRun::setTonemap(const QString& word) {
    window->parts().viewSettings.setTonemap(word);
}
void MainWindowRun::setLookdev(bool on) { window->parts().viewSettings.setLookdev(on); }
// Works through the check box, so that the page and the view cannot disagree. Qt emits toggled
// only on a change, so setting the state it already has triggers nothing.
void MainWindowRun::setScalpShown(bool on) {
    window->views().displayPage->scalpCheck()->setChecked(on);
}
void MainWindowRun::setShaderStamp(const QString& path) {
    window->views().viewport->setShaderStamp(path);
}
void MainWindowRun::setAsyncCommits(bool on) { window->setAsyncCommits(on); }
void MainWindowRun::setAsyncDabs(bool on) { window->setAsyncDabs(on); }
void MainWindowRun::setBackgroundWork(bool on) { window->setBackgroundWork(on); }
void MainWindowRun::setInteractive(bool on) { window->setInteractive(on); }
void MainWindowRun::loadUiSettings() { window->loadUiSettings(); }

// From here on, the hooks that return bool hand back the answer of the call they make, unchanged,
// unless noted.
bool MainWindowRun::showMode(const QString& name) { return window->showMode(name); }
bool MainWindowRun::openPath(const QString& path) { return window->parts().files.openPath(path); }
bool MainWindowRun::loadGraph(const QString& path) { return window->parts().files.loadGraph(path); }
bool MainWindowRun::setParam(const QString& edit) {
    return window->parts().graphCommands.setParam(edit);
}
bool MainWindowRun::setBypass(const QString& node) {
    return window->parts().graphCommands.setBypass(node);
}
bool MainWindowRun::setFollowScalp(bool on) { return window->setFollowScalp(on); }
bool MainWindowRun::simulateTo(double frame) {
    return window->parts().simulation.simulateTo(frame);
}
// The target is called just bake here, and bakeTo in bakeCardsTo, so a search for the hook's own
// name will not find them.
bool MainWindowRun::bakeSimulation(double frame) { return window->parts().simulation.bake(frame); }
bool MainWindowRun::setTime(double frame) { return window->setTime(frame); }
void MainWindowRun::showCards(bool on) { window->showCards(on); }
bool MainWindowRun::setScalpMaterial(const QString& preset) {
    return window->parts().viewSettings.setScalpMaterial(preset);
}
bool MainWindowRun::addProp(const QString& meshPath, const QString& preset, int occlusionRays) {
    return window->parts().props.addProp(meshPath, preset, occlusionRays);
}
bool MainWindowRun::addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset,
                           int occlusionRays) {
    return window->parts().props.addEye(centre, forward, radius, preset, occlusionRays);
}
bool MainWindowRun::setPropSetting(const QString& setting) {
    return window->parts().props.setPropSetting(setting);
}
void MainWindowRun::lookAt(Vec3f target, float distance) {
    window->parts().viewSettings.lookAt(target, distance);
}
void MainWindowRun::adjustCamera(float yaw, float pitch, float dolly) {
    window->parts().viewSettings.adjustCamera(yaw, pitch, dolly);
}
bool MainWindowRun::setToolMode(const QString& mode) {
    return window->parts().viewSettings.setToolMode(mode);
}
bool MainWindowRun::setBrushSetting(const QString& setting) {
    return window->setBrushSetting(setting);
}
// The position comes back through pixel and the returned bool is the window's own answer; nothing
// is written to pixel here.
bool MainWindowRun::projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel) {
    return window->projectToScreen(point, viewSize, pixel);
}
// Both routes take the same path, view size and modifier keys. With drawDabs the stroke goes
// through the benchmark, otherwise straight to the window.
bool MainWindowRun::applyStroke(const QList<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                                bool drawDabs) {
    // The callees take a std::vector while the hook is given a QList, so the points are copied in
    // order; an empty list gives an empty path.
    const std::vector<QPointF> path(points.begin(), points.end());
    if (drawDabs)
        return benchmarkStroke(*window, path, viewSize, ctrl, shift);
    return window->applyStroke(path, viewSize, ctrl, shift);
}
bool MainWindowRun::benchmarkDrag(const QString& node, const QString& param, double from, double to,
                                  int steps, QSize viewSize) {
    // The app:: prefix is needed: inside the class the plain name finds this member, which hides
    // the free function and takes other arguments. The orbit and live benchmarks are called the
    // same way for the same reason.
    return app::benchmarkDrag(*window, node, param, from, to, steps, viewSize);
}
double MainWindowRun::benchmarkOrbit(QSize viewSize, int frames) {
    return app::benchmarkOrbit(*window, viewSize, frames);
}
bool MainWindowRun::saveTo(const QString& path) { return window->parts().files.saveTo(path); }
bool MainWindowRun::setDisplay(const QString& setting) { return window->setDisplay(setting); }
bool MainWindowRun::bakeCardsTo(const QString& folder, const QString& name, int resolution,
                                float occlusion) {
    return window->parts().cardBake.bakeTo(folder, name, resolution, occlusion);
}
bool MainWindowRun::exportTo(const QString& kind, const QString& path,
                             const ExportOptions& options) {
    return window->parts().exportCommand.exportTo(kind, path, options);
}

bool MainWindowRun::setGraphVisible(bool on) {
    window->setGraphVisible(on);
    // True when the view ended up as requested, whether that was shown or hidden: on = true with
    // isHidden() false gives true, and so does on = false with isHidden() true. isHidden() tells
    // whether the widget itself was hidden; isVisible() would also be false while the window
    // around it is not shown yet.
    return window->views().graphView->isHidden() != on;
}
void MainWindowRun::benchmarkLive(int rounds, const QString& mode,
                                  const std::function<void(const QString&)>& report) {
    app::benchmarkLive(*window, rounds, mode, report);
}
bool MainWindowRun::applyPreset(const QString& preset) {
    return window->parts().presets.applyPreset(preset);
}
bool MainWindowRun::selectNode(const QString& node) {
    return window->parts().graphCommands.selectNode(node);
}
bool MainWindowRun::paintParam(const QString& node, const QString& param, const QString& kind) {
    return window->parts().states.paintParam(node, param, kind);
}
bool MainWindowRun::showSidePanel(const QString& panel) {
    return window->parts().states.showSidePanel(panel);
}
bool MainWindowRun::showHover(const QString& state) {
    return window->parts().states.showHover(state);
}
// Goes to the picture part, unlike the hover, prompt and side panel hooks around it, which go to
// states.
bool MainWindowRun::showMenu(const QString& menu) { return window->parts().picture.showMenu(menu); }
bool MainWindowRun::showPrompt(const QString& prompt) {
    return window->parts().states.showPrompt(prompt);
}
bool MainWindowRun::showLookTab(const QString& tab) {
    return window->parts().states.showLookTab(tab);
}
bool MainWindowRun::showSearch(const QString& text) {
    return window->parts().graphCommands.showSearch(text);
}
// Returns nothing, so the image can reach the caller only through done.
void MainWindowRun::captureWindow(const std::function<void(const QImage&)>& done) {
    window->parts().picture.capture(done);
}
QString MainWindowRun::cameraDescription() {
    return cameraLine(window->views().viewport->camera());
}
// The image is the return value and the measurements come back through the pointers, which are
// passed on here without being read or checked.
QImage MainWindowRun::renderOffscreen(QSize size, int frames, double* averageMs, QString* backend,
                                      int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) {
    return window->parts().offscreen.render(size, frames, averageMs, backend, lookdevDrawCalls,
                                            firstFrameMs, gpuMs);
}

} // namespace velloran::app
