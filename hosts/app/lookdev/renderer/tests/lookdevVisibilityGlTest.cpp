/*
 * Checks when the compute visibility path opens and how its objects live. A device passes only if
 * a probe finds that stores reach every slice of a volume; otherwise, or when the pixel buffer
 * exceeds the storage limit, visibilityReady stays false and no message is logged. The remaining
 * tests cover the voxel grid computed from the hair bounds and which objects a resize, a new scene
 * colour or a larger strand count remakes.
 */
#include "app/lookdev/renderer/lookdevVisibility.h"

#include "app/render/storageBufferLimit.h"
#include "visibilityFixtures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace velloran::app {
namespace {

TEST(VisibilityPathGl, TheDeviceMustStoreIntoEverySliceOfAVolume) {
    EXPECT_FALSE(visibilitySupported(nullptr));
    CapturedMessages messages;
    // Both devices are made in one test, not through a back end parameter, because the two must
    // give opposite answers.
    const TestRhi gl = makeTestRhi(QStringLiteral("OpenGL"));
    const TestRhi vulkan = makeValidatedTestRhi("Vulkan");
    ASSERT_TRUE(gl.rhi && vulkan.rhi);
    const bool onGl = volumeStoresReachEverySlice(gl.rhi.get());
    const bool onVulkan = volumeStoresReachEverySlice(vulkan.rhi.get());
    // The day Qt's OpenGL back end stores 3D images whole, the path opens there by itself.
    std::cout << "3D image store probe: OpenGL " << (onGl ? "passes" : "fails") << ", Vulkan "
              << (onVulkan ? "passes" : "fails") << std::endl;
    EXPECT_TRUE(onVulkan);
    EXPECT_TRUE(visibilitySupported(vulkan.rhi.get()));
    EXPECT_FALSE(visibilitySupported(gl.rhi.get()));
    // Ties the answer to the probe itself, so support on OpenGL cannot be refused for some other
    // reason while the probe passes.
    EXPECT_EQ(visibilitySupported(gl.rhi.get()), onGl);
    // Qt 6.4's OpenGL back end writes slice 0 only.
    EXPECT_FALSE(onGl);
    // Refusing the path is no error: the raster path draws.
    EXPECT_EQ(messages.ours(), QStringList());
}

TEST(VisibilityPathGl, OnOpenGlTheRasterPathStays) {
    const TestRhi gl = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(gl.rhi, nullptr);
    LookdevRenderer renderer;
    // One strand of two points, so the missing pixel buffer below cannot be put down to a scene
    // without hair.
    renderer.setHair(visibilityHair({{{{0, 0, 0}, {1, 0, 0}}}}), nullptr, 1, {});
    prepareWindow(renderer, gl.rhi.get(), QSize(32, 32), true);
    const LookdevResources& set = LookdevRendererTestAccess(renderer).resources();
    EXPECT_FALSE(set.visibilityReady);
    EXPECT_EQ(set.pixelBuffer, nullptr);
    renderer.releaseResources();
}

// The longest side is cut into 124 cells, and two more on each end make 128. Bounds of 2 x 1 x 0
// give a cell of 2/124, so y takes 62 + 4 = 66 cells and z only the margin of 4. Part cells round
// up: 0.5 at 3/124 is 20.7, so 21 + 4 = 25. A single point uses a side of 0.0001 to keep the cell
// above zero, and invalid bounds give no cells.
TEST(LookdevVoxelGrid, TheGridCoversTheHairBoundsWithAMargin) {
    const struct {
        SceneBounds bounds;
        std::array<int32_t, 3> dims;
        float cell;
    } cases[] = {
        {{{1, 2, 3}, {1, 2, 3}, true}, {4, 4, 4}, 0.0001f / 124.0f},
        {{{0, 0, 0}, {2, 1, 0}, true}, {128, 66, 4}, 2.0f / 124.0f},
        {{{0, -1, 0}, {0.5f, 1, 3}, true}, {25, 87, 128}, 3.0f / 124.0f},
        {{{0, 0, 0}, {1, 1, 1}, false}, {0, 0, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims[0] << " x " << c.dims[1] << " x " << c.dims[2]);
        LookdevRenderer renderer;
        LookdevRendererTestAccess state(renderer);
        // Writing the bounds directly lets the grid be computed without hair or a device.
        state.hairBounds() = c.bounds;
        renderer.updateVoxelGrid();
        EXPECT_EQ(state.voxelDims(), c.dims);
        if (!c.bounds.valid)
            continue;
        EXPECT_FLOAT_EQ(state.voxelSize(), c.cell);
        // The origin lies two cells below the lowest corner; in the second case that is 0 - 2 *
        // 2/124, about -0.032.
        EXPECT_FLOAT_EQ(state.voxelOrigin()[0], c.bounds.min.x - 2.0f * c.cell);
        EXPECT_FLOAT_EQ(state.voxelOrigin()[2], c.bounds.min.z - 2.0f * c.cell);
    }
}

class VisibilityObjectsGl : public VisibilityKernels {
protected:
    // Strand i stands at x = i and runs from y = 0 to 1, so hair(3) has strands at 0, 1 and 2.
    std::shared_ptr<const StrandSet> hair(size_t strands) {
        std::vector<TestStrand> list;
        for (size_t i = 0; i < strands; ++i)
            list.push_back({{{float(i), 0, 0}, {float(i), 1, 0}}});
        return visibilityHair(list);
    }
};

TEST_F(VisibilityObjectsGl, AResizeRemakesTheScreenObjectsAndBindingsNotTheVolumes) {
    prepare(hair(3), QSize(32, 32));
    const auto ids = [&] {
        const LookdevResources& s = set();
        // The order matters: the first five must change with the window and the last three must
        // not, and the loops below split at index 5.
        return std::array<uint64_t, 8>{
            s.pixelBuffer->globalResourceId(),    s.hairImage->globalResourceId(),
            s.surfaceDepth->globalResourceId(),   s.rasterBindings[0]->globalResourceId(),
            s.shadeBindings->globalResourceId(),  s.densityVolume->globalResourceId(),
            s.hairVolumes[3]->globalResourceId(), s.voxelBuffer->globalResourceId()};
    };
    const auto before = ids();
    // 16 bytes for each pixel: 16384 at 32 x 32, and 24576 after the resize to 48 x 32.
    EXPECT_EQ(set().pixelBuffer->size(), 32u * 32u * 16u);
    prepareWindow(renderer(), rhi(), QSize(48, 32), true);
    ASSERT_TRUE(set().visibilityReady);
    const auto after = ids();
    EXPECT_EQ(set().pixelBuffer->size(), 48u * 32u * 16u);
    EXPECT_EQ(set().hairImage->pixelSize(), QSize(48, 32));
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NE(after[k], before[k]) << "screen object or binding set " << k;
    for (size_t k = 5; k < 8; ++k)
        EXPECT_EQ(after[k], before[k]) << "volume object " << k;
}

TEST_F(VisibilityObjectsGl, TheCompositeTargetFollowsTheSceneColorItDrawsInto) {
    prepare(hair(3), QSize(32, 32));
    const uint64_t composite = set().compositeTarget->globalResourceId();
    // The screen targets are made again at the same size.
    set().accumTargets[1].reset();
    // The window is unchanged, so the dropped accumulation target is what makes this call remake
    // the screen set. The composite target must therefore follow the id of the scene colour; a
    // check of the size alone would leave it drawing into the old texture.
    prepareWindow(renderer(), rhi(), QSize(32, 32), true);
    ASSERT_TRUE(set().visibilityReady);
    EXPECT_NE(set().compositeTarget->globalResourceId(), composite);
    EXPECT_EQ(set().sceneColorId, set().sceneColor->globalResourceId());
    EXPECT_EQ(set().compositeTarget->description().colorAttachmentAt(0)->texture(),
              set().sceneColor.get());
}

TEST_F(VisibilityObjectsGl, TheLodBufferGrowsWithTheStrandsAndNeverShrinks) {
    LookdevRendererTestAccess state(renderer());
    prepare(hair(3), QSize(32, 32));
    // Four bytes for each strand: 3 strands take 12 bytes, 10 take 40.
    EXPECT_EQ(set().lodCount, 3u);
    EXPECT_EQ(set().lodBuffer->size(), 12u);
    // 5 and later 7 are marks for a finished upload. Growing must clear the mark, as the new
    // buffer holds none of the old contents; keeping the buffer must leave it.
    state.clumpIdsKey() = 5;
    prepare(hair(10), QSize(32, 32));
    EXPECT_EQ(set().lodCount, 10u);
    EXPECT_EQ(set().lodBuffer->size(), 40u);
    EXPECT_EQ(state.clumpIdsKey(), 0u) << "a new buffer is uploaded again";
    const uint64_t grown = set().lodBuffer->globalResourceId();
    state.clumpIdsKey() = 7;
    prepare(hair(2), QSize(32, 32));
    // lodCount is what the buffer has room for, not the current number of strands: it stays 10
    // with 2 strands set.
    EXPECT_EQ(set().lodCount, 10u);
    EXPECT_EQ(set().lodBuffer->globalResourceId(), grown);
    EXPECT_EQ(state.clumpIdsKey(), 7u);
}

TEST_F(VisibilityObjectsGl, APixelBufferPastTheStorageLimitLeavesThePathOff) {
    const uint64_t pixelBytes = 32 * 32 * 16;
    // The limit is inclusive: 16383 bytes refuse the buffer of 16384 and 16384 accept it. The
    // refusal comes first, so the same renderer also shows that the path can open later.
    for (const auto& [limit, ready] : {std::pair{pixelBytes - 1, false}, {pixelBytes, true}}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        overrideStorageBufferLimit(limit);
        renderer().setHair(hair(2), nullptr, limit, {});
        CapturedMessages messages;
        prepareWindow(renderer(), rhi(), QSize(32, 32), true);
        // 0 lifts the override, here before the checks so that it cannot reach into later tests.
        // The last line of the test then reads the device's own limit.
        overrideStorageBufferLimit(0);
        EXPECT_EQ(set().visibilityReady, ready);
        EXPECT_EQ(messages.ours(), QStringList());
    }
    EXPECT_GT(storageBufferLimit(rhi()), pixelBytes);
}

} // namespace
} // namespace velloran::app
