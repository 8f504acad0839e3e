/*
 * Tests how the renderer's state answers its setters, without a graphics device. The usual pattern
 * is to bring the renderer into a settled state through LookdevRendererTestAccess, make one call,
 * and read which dirty flags were raised and whether the sample index fell back to 0. Tables of
 * cases cover the choices that depend on several values, such as when a view still refines and how
 * bounds grow. The last tests cover a null device and the release of resources.
 */
#include "app/lookdev/renderer/LookdevRenderer.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velloran::app {
namespace {

// Makes a new object at each call, so two results hold equal strands at different addresses; the
// "other strands" case below depends on that.
std::shared_ptr<const StrandSet> threeStrands() {
    return std::make_shared<const StrandSet>(testkit::indexedStrands({4, 3, 5}));
}

// A renderer whose accumulation runs: sample 5, nothing changed, nothing dirty.
void settle(LookdevRenderer& renderer) {
    // The settled values differ from those a restart leaves, so a later check sees what the tested
    // call did. surfacesDirty is not cleared here; tests that need it false clear it themselves.
    LookdevRendererTestAccess state(renderer);
    state.sampleIndex() = 5;
    state.changed() = false;
    state.shadowsDirty() = false;
    state.volumeDirty() = false;
    state.environmentDirty() = false;
}

TEST(LookdevRenderer, StartsWithTheGroomMaterialAndTheStudioLighting) {
    LookdevRenderer renderer;
    EXPECT_EQ(renderer.hairMaterial(), hairMaterialPreset("groom"));
    EXPECT_EQ(renderer.lighting(), lightingPreset("studio"));
    EXPECT_EQ(renderer.targetSampleCount(), 1);
    EXPECT_EQ(renderer.targetRenderPass(), nullptr);
    EXPECT_EQ(renderer.resources().size, QSize(-1, -1));
    LookdevRendererTestAccess state(renderer);
    // Here -1 stands for no version uploaded, which keeps 0 free as a real version.
    EXPECT_EQ(state.uploadedVersion(), -1);
    EXPECT_TRUE(state.environmentDirty());
    EXPECT_TRUE(state.shadowsDirty());
    EXPECT_TRUE(state.volumeDirty());
    EXPECT_TRUE(state.surfacesDirty());
    EXPECT_EQ(state.lastFrameNs(), -1);
}

// A repeat is recognised by strands, scalp and version together. The serials in the last argument
// do not make a call count as a change.
TEST(LookdevRenderer, TheSameHairLeavesTheAccumulationAndANewVersionRestartsIt) {
    const auto hair = threeStrands();
    const auto scalp = std::make_shared<const ScalpMesh>();
    LookdevRenderer renderer;
    renderer.setHair(hair, scalp, 3, {11, 10, nullptr});
    LookdevRendererTestAccess state(renderer);
    // Planted by hand, since no build ran: a pointer that is not null shows whether setHair
    // dropped the buffers.
    state.hairBuffers() = std::make_shared<const HairBuffers>();
    settle(renderer);

    renderer.setHair(hair, scalp, 3, {12, 11, nullptr});
    EXPECT_EQ(renderer.sampleIndex(), 5);
    EXPECT_FALSE(renderer.changed());
    EXPECT_NE(state.hairBuffers(), nullptr);
    // The repeated call passed serial 12, yet 11 from the first call stays: the change record is
    // left alone along with the accumulation.
    EXPECT_EQ(renderer.hairChange().hairSerial, 11u);

    const struct {
        const char* what;
        std::shared_ptr<const StrandSet> hair;
        std::shared_ptr<const ScalpMesh> scalp;
        uint64_t version;
    } changes[] = {
        {"a new version", hair, scalp, 4},
        {"other strands", threeStrands(), scalp, 4},
        {"another scalp", nullptr, std::make_shared<const ScalpMesh>(), 4},
    };
    // The rows run in order on one renderer, so each must differ from the row before it. The first
    // goes from version 3 to 4, the second brings new strands at version 4, and the third drops
    // the strands and brings a new scalp, still at version 4.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        state.hairBuffers() = std::make_shared<const HairBuffers>();
        settle(renderer);
        renderer.setHair(c.hair, c.scalp, c.version, {20, 19, nullptr});
        EXPECT_EQ(renderer.hair(), c.hair);
        EXPECT_EQ(renderer.scalp(), c.scalp);
        EXPECT_EQ(renderer.hairVersion(), c.version);
        EXPECT_EQ(renderer.hairChange().hairSerial, 20u);
        EXPECT_EQ(renderer.hairChange().baseSerial, 19u);
        EXPECT_EQ(state.hairBuffers(), nullptr);
        EXPECT_TRUE(state.shadowsDirty());
        EXPECT_TRUE(state.volumeDirty());
        EXPECT_EQ(renderer.sampleIndex(), 0);
        EXPECT_TRUE(renderer.changed());
    }
}

