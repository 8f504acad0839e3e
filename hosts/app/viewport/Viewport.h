#pragma once

#include "app/lookdev/SceneBounds.h"
#include "app/render/OrbitCamera.h"
#include "app/render/RhiWidget.h"
#include "app/viewport/GroomRenderer.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>
#include <utility>

class QMouseEvent;
class QTimer;

namespace velloran {
class ScalpMesh;
struct DisplayFrame;
} // namespace velloran

namespace velloran::app {

class BrushSession;
class LookdevShaderWarmup;
class RefinementHold;

// The interactive 3D view: draws one frame of its groom renderer per repaint, timed, and turns
// pointer, wheel, pen and key input into camera moves, strokes, brush-setting drags and guide
// selections through the attached brush session (not owned). Frames follow back to back only
// while the look-dev renderer refines or the GPU preview waits; refinement comes in slices of a
// few tens of milliseconds and pauses while input is given. User-interface thread only.
class Viewport : public RhiWidget {
    Q_OBJECT

public:
    // What the left button does.
    enum class ToolMode { Camera, Brush, Select };
    Q_ENUM(ToolMode)

    // 4 samples, the back end VELLORAN_APP_RHI names (else the widget's default), strong focus.
    explicit Viewport(QWidget* parent = nullptr);
    ~Viewport() override;

    // "Direct3D 11", "Direct3D 12", "Vulkan", "Metal", "OpenGL", "Null"; "?" for other values.
    QString apiName() const;

    void frameBounds(const SceneBounds& bounds);
    // Each asks for a frame (true) only when it changes something drawn.
    bool setDisplayFrame(const DisplayFrame& frame);
    bool setScalp(std::shared_ptr<const ScalpMesh> mesh);
    // Null detaches; the overlay is left as it is.
    void setBrushSession(BrushSession* session);
    // Brush and Select fall back to Camera without a brush session; the same mode does nothing.
    void setToolMode(ToolMode mode);
    ToolMode toolMode() const { return toolMode_; }
    // Where a file says that the driver's disk cache holds look-dev's shaders for this renderer,
    // by its name with the driver's version (shaderWarmupStamp). With it set, the first frame with
    // look-dev on a CPU rasteriser that the file does not name starts a LookdevShaderWarmup, and
    // look-dev's refinement waits until it is done; then the file is written. Empty: no warm-up.
    void setShaderStamp(QString path) { shaderStamp_ = std::move(path); }
    // A warm-up runs, and refinement waits for it.
    bool shadersWarming() const { return shaderWarmup_ != nullptr; }
    // Set while a value drags, cleared when a drag ends; a motion while set. Clearing redraws a
    // reduced look-dev frame at once.
    void setInteracting(bool interacting);
    // The session's overlay in Brush and Select mode, else none; repaints.
    void updateBrushOverlay();
    // Hands the session the camera and the widget's size.
    void syncBrushView();

    GroomRenderer& renderer() { return renderer_; }
    const GroomRenderer& renderer() const { return renderer_; }
    OrbitCamera& camera() { return camera_; }
    const OrbitCamera& camera() const { return camera_; }

