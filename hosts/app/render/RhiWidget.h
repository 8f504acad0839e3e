#pragma once

#include "app/render/GlFence.h"
#include "app/render/RhiApi.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QRhi;
class QRhiCommandBuffer;
struct QRhiReadbackResult;
class QRhiRenderTarget;
class QRhiTexture;
class QTimer;

namespace velloran::app {

struct ColorTarget;
class RhiWidgetSurface;

// A widget drawn through QRhi, offering what the viewport uses of Qt 6.7's QRhiWidget: a QRhi,
// a texture render target of the widget's pixel size (multisampled when asked, resolved into
// the colour texture) and one command buffer per frame. Each frame is rendered into the colour
// texture and shown as presentation() says; either way the widget stacks and composes with its
// siblings as any widget does. Draws with OpenGL, or with the Null back end, which draws nothing.
class RhiWidget : public QWidget {
    Q_OBJECT

public:
    using Api = RhiApi;
    // How a frame reaches the screen. Composed: a QOpenGLWidget inside, whose context the QRhi
    // draws with, gets each frame copied into its framebuffer, and Qt composes it with the
    // window through OpenGL, as it then does every repaint of that window. Painted: the QRhi has
    // a context of its own, and each frame is read back and painted as an image into a window
    // that stays a raster one; on a CPU rasteriser the composition cost more than the read-back
    // (the whole window again, for any repaint). Automatic paints on a CPU rasteriser and
    // composes elsewhere.
    enum class Presentation { Automatic, Composed, Painted };

    explicit RhiWidget(QWidget* parent = nullptr);
    ~RhiWidget() override;

    // Takes effect when the QRhi is next made (the first show, or a show after the context was
    // lost). Direct3D, Vulkan and Metal fall back to OpenGL with drawnApi's warning.
    void setApi(Api api);
    Api api() const { return api_; }
    // Takes effect when the QRhi is first made.
    void setPresentation(Presentation presentation) { wantedPresentation_ = presentation; }
    // How frames are shown, once the QRhi is made (the Null back end's are painted); Automatic
    // before.
    Presentation presentation() const { return presentation_; }
    // Takes effect at the next frame, which then calls initialize again.
    void setSampleCount(int samples);
    int sampleCount() const { return sampleCount_; }
    // The sample count on a CPU rasteriser, where every sample costs its share of the frame's
    // depth, blending and resolve work; 0 (the default) keeps setSampleCount's there too.
    void setSoftwareSampleCount(int samples);
    // The sample count of the render target: softwareSampleCount's on a CPU rasteriser once the
    // QRhi is made, else sampleCount.
    int drawnSampleCount() const;

    // Null until the widget is first shown or grabbed.
    QRhi* rhi() const { return rhi_.get(); }
    // The name of the device that draws (on OpenGL the vendor, GL_RENDERER and the driver's
    // version), read once the QRhi is made; empty before.
    const QString& rendererName() const { return rendererName_; }
    // The device is a CPU rasteriser (by its type or its name), once the QRhi is made.
    bool softwareRasteriser() const { return softwareRasteriser_; }
    // Milliseconds the last finished frame took from its start to its end on the CPU, the back
    // end's submission of the recorded commands included (OpenGL runs them only then).
    double drawMs() const { return drawMs_; }
    QRhiRenderTarget* renderTarget() const;
    // The render target again, keeping what it holds, for the later steps of a frame drawn over
    // several (one sample on OpenGL); null elsewhere.
    QRhiRenderTarget* keepTarget() const;
    // The single-sample texture the frame ends in, of the widget's size x device pixel ratio.
    QRhiTexture* colorTexture() const;
    // The OpenGL context the QRhi draws with; null before it is made and on the Null back end.
    QOpenGLContext* context() const;
    // Makes that context current on this thread, for work outside a frame; doneCurrent after.
    void makeCurrent();
    void doneCurrent();