// The kind of the tables made last is what counts, not the step between presets. From studio to
// env with tables of kind 1 nothing is rebuilt, while setting studio again over tables of kind 0
// raises the flag. Shadows, volume and accumulation restart in each row.
TEST(LookdevRenderer, OnlyAnotherEnvironmentKindRebuildsTheEnvironment) {
    const struct {
        const char* from;
        const char* to;
        int32_t tablesKind; // of the environment tables made last
        bool dirty;
    } cases[] = {
        {"studio", "env", 1, false},
        {"studio", "daylight", 1, true},
        {"studio", "studio", 0, true}, // the tables are of another kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        LookdevRenderer renderer;
        renderer.setLighting(lightingPreset(c.from));
        LookdevRendererTestAccess state(renderer);
        settle(renderer);
        // Set after settle and the first setLighting, so that the second setLighting is judged
        // against exactly this kind.
        state.environmentKind() = c.tablesKind;
        LightingSetup next = lightingPreset(c.to);
        // Makes the new setup differ from the old one even in the row that goes from studio to
        // studio.
        next.exposure = 1.5f;
        renderer.setLighting(next);
        EXPECT_EQ(state.environmentDirty(), c.dirty);
        EXPECT_EQ(renderer.lighting(), next);
        EXPECT_TRUE(state.shadowsDirty());
        EXPECT_TRUE(state.volumeDirty());
        EXPECT_EQ(renderer.sampleIndex(), 0);
    }
}

TEST(LookdevRenderer, MaterialAndSurfacesRestartTheAccumulation) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    settle(renderer);
    renderer.setHairMaterial(hairMaterialPreset("red"));
    EXPECT_EQ(renderer.hairMaterial(), hairMaterialPreset("red"));
    EXPECT_EQ(renderer.sampleIndex(), 0);
    EXPECT_TRUE(state.shadowsDirty());

    settle(renderer);
    // settle leaves this flag as it is, so it has to be cleared here for the check after
    // setSurfaces to mean anything.
    state.surfacesDirty() = false;
    const auto surface = std::make_shared<const Surface>();
    renderer.setSurfaces({surface});
    ASSERT_EQ(renderer.surfaces().size(), 1u);
    EXPECT_EQ(renderer.surfaces()[0], surface);
    EXPECT_TRUE(state.surfacesDirty());
    EXPECT_TRUE(state.volumeDirty());
    EXPECT_EQ(renderer.sampleIndex(), 0);
    // Cleared by settle and still false, so setting surfaces does not cause a rebuild of the
    // environment.
    EXPECT_FALSE(state.environmentDirty());
}

TEST(LookdevRenderer, ResetInteractionForgetsTheChangesAndTheScale) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    state.changed() = true;
    state.changedBefore() = true;
    state.adaptiveScale() = 0.5f;
    state.sampleIndex() = 9;
    renderer.resetInteraction();
    EXPECT_FALSE(state.changed());
    EXPECT_FALSE(state.changedBefore());
    EXPECT_EQ(state.adaptiveScale(), 0.0f);
    // The samples gathered so far survive: only the change flags and the scale are forgotten.
    EXPECT_EQ(renderer.sampleIndex(), 9);
}

