#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "strands/Vec3f.h"

#include <QSize>

#include <array>
#include <vector>

class QRhi;
class QRhiCommandBuffer;
class QRhiResourceUpdateBatch;

namespace velloran::app {

// What one look-dev frame decides at its start and its passes read; nothing of it outlives
// LookdevRenderer::render.
struct LookdevFrame {
    QRhi* rhi = nullptr;
    QRhiCommandBuffer* commands = nullptr;
    // The frame's uploads, handed to the first pass that begins; null once taken.
    QRhiResourceUpdateBatch* pending = nullptr;
    bool refine = false; // refine quality: this frame may accumulate
    int sample = 0;      // the sample being drawn; 0 outside refine quality
    bool stochastic = false;
    QSize frameSize; // drawn at the origin of the screen targets
    std::vector<Light> lights;
    std::array<bool, 3> shadowLights{}; // the slot holds a light that casts shadows
    bool anyCaster = false;             // a surface with indices casts shadows
    Vec3f skyDirection{0, 1, 0};
    bool hairReady = false; // hair data, indices and the hair pipeline
    bool visibility = false;
    bool pointShaded = false;   // the point-shading pass ran
    bool sliced = false;        // the hair is drawn in slices over this and later frames
    bool keepLightMaps = false; // the maps of an earlier hair stay (lightMapsBehind)
    lookdev::Frame block{};
    std::array<lookdev::ViewBlock, 11> views{};
};

// Between straight up and the brightest direction of the environment's irradiance: the view
// of the sky's deep opacity map.
Vec3f skyDirectionOf(const std::array<Vec3f, 9>& environmentSh);

} // namespace velloran::app
