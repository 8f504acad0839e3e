#pragma once

#include "app/render/RhiApi.h"

#include <QOpenGLWidget>
#include <QString>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QRhi;
class QRhiCommandBuffer;
struct QRhiReadbackResult;
class QRhiRenderTarget;
class QRhiTexture;

namespace velloran::app {

struct ColorTarget;

// A widget drawn through QRhi, offering what the viewport uses of Qt 6.7's QRhiWidget: a QRhi,
// a texture render target of the widget's pixel size (multisampled when asked, resolved into
// the colour texture) and one command buffer per frame. It composes as any widget does: it is a
// QOpenGLWidget whose context the QRhi draws with, each frame rendered into the colour texture
// and copied into the widget's framebuffer. Draws with OpenGL, or with the Null back end, which
// draws nothing.
class RhiWidget : public QOpenGLWidget {
    Q_OBJECT

public:
    using Api = RhiApi;

    explicit RhiWidget(QWidget* parent = nullptr);
    ~RhiWidget() override;

    // Takes effect when the QRhi is next made (the first show, or a show after the context was
    // lost). Direct3D, Vulkan and Metal fall back to OpenGL with drawnApi's warning.
    void setApi(Api api);
    Api api() const { return api_; }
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

    // Draws a new frame and returns it read back, row 0 at the top; null on the Null back end
    // or when no frame can be drawn.
    QImage grabFramebuffer();
    // The frame last drawn, read back without drawing another (a look-dev frame can take
    // seconds on a CPU rasteriser); grabFramebuffer's frame when none was drawn at the widget's
    // current size.
    QImage grabLastFrame();
    // A frame drawn anew: asked for before the paint that would show the offscreen steps' frame
    // (new content came meanwhile), the paint draws it instead. Qt's own repaints still show it.
    void update();
    using QOpenGLWidget::update;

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
    // One offscreen frame of the widget's QRhi that records `record` and waits for the device to
    // finish it, outside a paint and without drawing into the widget; false (nothing recorded)
    // before the QRhi is made or when the frame cannot begin.
    bool drawOffscreen(const std::function<void(QRhiCommandBuffer*)>& record);
    // Called once when the QRhi is about to go with the widget's context (the widget moved to
    // another window); the next show makes a new QRhi and calls initialize again. Not called
    // by the destructor: subclasses release their own resources there.
    virtual void releaseResources();

private:
    enum class TargetState { Failed, Kept, Made };

    void initializeGL() final;
    void paintGL() final;
    void createRhi();
    TargetState ensureTarget();
    bool drawFrame(QRhiReadbackResult* readback);
    QImage readBack(bool drawFirst);
    void showColorTexture();
    void releaseTarget();
    void releaseRhi();
    void contextGoing();

    Api api_ = Api::OpenGL;
    int sampleCount_ = 1;
    int softwareSampleCount_ = 0;
    QString rendererName_;
    bool softwareRasteriser_ = false;
    int targetSamples_ = 0;
    bool targetDrawn_ = false; // the colour texture holds a frame drawn at its size
    bool showPending_ = false; // it holds one the widget has not shown yet
    bool frameMaySlice_ = false;
    double drawMs_ = 0.0;
    unsigned int readFramebuffer_ = 0; // reads the colour texture for the copy
    // Destroyed in reverse: the target before the QRhi, the QRhi before its surface.
    std::unique_ptr<QOffscreenSurface> fallbackSurface_;
    std::unique_ptr<QRhi> rhi_;
    std::unique_ptr<ColorTarget> target_;
};

} // namespace velloran::app
