/*
 * Stands in for the main window so that a run can be tested without a renderer or a groom. Hooks
 * turn their arguments into text and append one entry to `calls`. Those that return a bool go
 * through answer(), where a name in `failing` makes them report failure; the others use record()
 * and return a fixed value, a field or nothing. A test fills the public fields before the hooks
 * are called and reads `calls` afterwards, or from `destroyed` when the run owns the window. The
 * callback hooks need a running event loop to deliver their fields.
 */
#pragma once

#include "app/main/RunWindow.h"

#include <QFileInfo>
#include <QShowEvent>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace velloran::app {

// The recorded calls of one hook, in order.
QStringList hookCalls(const QStringList& calls, const QString& hook);

// A top-level window that remembers being shown: quitting the application closes it again.
class ShownWidget : public QWidget {
public:
    // Stays true after the widget is hidden or closed, when isVisible() would already answer
    // false.
    bool everShown = false;

protected:
    void showEvent(QShowEvent* event) override {
        everShown = true;
        QWidget::showEvent(event);
    }
};

// A main window that records every hook start-up calls, one text each ("setParam(a.b=1)"), and
// answers scripted results: true unless `failing` names the hook.
class FakeRunWindow : public RunWindow {
public:
    // One list for all hooks in call order, so a test can check the order between different hooks
    // as well as the arguments of one.
    QStringList calls;
    // Bare hook names such as "saveTo", compared whole. A listed hook fails at each call, whatever
    // its arguments, and the call is still recorded.
    QStringList failing;
    std::optional<double> frame;
    // What evaluationFailure answers.
    QString failure;
    // The picture captureWindow hands over from the event loop; none: it never comes.
    std::optional<QImage> picture;
    // The summary benchmarkLive reports from the event loop; none: it never comes.
    std::optional<QString> liveSummary;
    // The constructor leaves the pixels uninitialised, so a test can rely on the 16x16 size but
    // not on the colours. A null image put here plays a render that gave no pixels.
    QImage offscreenImage = QImage(16, 16, QImage::Format_RGB32);
    // Also the context object of the posted callbacks: Qt drops those still waiting when this
    // widget is destroyed with the fake.
    ShownWidget window;
    // Called as the run destroys the window, so that a test sees what it recorded.
    std::function<void(const FakeRunWindow&)> destroyed;

    // The destructor body runs before the members are destroyed, so `calls` and `window` are still
    // whole when the test's function reads them.
    ~FakeRunWindow() override {
        if (destroyed)
            destroyed(*this);
    }

    // This getter and the two below leave no entry in `calls`, so a test that compares the whole
    // list need not expect them.
    QWidget* widget() override { return &window; }
    std::optional<double> currentFrame() const override { return frame; }
    QString evaluationFailure() const override { return failure; }

    void setGpuPreview(bool on) override { record("setGpuPreview", {flag(on)}); }
    void setDensity(double density) override { record("setDensity", {number(density)}); }
    void setPointBudget(double thousands) override {
        record("setPointBudget", {number(thousands)});
    }
    void applyMaterial(const QString& name) override { record("applyMaterial", {name}); }
    void applyLighting(const QString& name) override { record("applyLighting", {name}); }
    void setQuality(const QString& word) override { record("setQuality", {word}); }
    void setInteractiveQuality(const QString& word) override {
        record("setInteractiveQuality", {word});
    }
    void setTonemap(const QString& word) override { record("setTonemap", {word}); }
    void setLookdev(bool on) override { record("setLookdev", {flag(on)}); }
    void setScalpShown(bool on) override { record("setScalpShown", {flag(on)}); }
    void setShaderStamp(const QString& path) override {
        // The file name alone, so that the entry does not depend on the folder: "/tmp/x/a.txt" is
        // recorded as setShaderStamp(a.txt).
        record("setShaderStamp", {QFileInfo(path).fileName()});
    }
    void setAsyncCommits(bool on) override { record("setAsyncCommits", {flag(on)}); }
    void setAsyncDabs(bool on) override { record("setAsyncDabs", {flag(on)}); }
    void setBackgroundWork(bool on) override { record("setBackgroundWork", {flag(on)}); }
    void setInteractive(bool on) override { record("setInteractive", {flag(on)}); }
    void loadUiSettings() override { record("loadUiSettings", {}); }

