/*
 * Declares the adapter between the start-up code, which knows only the RunWindow interface, and
 * the real main window. A caller creates one object, applies settings and actions through the
 * hooks, and then reads results or takes pictures from the same window. The hooks act on whatever
 * state the window is in at that moment, so their order matters.
 */
#pragma once

#include "app/main/RunWindow.h"

#include <memory>

namespace velloran::app {

// A forward declaration is enough for the unique_ptr member and keeps the window's large header
// away from code that includes this one. It also means that the constructor and destructor cannot
// be defined inline here.
class MainWindow;

// The program's one main window as start-up drives it: each hook forwards to the window's
// member of the same name; evaluationFailure reads the open groom's session.
class MainWindowRun final : public RunWindow {
public:
    MainWindowRun();
    ~MainWindowRun() override;

    QWidget* widget() override;
    // Const covers the pointer and not the window behind it, so these two can still call the
    // window's non-const members.
    std::optional<double> currentFrame() const override;
    QString evaluationFailure() const override;

    // The setters down to loadUiSettings return nothing, so a caller cannot learn from them
    // whether a value or name was accepted.
    void setGpuPreview(bool on) override;
    void setDensity(double density) override;
    void setPointBudget(double thousands) override;
    void applyMaterial(const QString& name) override;
    void applyLighting(const QString& name) override;
    void setQuality(const QString& word) override;
    void setInteractiveQuality(const QString& word) override;
    void setTonemap(const QString& word) override;
    void setLookdev(bool on) override;
    void setScalpShown(bool on) override;
    void setShaderStamp(const QString& path) override;
    void setAsyncCommits(bool on) override;
    void setAsyncDabs(bool on) override;
    void setBackgroundWork(bool on) override;
    void setInteractive(bool on) override;
    void loadUiSettings() override;

    bool showMode(const QString& name) override;
    bool openPath(const QString& path) override;
    bool loadGraph(const QString& path) override;
    bool setParam(const QString& edit) override;
    bool setBypass(const QString& node) override;
    bool setFollowScalp(bool on) override;
    bool simulateTo(double frame) override;
    bool bakeSimulation(double frame) override;
    bool setTime(double frame) override;
    void showCards(bool on) override;
    bool setScalpMaterial(const QString& preset) override;
    bool addProp(const QString& meshPath, const QString& preset, int occlusionRays) override;
    bool addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset,
                int occlusionRays) override;
    bool setPropSetting(const QString& setting) override;
    void lookAt(Vec3f target, float distance) override;
    void adjustCamera(float yaw, float pitch, float dolly) override;
    bool setToolMode(const QString& mode) override;
    bool setBrushSetting(const QString& setting) override;
    // pixel is an output; look at the returned bool before relying on it.
    bool projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel) override;
    // drawDabs chooses the benchmark that times the stroke's dabs instead of the window's plain
    // stroke; both report success the same way.
    bool applyStroke(const QList<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                     bool drawDabs) override;
    bool benchmarkDrag(const QString& node, const QString& param, double from, double to, int steps,
                       QSize viewSize) override;
    double benchmarkOrbit(QSize viewSize, int frames) override;
    bool saveTo(const QString& path) override;
    bool setDisplay(const QString& setting) override;
    bool bakeCardsTo(const QString& folder, const QString& name, int resolution,
                     float occlusion) override;
    bool exportTo(const QString& kind, const QString& path, const ExportOptions& options) override;

    // True when the graph editor is shown afterwards.
    bool setGraphVisible(bool on) override;
    // Results arrive as text through report, as there is no return value to check.
    void benchmarkLive(int rounds, const QString& mode,
                       const std::function<void(const QString&)>& report) override;
    bool applyPreset(const QString& preset) override;
    bool selectNode(const QString& node) override;
    bool paintParam(const QString& node, const QString& param, const QString& kind) override;
    bool showSidePanel(const QString& panel) override;
    bool showHover(const QString& state) override;
    bool showMenu(const QString& menu) override;
    bool showPrompt(const QString& prompt) override;
    bool showLookTab(const QString& tab) override;
    bool showSearch(const QString& text) override;
    void captureWindow(const std::function<void(const QImage&)>& done) override;
    QString cameraDescription() override;
    // The pointers are outputs in addition to the returned image.
    QImage renderOffscreen(QSize size, int frames, double* averageMs, QString* backend,
                           int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) override;

private:
    // Sole owner of the window: pointers obtained from widget() are dangling once this object is
    // gone.
    std::unique_ptr<MainWindow> window;
};

} // namespace velloran::app
