#include "app/viewport/LookdevShaderWarmup.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/createOffscreenRhi.h"
#include "app/viewport/GroomRenderer.h"
#include "display/DisplayFrame.h"
#include "display/DisplayGeometry.h"
#include "display/StrandLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

// The first sample, then the first refine one, which jitters the environment's lights.
constexpr int warmedSamples = 2;
// A hair build that has not landed by then leaves the rest to the window.
constexpr int stepLimit = 400;
constexpr int waitMs = 10;

// What the viewport draws next between frames.
enum class Stage { Drawn, Wait, Frame };

// One stage as the viewport's offscreen steps draw it: look-dev's preparation, a refine slice
// or a stage behind the lines; Frame when none is due and a whole frame must follow.
Stage nextStage(GroomRenderer& renderer, QRhi* rhi, QRhiCommandBuffer* commands,
                QRhiRenderTarget* target, const OrbitCamera& camera) {
    if (renderer.lookdevPrepareDue()) {
        renderer.prepareLookdev(rhi, commands, target);
        return Stage::Frame;
    }
    LookdevRenderer& lookdev = renderer.lookdev();
    if (lookdev.continueRefinement(rhi, commands))
        return Stage::Drawn;
    if (!lookdev.linesOnShow() && !lookdev.pictureHeld())
        return Stage::Frame;
    switch (renderer.advanceLookdevBehindLines(rhi, commands, target, camera)) {
    case GroomRenderer::BehindLines::Advanced:
        return Stage::Drawn;
    case GroomRenderer::BehindLines::Waiting:
        return Stage::Wait;
    case GroomRenderer::BehindLines::NeedsFrame:
    case GroomRenderer::BehindLines::ImageReady:
        break;
    }
    return Stage::Frame;
}

// A square of scalp, one unit wide, in the y = 0 plane.
std::shared_ptr<const ScalpMesh> warmupScalp() {
    std::vector<Vec3f> points{
        {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}};
    std::vector<ScalpMesh::Triangle> triangles{{0, 2, 1}, {0, 3, 2}};
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// Strands standing on the square, gently bent, so that every look-dev pass has hair to shade.
std::shared_ptr<const StrandSet> warmupHair() {
    constexpr int side = 8;
    constexpr int pointsPerStrand = 8;
    auto hair = std::make_shared<StrandSet>();
    std::vector<Vec3f> points(pointsPerStrand);
    std::vector<float> widths(pointsPerStrand);
    for (int s = 0; s < side * side; ++s) {
        const float x = (float(s % side) + 0.5f) / float(side) - 0.5f;
        const float z = (float(s / side) + 0.5f) / float(side) - 0.5f;
        for (int j = 0; j < pointsPerStrand; ++j) {
            const float t = float(j) / float(pointsPerStrand - 1);
            points[j] = {x + 0.1f * t * t, 0.5f * t, z};
            widths[j] = 0.01f * (1.0f - 0.8f * t);
        }
        hair->addStrand(uint64_t(s), points, widths, StrandRoot{});
    }
    return hair;
}

// Layers of the display frame, as the display builder numbers them.
constexpr uint32_t strandsLayer = 1;
constexpr uint32_t partLinesLayer = 11;

// Two line segments drawn over everything, coloured or in the layer's colour.
std::shared_ptr<const DisplayGeometry> overlayLines(bool colored) {
    auto geometry = std::make_shared<DisplayGeometry>();
    geometry->positions = {-0.5f, 0.1f, 0.0f, 0.0f, 0.4f, 0.0f, 0.5f, 0.1f, 0.0f};
    geometry->indices = {0, 1, 1, 2};
    if (colored)
        geometry->colors.assign(3 * 4, 0.8f); // RGBA for each of the 3 points
    geometry->overlay = true;
    return geometry;
}

// The hair's lines as the window first shows them, and the guides and parts over them.
DisplayFrame warmupLines(std::shared_ptr<const StrandSet> hair,
                         std::shared_ptr<const ScalpMesh> scalp) {
    auto strands = std::make_shared<DisplayGeometry>();
    strands->lines =
        std::make_shared<const StrandLines>(std::move(hair), std::move(scalp), true, nullptr);
    strands->texCoordSize = 1;
    const std::pair<uint32_t, std::shared_ptr<const DisplayGeometry>> layers[] = {
        {strandsLayer, strands},
        {guideCurvesLayer, overlayLines(true)},
        {partLinesLayer, overlayLines(false)}};
    DisplayFrame frame;
    for (const auto& [id, geometry] : layers) {
        DisplayLayer& layer = frame.layers[id];
        layer.vertexCount = geometry->vertexCount();
        layer.hasContent = !geometry->isEmpty();
        layer.geometry = geometry;
        layer.geometryChanged = true;
        frame.groupRebuilt[displayLayerTable[id].group] = true;
    }
    return frame;
}

// llvmpipe's variants tell apart textures whose sides are powers of two from others: a small
// target whose sides are or are not like the window's.
int warmupSide(int side) { return side > 0 && (side & (side - 1)) == 0 ? 64 : 96; }

QSize warmupTargetSize(QSize window) {
    return QSize(warmupSide(window.width()), warmupSide(window.height()));
}

} // namespace

