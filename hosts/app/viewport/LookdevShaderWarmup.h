#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SurfaceMaterial.h"

#include <QSize>

#include <atomic>
#include <functional>
#include <thread>

namespace velloran::app {

class GroomRenderer;

// Draws the lines and then look-dev's frames of a small groom once, on a thread and an offscreen
// QRhi of its own, so that a CPU rasteriser's disk cache holds their shader variants before the
// window first draws them. llvmpipe compiles a variant at its first draw, on the drawing thread,
// and shares nothing between contexts: on the window's thread the first start's refine draws held
// it 600-680 ms. Made on the application's thread, which it needs for the offscreen surface.
class LookdevShaderWarmup {
public:
    // What of the window's renderer its frames are drawn with: a variant differs by the
    // passes' and pipelines' state, which these settings choose.
    struct Look {
        LightingSetup lighting;
        HairMaterial hair;
        SurfaceMaterial scalp;
        bool reducedFirstFrame = false;
        int sceneSampleCount = 1;
        bool linesWhileMoving = false;
        double refineSliceMs = 0.0;
        QSize targetSize; // the window's, in pixels
    };
    // As the renderer's look-dev draws for a target of that size in pixels.
    static Look lookOf(const GroomRenderer& renderer, QSize targetSize);

    // Starts at once; `finished` is called once on the warm-up's thread when it is done, also
    // when it could not draw (no OpenGL, a frame that failed), and not after stop.
    LookdevShaderWarmup(Look look, std::function<void()> finished);
    // Stops after the frame being drawn and waits for the thread.
    ~LookdevShaderWarmup();
    LookdevShaderWarmup(const LookdevShaderWarmup&) = delete;
    LookdevShaderWarmup& operator=(const LookdevShaderWarmup&) = delete;

    // Look-dev's samples drawn whole so far: the first, then refine samples.
    int samples() const { return samples_.load(); }

private:
    void run(const Look& look, const std::function<void()>& finished);

    std::atomic<bool> stop_{false};
    std::atomic<int> samples_{0};
    std::thread thread_;
};

} // namespace velloran::app