// The rows show an order of precedence. A pending build refines whatever else holds; after that a
// reduced frame or quality 0 says no; otherwise the sample index is compared with refineSamples
// held between 1 and 256. So 0 asks for one sample, and 1000 stops at 256: index 255 still
// refines, 256 does not.
TEST(LookdevRenderer, RefinesWhileABuildRunsOrSamplesAreMissing) {
    const struct {
        const char* what;
        bool buildPending;
        bool reducedFrame;
        int32_t quality;
        int32_t refineSamples;
        int sampleIndex;
        bool refining;
    } cases[] = {
        {"a pending build at quality 0", true, false, 0, 256, 300, true},
        {"a pending build on a reduced frame", true, true, 1, 256, 0, true},
        {"a reduced frame", false, true, 1, 256, 0, false},
        {"quality 0", false, false, 0, 256, 0, false},
        {"refineSamples 0 at sample 0", false, false, 1, 0, 0, true},
        {"refineSamples 0 at sample 1", false, false, 1, 0, 1, false},
        {"refineSamples 1000 at sample 255", false, false, 1, 1000, 255, true},
        {"refineSamples 1000 at sample 256", false, false, 1, 1000, 256, false},
        {"refineSamples 8 at sample 7", false, false, 1, 8, 7, true},
        {"refineSamples 8 at sample 8", false, false, 1, 8, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookdevRenderer renderer;
        LightingSetup lighting = renderer.lighting();
        lighting.quality = c.quality;
        lighting.refineSamples = c.refineSamples;
        renderer.setLighting(lighting);
        LookdevRendererTestAccess state(renderer);
        // The inner state is set after setLighting, because a lighting change restarts the
        // accumulation and would overwrite the sample index.
        state.buildPending() = c.buildPending;
        state.reducedFrame() = c.reducedFrame;
        state.sampleIndex() = c.sampleIndex;
        EXPECT_EQ(renderer.isRefining(), c.refining);
    }
}

SceneBounds box(Vec3f min, Vec3f max) { return {min, max, true}; }

TEST(LookdevRenderer, WrittenPointsGrowTheHairBounds) {
    const struct {
        const char* what;
        SceneBounds before;
        SceneBounds written;
        SceneBounds after;
    } cases[] = {
        {"no bounds yet", SceneBounds(), box({1, 2, 3}, {4, 5, 6}), box({1, 2, 3}, {4, 5, 6})},
        {"bounds to grow", box({0, 0, 0}, {2, 2, 2}), box({1, -1, 1}, {3, 1, 1}),
         box({0, -1, 0}, {3, 2, 2})},
        {"unknown points", box({0, 0, 0}, {2, 2, 2}), SceneBounds(), box({0, 0, 0}, {2, 2, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookdevRenderer renderer;
        LookdevRendererTestAccess state(renderer);
        state.hairBounds() = c.before;
        // Lies apart from the hair on the x axis, so the scene bounds show whether both boxes were
        // joined.
        state.surfaceBounds() = box({-5, 0, 0}, {-4, 1, 1});
        state.uploadedSerial() = 7;
        settle(renderer);
        renderer.gpuPointsWritten(c.written);
        // Points written on the GPU no longer match the uploaded hair, so its serial 7 is
        // forgotten, even when the bounds of the written points are unknown.
        EXPECT_EQ(state.uploadedSerial(), 0u);
        EXPECT_EQ(renderer.sampleIndex(), 0);
        EXPECT_TRUE(state.shadowsDirty());
        const SceneBounds& hair = state.hairBounds();
        ASSERT_TRUE(hair.valid);
        EXPECT_EQ(hair.min, c.after.min);
        EXPECT_EQ(hair.max, c.after.max);
        if (c.written.valid) {
            ASSERT_TRUE(state.sceneBounds().valid);
            // With the surfaces' box (-5, 0, 0) to (-4, 1, 1).
            const Vec3f min{-5, std::min(c.after.min.y, 0.0f), std::min(c.after.min.z, 0.0f)};
            // In the "bounds to grow" row the hair box becomes (0, -1, 0) to (3, 2, 2), and joined
            // with the surfaces the scene box is (-5, -1, 0) to (3, 2, 2).
            const Vec3f max{std::max(c.after.max.x, -4.0f), std::max(c.after.max.y, 1.0f),
                            std::max(c.after.max.z, 1.0f)};
            EXPECT_EQ(state.sceneBounds().min, min);
            EXPECT_EQ(state.sceneBounds().max, max);
        } else {
            // Unknown points do not lead to new scene bounds, so these keep the invalid state they
            // started with.
            EXPECT_FALSE(state.sceneBounds().valid);
        }
    }
}

TEST(LookdevRenderer, ThePointTargetReportsTheUploadedHair) {
    LookdevRenderer renderer;
    const LookdevRenderer::PointTarget target = renderer.gpuPointTarget();
    EXPECT_EQ(target.texture, nullptr);
    // The width is reported even before a texture exists.
    EXPECT_EQ(target.width, 4096);
    EXPECT_EQ(target.pointCount, 0u);
    EXPECT_FALSE(target.hairUploaded);
}

TEST(LookdevRenderer, ANullDeviceIsNotSupported) {
    EXPECT_FALSE(LookdevRenderer::isSupported(nullptr));
    LookdevRenderer renderer;
    // A refused prepare must leave no device behind in the resources, which the next check
    // confirms.
    EXPECT_FALSE(renderer.prepare(nullptr, nullptr, nullptr));
    EXPECT_EQ(renderer.resources().rhi, nullptr);
}

TEST(LookdevRenderer, ReleasingResetsWhatTheGpuObjectsHeld) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    settle(renderer);
    state.surfacesDirty() = false;
    // This and the values below differ from the reset ones, so each check proves a reset and not a
    // value that was there from the start.
    state.uploadedVersion() = 4;
    state.uploadedSerial() = 9;
    state.clumpIdsKey() = 0x35;
    state.lastFrameNs() = 1000;
    state.reducedFrame() = true;
    renderer.releaseResources();
    EXPECT_EQ(state.uploadedVersion(), -1);
    EXPECT_EQ(state.uploadedSerial(), 0u);
    EXPECT_TRUE(state.environmentDirty());
    EXPECT_TRUE(state.shadowsDirty());
    EXPECT_TRUE(state.surfacesDirty());
    EXPECT_TRUE(state.volumeDirty());
    EXPECT_EQ(state.clumpIdsKey(), 0u);
    EXPECT_EQ(renderer.sampleIndex(), 0);
    EXPECT_EQ(state.lastFrameNs(), -1);
    EXPECT_FALSE(renderer.reducedFrame());
}

} // namespace
} // namespace velloran::app