    // The frame on show, as the window shows it, row 0 at the top, RGBA8888 (painted: opaque);
    // null before the first.
    QImage shownFrame();
    // Draws a new frame and returns it read back, row 0 at the top; null on the Null back end
    // or when no frame can be drawn.
    QImage grabFramebuffer();
    // The frame last drawn, read back without drawing another (a look-dev frame can take
    // seconds on a CPU rasteriser); grabFramebuffer's frame when none was drawn at the widget's
    // current size.
    QImage grabLastFrame();
    // A frame drawn anew: asked for before the paint that would show the offscreen steps' frame
    // (new content came meanwhile), the paint draws it instead. Qt's own repaints still show it,
    // and when painted, they show the last frame without drawing one.
    void update();
    // A paint was asked for (update, showDrawnFrame) that has not run yet: an offscreen step may
    // wait for it, as it begins or shows a frame.
    bool paintDue() const { return frameAsked_; }
    // An offscreen step was recorded whose drawing has not been seen to end; seen at the loop's
    // next turn, then every millisecond, then offscreenStepDone is called.
    bool offscreenStepRunning() const { return stepRunning_; }
    // Milliseconds from the start of the last ended step (of the first of steps recorded back to
    // back) to its end being seen.
    double offscreenStepMs() const { return stepMs_; }

protected:
    // Called in the frame after the render target was made or remade (first frame, resize,
    // sample count), before render.
    virtual void initialize(QRhiCommandBuffer* commands);
    // Records the frame into renderTarget().
    virtual void render(QRhiCommandBuffer* commands) = 0;
    // False after a render that left the rest of its frame to later offscreen steps into
    // keepTarget(): the widget goes on showing its last frame, and showDrawnFrame shows the
    // whole one.
    virtual bool frameWhole() const { return true; }
    // The frame being rendered may leave its rest to later steps: a paint into the kept target,
    // not a read-back.
    bool frameMaySlice() const { return frameMaySlice_; }
    // The offscreen steps made the target a whole frame: the next paint shows it without
    // drawing, then calls frameShown.
    void showDrawnFrame();
    virtual void frameShown() {}
    // One offscreen frame of the widget's QRhi that records `record`, outside a paint and without
    // drawing into the widget; false (nothing recorded) before the QRhi is made or when the frame
    // cannot begin. It returns once the commands are handed to the device, which draws them
    // while the event loop runs: a painted frame asked for meanwhile waits for the step's end.
    bool drawOffscreen(const std::function<void(QRhiCommandBuffer*)>& record);
    // The last offscreen step was seen to end (offscreenStepMs); in a turn of its own, after at
    // least the one the step ran in.
    virtual void offscreenStepDone() {}
    // Composed only: called once when the QRhi is about to go with the widget's context (the
    // widget moved to another window); the next show makes a new QRhi and calls initialize
    // again. Not called by the destructor: subclasses release their own resources there.
    virtual void releaseResources();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class TargetState { Failed, Kept, Made };

    // Decides the presentation and makes the QRhi for it, or the surface that makes it.
    void ensureRhi();
    bool createOwnRhi();
    void surfaceInitialized();
    void rhiMade();
    // A paint: shows the steps' frame, or draws one and shows it when whole.
    void paintFrame();
    // Asks for a paint of whichever widget shows the frames.
    void requestPaint();
    TargetState ensureTarget();
    bool drawFrame(QRhiReadbackResult* readback);
    bool readColorTexture(QRhiReadbackResult& readback);
    QImage readBack(bool drawFirst);
    void showColorTexture();
    void releaseTarget();
    void pollOffscreenStep();
    void stopOffscreenStep();
    void releaseRhi();
    void contextGoing();

    Api api_ = Api::OpenGL;
    Presentation wantedPresentation_ = Presentation::Automatic;
    Presentation presentation_ = Presentation::Automatic;
    int sampleCount_ = 1;
    int softwareSampleCount_ = 0;
    QString rendererName_;
    bool softwareRasteriser_ = false;
    int targetSamples_ = 0;
    bool targetDrawn_ = false; // the colour texture holds a frame drawn at its size
    bool showPending_ = false; // it holds one the widget has not shown yet
    bool frameMaySlice_ = false;
    bool frameAsked_ = true;     // a paint was asked for that has not run (painted: the next draws)
    bool frameDeferred_ = false; // painted: that paint waits for the running step's end
    bool stepRunning_ = false;
    QElapsedTimer stepClock_;
    double stepMs_ = 0.0;
    GlFence stepFence_;
    double drawMs_ = 0.0;
    unsigned int readFramebuffer_ = 0;    // composed: reads the colour texture for the copy
    RhiWidgetSurface* surface_ = nullptr; // composed: the child that shows the frames
    QTimer* stepPoll_ = nullptr;          // asks whether the running step has ended
    QImage shown_;                        // painted: the frame on show
    // Destroyed in reverse: the target before the QRhi, the QRhi before its surface.
    std::unique_ptr<QOffscreenSurface> fallbackSurface_;
    std::unique_ptr<QRhi> rhi_;
    std::unique_ptr<ColorTarget> target_;
};

} // namespace velloran::app