    // A name in `failing` makes a step like this one return false, which lets a test see how the
    // run goes on or ends after it.
    bool showMode(const QString& name) override { return answer("showMode", {name}); }
    bool openPath(const QString& path) override { return answer("openPath", {path}); }
    bool loadGraph(const QString& path) override { return answer("loadGraph", {path}); }
    bool setParam(const QString& edit) override { return answer("setParam", {edit}); }
    bool setBypass(const QString& node) override { return answer("setBypass", {node}); }
    bool setFollowScalp(bool on) override { return answer("setFollowScalp", {flag(on)}); }
    bool simulateTo(double frame) override { return answer("simulateTo", {number(frame)}); }
    bool bakeSimulation(double frame) override { return answer("bakeSimulation", {number(frame)}); }
    bool setTime(double frame) override { return answer("setTime", {number(frame)}); }
    // Has no result to give, so naming it in `failing` changes nothing; the same holds for lookAt
    // and adjustCamera.
    void showCards(bool on) override { record("showCards", {flag(on)}); }
    bool setScalpMaterial(const QString& preset) override {
        return answer("setScalpMaterial", {preset});
    }
    bool addProp(const QString& meshPath, const QString& preset, int occlusionRays) override {
        return answer("addProp", {meshPath, preset, QString::number(occlusionRays)});
    }
    bool addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset,
                int occlusionRays) override {
        // The vectors keep brackets of their own, so the numbers stay grouped: centre 0,1,2,
        // forward 0,0,1 and radius 0.5 begin the entry as addEye((0,1,2), (0,0,1), 0.5.
        return answer("addEye", {point(centre), point(forward), number(radius), preset,
                                 QString::number(occlusionRays)});
    }
    bool setPropSetting(const QString& setting) override {
        return answer("setPropSetting", {setting});
    }
    void lookAt(Vec3f target, float distance) override {
        record("lookAt", {point(target), number(distance)});
    }
    void adjustCamera(float yaw, float pitch, float dolly) override {
        record("adjustCamera", {number(yaw), number(pitch), number(dolly)});
    }
    bool setToolMode(const QString& mode) override { return answer("setToolMode", {mode}); }
    bool setBrushSetting(const QString& setting) override {
        return answer("setBrushSetting", {setting});
    }
    // Ten pixels a unit; a point with z < 0 is behind the camera.
    bool projectToScreen(Vec3f at, QSize viewSize, QPointF& pixel) override;
    bool applyStroke(const QList<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                     bool drawDabs) override;
    bool benchmarkDrag(const QString& node, const QString& param, double from, double to, int steps,
                       QSize viewSize) override {
        return answer("benchmarkDrag", {node, param, number(from), number(to),
                                        QString::number(steps), size(viewSize)});
    }
    double benchmarkOrbit(QSize viewSize, int frames) override {
        record("benchmarkOrbit", {size(viewSize), QString::number(frames)});
        // Fixed and measured from nothing, so that text made from it can be compared exactly.
        return 60.0;
    }
    bool saveTo(const QString& path) override { return answer("saveTo", {path}); }
    bool setDisplay(const QString& setting) override { return answer("setDisplay", {setting}); }
    bool bakeCardsTo(const QString& folder, const QString& name, int resolution,
                     float occlusion) override {
        return answer("bakeCardsTo",
                      {folder, name, QString::number(resolution), number(occlusion)});
    }
    // Records the kind, the path and the frames "start..end:step".
    bool exportTo(const QString& kind, const QString& path, const ExportOptions& options) override;

    bool setGraphVisible(bool on) override { return answer("setGraphVisible", {flag(on)}); }
    void benchmarkLive(int rounds, const QString& mode,
                       const std::function<void(const QString&)>& report) override;
    bool applyPreset(const QString& preset) override { return answer("applyPreset", {preset}); }
    bool selectNode(const QString& node) override { return answer("selectNode", {node}); }
    bool paintParam(const QString& node, const QString& param, const QString& kind) override {
        return answer("paintParam", {node, param, kind});
    }
    bool showSidePanel(const QString& panel) override { return answer("showSidePanel", {panel}); }
    bool showHover(const QString& state) override { return answer("showHover", {state}); }
    bool showMenu(const QString& menu) override { return answer("showMenu", {menu}); }
    bool showPrompt(const QString& prompt) override { return answer("showPrompt", {prompt}); }
    bool showLookTab(const QString& tab) override { return answer("showLookTab", {tab}); }
    bool showSearch(const QString& text) override { return answer("showSearch", {text}); }
    void captureWindow(const std::function<void(const QImage&)>& done) override;
    QString cameraDescription() override {
        // Recorded although it only reads, so a test can also tell that a run never asked for the
        // camera.
        record("cameraDescription", {});
        return QStringLiteral("camera eye 0 0 5 target 0 0 0 fov 40");
    }
    // Draws `offscreenImage` in 2.5 ms a frame on "Fake".
    QImage renderOffscreen(QSize size, int frames, double* averageMs, QString* backend,
                           int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) override;

    // The recorded calls of one hook, in order.
    QStringList callsOf(const QString& hook) const { return hookCalls(calls, hook); }

    static QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
    // Qt's default format, six significant digits: 2.0 gives "2", 0.1f widened to double still
    // gives "0.1", and 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit
    // look equal in `calls`.
    static QString number(double value) { return QString::number(value); }
    static QString point(Vec3f p);
    static QString size(QSize s);

private:
    // Writes the hook's name and its arguments joined by ", " in brackets. The brackets stay
    // without arguments, as in loadUiSettings(), because hookCalls looks for the opening one.
    // Arguments are not escaped, so one that holds ", " reads like two.
    void record(const QString& hook, const QStringList& arguments);
    bool answer(const QString& hook, const QStringList& arguments);
};

} // namespace velloran::app
