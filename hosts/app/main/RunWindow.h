#pragma once

#include "strands/Vec3f.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velloran::app {

struct ExportOptions;

// The main window as start-up drives it: exactly the hooks the command line calls, so that the
// run can be checked against a recording window. Every hook that returns bool has reported its
// own message before it returns false.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // The top-level window that start-up resizes, fits to the screen and shows.
    virtual QWidget* widget() = 0;
    // The open groom's current frame; none without a groom.
    virtual std::optional<double> currentFrame() const = 0;
    // Why the groom's last evaluation failed ("node '<name>': <reason>", which the window has
    // reported); empty after a good one or without a groom.
    virtual QString evaluationFailure() const = 0;

    virtual void setGpuPreview(bool on) = 0;
    virtual void setDensity(double density) = 0;
    virtual void setPointBudget(double thousands) = 0;
    virtual void applyMaterial(const QString& name) = 0;
    virtual void applyLighting(const QString& name) = 0;
    virtual void setQuality(const QString& word) = 0;
    virtual void setInteractiveQuality(const QString& word) = 0;
    virtual void setTonemap(const QString& word) = 0;
    virtual void setLookdev(bool on) = 0;
    virtual void setScalpShown(bool on) = 0;
    // Where the viewport notes that look-dev's shaders are warm in the driver's cache.
    virtual void setShaderStamp(const QString& path) = 0;
    virtual void setAsyncCommits(bool on) = 0;
    virtual void setAsyncDabs(bool on) = 0;
    virtual void setBackgroundWork(bool on) = 0;
    virtual void setInteractive(bool on) = 0;
    virtual void loadUiSettings() = 0;

    virtual bool showMode(const QString& name) = 0;
    virtual bool openPath(const QString& path) = 0;
    virtual bool loadGraph(const QString& path) = 0;
    virtual bool setParam(const QString& edit) = 0;
    virtual bool setBypass(const QString& node) = 0;
    virtual bool setFollowScalp(bool on) = 0;
    virtual bool simulateTo(double frame) = 0;
    virtual bool bakeSimulation(double frame) = 0;
    virtual bool setTime(double frame) = 0;
    virtual void showCards(bool on) = 0;
    virtual bool setScalpMaterial(const QString& preset) = 0;
    virtual bool addProp(const QString& meshPath, const QString& preset, int occlusionRays) = 0;
    virtual bool addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset,
                        int occlusionRays) = 0;
    virtual bool setPropSetting(const QString& setting) = 0;
    virtual void lookAt(Vec3f target, float distance) = 0;
    virtual void adjustCamera(float yaw, float pitch, float dolly) = 0;
    virtual bool setToolMode(const QString& mode) = 0;
    virtual bool setBrushSetting(const QString& setting) = 0;
    // False when the point lies behind the camera.
    virtual bool projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel) = 0;
    virtual bool applyStroke(const QList<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                             bool drawDabs) = 0;
    // Prints its own result line.
    virtual bool benchmarkDrag(const QString& node, const QString& param, double from, double to,
                               int steps, QSize viewSize) = 0;
    // Frames a second; prints its own result line.
    virtual double benchmarkOrbit(QSize viewSize, int frames) = 0;
    virtual bool saveTo(const QString& path) = 0;
    virtual bool setDisplay(const QString& setting) = 0;
    virtual bool bakeCardsTo(const QString& folder, const QString& name, int resolution,
                             float occlusion) = 0;
    virtual bool exportTo(const QString& kind, const QString& path,
                          const ExportOptions& options) = 0;

    virtual bool setGraphVisible(bool on) = 0;
    // Returns at once; the benchmark runs on the event loop and calls `report` once.
    virtual void benchmarkLive(int rounds, const QString& mode,
                               const std::function<void(const QString&)>& report) = 0;
    virtual bool applyPreset(const QString& preset) = 0;
    virtual bool selectNode(const QString& node) = 0;
    virtual bool paintParam(const QString& node, const QString& param, const QString& kind) = 0;
    virtual bool showSidePanel(const QString& panel) = 0;
    virtual bool showHover(const QString& state) = 0;
    virtual bool showMenu(const QString& menu) = 0;
    virtual bool showPrompt(const QString& prompt) = 0;
    virtual bool showLookTab(const QString& tab) = 0;
    virtual bool showSearch(const QString& text) = 0;
    // Returns at once; later, on the event loop, calls `done` once with the window's picture
    // (possibly null).
    virtual void captureWindow(const std::function<void(const QImage&)>& done) = 0;
    virtual QString cameraDescription() = 0;
    // The last of `frames` frames drawn offscreen at `size`, null when nothing could be drawn;
    // each out pointer may be null.
    virtual QImage renderOffscreen(QSize size, int frames, double* averageMs, QString* backend,
                                   int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) = 0;
};

} // namespace velloran::app
