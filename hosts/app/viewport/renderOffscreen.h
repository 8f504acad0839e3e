#pragma once

#include "app/render/OffscreenResult.h"

#include <QSize>

class QRhi;

namespace velloran::app {

class GroomRenderer;
struct OrbitCamera;

// Draws the renderer's frame `frames` times (at least once) into an offscreen target of that
// size and sample count and reads the last one back. msPerFrame averages the frames after the
// first (the first's own time with a single frame), gpuMsPerFrame the frames from the third on
// that reported a GPU time (0 without). A failed frame ends the run. With a null rhi the target
// makes its own, and the renderer releases what it made on it before it goes. Without any QRhi
// the default result. On a CPU rasteriser the renderer's look-dev passes take one sample each.
OffscreenResult renderOffscreen(GroomRenderer& renderer, const OrbitCamera& camera, QSize size,
                                int frames, QRhi* rhi, int sampleCount);

} // namespace velloran::app
