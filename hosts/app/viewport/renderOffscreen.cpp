#include "app/viewport/renderOffscreen.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/viewport/GroomRenderer.h"

#include <algorithm>

namespace velloran::app {

OffscreenResult OffscreenTarget::render(GroomRenderer& renderer, const OrbitCamera& camera,
                                        bool readBack) {
    // An offscreen frame is drawn whole at once: it does not go without a prop.
    renderer.waitForPropColors();
    return render([&](QRhi* rhi, QRhiCommandBuffer* commands,
                      QRhiRenderTarget* target) { renderer.render(rhi, commands, target, camera); },
                  readBack);
}

OffscreenResult renderOffscreen(GroomRenderer& renderer, const OrbitCamera& camera, QSize size,
                                int frames, QRhi* rhi, int sampleCount) {
    OffscreenResult result;
    OffscreenTarget target(size, rhi, sampleCount);
    if (!target.rhi())
        return result;
    result.backend = QString::fromLatin1(target.rhi()->backendName());
    // As in the window: on a CPU rasteriser one sample per look-dev pass, since the accumulated
    // jittered passes smooth the edges at a quarter of the fill.
    if (isSoftwareRasteriser(*target.rhi()))
        renderer.lookdev().sceneSampleCount = 1;
    if (target.renderTarget()) {
        const int count = std::max(frames, 1);
        double msSum = 0.0;
        double gpuSum = 0.0;
        int gpuFrames = 0;
        for (int i = 1; i <= count; ++i) {
            OffscreenResult frame = target.render(renderer, camera, i == count);
            if (frame.frames == 0)
                break;
            if (i == 1)
                result.firstFrameMs = frame.msPerFrame;
            else
                msSum += frame.msPerFrame;
            if (i >= 3 && frame.gpuMsPerFrame > 0.0) {
                gpuSum += frame.gpuMsPerFrame;
                ++gpuFrames;
            }
            ++result.frames;
            if (i == count)
                result.image = std::move(frame.image);
        }
        result.msPerFrame = result.frames >= 2 ? msSum / (result.frames - 1) : result.firstFrameMs;
        result.gpuMsPerFrame = gpuFrames > 0 ? gpuSum / gpuFrames : 0.0;
    }
    // Everything the renderer made belongs to the target's own QRhi, which goes with it.
    if (!rhi)
        renderer.releaseResources();
    return result;
}

} // namespace velloran::app