LookdevShaderWarmup::Look LookdevShaderWarmup::lookOf(const GroomRenderer& renderer,
                                                      QSize targetSize) {
    const LookdevRenderer& lookdev = renderer.lookdev();
    return Look{lookdev.lighting(),
                lookdev.hairMaterial(),
                renderer.scalpSurface()->material,
                lookdev.reducedFirstFrame,
                lookdev.sceneSampleCount,
                lookdev.linesWhileMoving,
                lookdev.refineSliceMs,
                targetSize};
}

LookdevShaderWarmup::LookdevShaderWarmup(Look look, std::function<void()> finished) {
    prepareOffscreenSurface();
    thread_ = std::thread(
        [this, look = std::move(look), finished = std::move(finished)] { run(look, finished); });
}

LookdevShaderWarmup::~LookdevShaderWarmup() {
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

void LookdevShaderWarmup::run(const Look& look, const std::function<void()>& finished) {
    {
        OffscreenTarget target(warmupTargetSize(look.targetSize), nullptr, 1);
        GroomRenderer renderer;
        renderer.setLighting(look.lighting);
        renderer.setHairMaterial(look.hair);
        renderer.setScalpMaterial(look.scalp);
        renderer.setShowScalp(true);
        const std::shared_ptr<const ScalpMesh> scalp = warmupScalp();
        const std::shared_ptr<const StrandSet> hair = warmupHair();
        renderer.setScalp(scalp);
        OrbitCamera camera;
        camera.target = {0.0f, 0.25f, 0.0f};
        camera.distance = 2.0f;
        // As the window once its groom lands: first the lines, whose pipelines its first steps
        // make, then look-dev's frames and the stages the viewport draws between them. The
        // window draws the scene before its groom comes itself, at once.
        renderer.setDisplayFrame(warmupLines(hair, scalp));
        renderer.setLookdev(false);
        bool drawn = target.render(renderer, camera, false).frames > 0;
        renderer.setLookdev(true);
        LookdevRenderer& lookdev = renderer.lookdev();
        lookdev.reducedFirstFrame = look.reducedFirstFrame;
        lookdev.sceneSampleCount = look.sceneSampleCount;
        lookdev.linesWhileMoving = look.linesWhileMoving;
        lookdev.refineSliceMs = look.refineSliceMs;
        renderer.setHair(hair, 1, {});
        drawn = drawn && target.render(renderer, camera, false).frames > 0;
        for (int step = 0; drawn && step < stepLimit && !stop_.load(); ++step) {
            if (lookdev.sampleIndex() >= warmedSamples)
                break;
            Stage stage = Stage::Frame;
            drawn = target
                        .render(
                            [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* into) {
                                stage = nextStage(renderer, rhi, commands, into, camera);
                            },
                            false)
                        .frames > 0;
            if (drawn && stage == Stage::Frame)
                drawn = target.render(renderer, camera, false).frames > 0;
            else if (stage == Stage::Wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            samples_.store(lookdev.sampleIndex());
        }
        // Its GPU objects go while the target's QRhi still exists.
        renderer.releaseResources();
    }
    if (!stop_.load())
        finished();
}

} // namespace velloran::app