    // Of the last frame, in milliseconds; the interval only between back-to-back frames, GPU
    // time 0 where the back end measures none.
    double frameIntervalMs() const { return frameIntervalMs_; }
    // A frame, or a stage between frames, is armed to follow: the show of a finished sample
    // waits a turn of the event loop after the renderer stopped refining.
    bool frameDue() const;
    double renderCpuMs() const { return renderCpuMs_; }
    double renderGpuMs() const { return renderGpuMs_; }
    // What the last finished frame took: the interval from the one before when it followed it
    // back to back, else its own drawing time (drawMs), never the interval of an earlier run.
    // While a frame is drawn (frameDrawn's handlers) that frame is not finished yet.
    double frameMs() const { return followed_ ? frameIntervalMs_ : drawMs(); }

Q_SIGNALS:
    void cameraChanged();
    void frameDrawn();
    // Once, at the first frame, before it is drawn: rendererName and softwareRasteriser hold, and
    // on a CPU rasteriser the first look-dev frame is drawn at reduced resolution.
    void rendererKnown();
    void toolModeChanged(ToolMode mode);
    void strokeStarted();
    void strokeReleasing();
    void strokeDabbed();
    void strokeEnded();
    void brushSettingsChanged();
    void selectionChanged();
    void deleteRequested();
    void message(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void initialize(QRhiCommandBuffer* commands) override;
    void render(QRhiCommandBuffer* commands) override;
    bool frameWhole() const override;
    void frameShown() override;
    void offscreenStepDone() override;
    void releaseResources() override;

private:
    enum class DragMode { None, Orbit, Pan, Dolly, Stroke, Radius, Strength, Box };

    // A motion (of the camera, or of a value dragged) began or ended: the strands drawn thin
    // out or come back whole.
    void setInMotion(bool moving);
    // Where lines stand in while the view moves: a motion without a drag (a run of wheel
    // notches, a jump of the view), which settle ends once none follows within its interval.
    void beginSettlingMotion();
    // A drag's motion, or the settling one's: look-dev interacts and the strands thin out.
    void beginDragMotion();
    void settle();
    // After an interaction, look-dev's frame at full resolution.
    void resumeWholeLookdev();
    // What follows a frame on show: the next frame, step or settle asked for, and frameDrawn.
    void followFrame();
    // The open refine sample's next slice, drawn outside a paint: only a finished sample is
    // shown, so a slice costs no copy into the window. First, the next step of a lines frame
    // drawn in steps, and look-dev's preparation that the strands' first frame left.
    void refineOffscreen();
    // The next step of the lines frame, timed to its end; the last one's frame is shown.
    void drawLinesStep();
    void readRenderer();
    // Refinement waits while input is given or shaders are warmed.
    void updateRefinementHeld();
    // Look-dev's picture, or the lines standing in for it, still refines (or a preview runs).
    bool refinementGoesOn() const;
    // What draws refinement's next stage: the next frame, or an offscreen step.
    QTimer* nextRefinementTimer() const;
    // Once a viewport, at the first frame with look-dev that setShaderStamp asks it for.
    void warmShadersOnce();
    void shaderWarmupFinished();
    void cameraMoved();
    bool beginCameraDrag(const QMouseEvent* event, bool alt);
    void pressInBrushMode(const QMouseEvent* event);
    void moveStroke(const QPointF& point);
    void dragBrushValue(const QPointF& point);
    void releaseStroke(const QPointF& point);
    void releaseBox(const QMouseEvent* event);
    void changeBrushLevel(int step);
    float strokePressure() const;

    GroomRenderer renderer_;
    OrbitCamera camera_;
    BrushSession* brush_ = nullptr;
    ToolMode toolMode_ = ToolMode::Camera;
    DragMode dragMode_ = DragMode::None;
    QPoint lastPosition_;
    QPointF pressPosition_;
    float pressValue_ = 0.0f;
    bool radiusKeyHeld_ = false;
    bool strengthKeyHeld_ = false;
    float penPressure_ = 1.0f;
    bool penDown_ = false;
    QElapsedTimer frameClock_;
    bool continuous_ = false;
    double frameIntervalMs_ = 0.0;
    double renderCpuMs_ = 0.0;
    double renderGpuMs_ = 0.0;
    bool followed_ = false; // the last frame followed the one before back to back
    QTimer* settleTimer_ = nullptr;
    bool settlingMotion_ = false; // the wheel or a jump set the interacting flag; settle clears it
    bool interactionSet_ = false; // setInteracting's flag, which settle leaves to its caller
    // Zero-delay and single-shot, armed once per drawn frame that asks for another; idle when
    // the frame is converged, so an unchanged frame is never drawn again.
    QTimer* nextFrameTimer_ = nullptr;
    // Zero-delay and single-shot: the next slice while a refine sample is open.
    QTimer* refineTimer_ = nullptr;
    // Zero-delay and single-shot: a paint's next refinement stage, a turn of the loop later.
    QTimer* afterPaintTimer_ = nullptr;
    // Single-shot: the next look, while the refinement waits behind the lines.
    QTimer* refineWaitTimer_ = nullptr;
    // Single-shot: the next lines step, while it waits for its strands' list.
    QTimer* linesWaitTimer_ = nullptr;
    // Single-shot: looks whether staged strand buffers are filled, and then asks for a frame.
    QTimer* stagedUploadTimer_ = nullptr;
    // Single-shot: looks whether the props' map colours are read, and then asks for a frame.
    QTimer* propColorsTimer_ = nullptr;
    bool rendererRead_ = false;
    bool refineAfterStep_ = false; // a stage waits for the running offscreen step's end
    bool linesStepTimed_ = false;  // that step was a lines step, timed at its end
    // Pauses look-dev refinement while a button is down or keys arrive anywhere in the program.
    RefinementHold* refinementHold_ = nullptr;
    QString shaderStamp_;
    bool shaderWarmupTried_ = false;
    std::unique_ptr<LookdevShaderWarmup> shaderWarmup_;
};

} // namespace velloran::app
