/*
 * Checks how clump level of detail turns a strand selection into one float per strand, and when
 * the renderer writes those floats to its buffer. The first test feeds a hand-made selection
 * straight to the conversion. The second runs the renderer's update on a Null device with hair
 * that has no clumps, and the third runs it on the fixture's device and reads the buffer back.
 * Both reach renderer state through LookdevRendererTestAccess, where a key decides whether an
 * update uploads.
 */
#include "app/lookdev/renderer/lookdevClumpLod.h"

#include "app/render/OrbitCamera.h"
#include "display/LodSelection.h"
#include "display/StrandLod.h"
#include "display/lodLevels.h"
#include "visibilityFixtures.h"

#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(LookdevClumpLod, EachStrandOfLevelListLGetsTwoToTheLOverFour) {
    LodSelection selection;
    // Strands 0 and 2 at level 0 get 2^(0/4) = 1, strand 1 at level 4 gets 2^(4/4) = 2, and strand
    // 4, which is in no list, gets 0.
    selection.levels[0] = {0, 2};
    selection.levels[4] = {1};
    selection.levels[31] = {3, 9}; // 9 lies past the strands
    const std::vector<float> exponents = clumpLodExponents(selection, 5);
    EXPECT_EQ(exponents, (std::vector<float>{1.0f, 2.0f, 1.0f, lodLevelScale(31), 0.0f}));
}

TEST(LookdevClumpLod, WithoutClumpsTheViewStaysAndSwitchedOffItResets) {
    QRhiNullInitParams params;
    const std::unique_ptr<QRhi> rhi(QRhi::create(QRhi::Null, &params));
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    renderer.setHair(std::make_shared<const StrandSet>(), nullptr, 1, {});
    // Differs from a default LodView, so a view left alone can be told from one that was reset.
    const LodView kept{3, 5, 100.0f, false};
    state.lodState() = kept;
    state.updateClumpLod(*batch, OrbitCamera(), QSize(64, 64));
    EXPECT_EQ(state.lodState(), kept);
    EXPECT_FALSE(state.clumpLodActive());
    renderer.clumpLod = false;
    state.updateClumpLod(*batch, OrbitCamera(), QSize(64, 64));
    EXPECT_EQ(state.lodState(), LodView());
    // The batch is never handed to a frame, so it has to be given back by hand.
    batch->release();
}

class LookdevClumpLodGl : public VisibilityKernels {};

TEST_F(LookdevClumpLodGl, TheExponentsAreUploadedOnlyForANewSelection) {
    // 900 thin strands of one clump, seen from far away: most of them are left out.
    auto hair = std::make_shared<StrandSet>();
    for (int i = 0; i < 900; ++i) {
        // A 30 by 30 grid of roots: strand 31 stands at x = 0.01, z = 0.01.
        const float x = float(i % 30) * 0.01f;
        const float z = float(i / 30) * 0.01f;
        hair->addStrand(uint64_t(i + 1), {{x, 0, z}, {x, 0.5f, z}, {x, 1, z}},
                        {0.002f, 0.002f, 0.002f}, StrandRoot{-1, 0, 0});
    }
    hair->addStrandChannel("clumpId", 0.0f);
    prepare(hair, QSize(64, 64));
    LookdevRendererTestAccess state(renderer());
    OrbitCamera camera;
    camera.distance = 200.0f;
    const auto update = [&] {
        run([&](QRhiCommandBuffer&, QRhiResourceUpdateBatch*& batch) {
            state.updateClumpLod(*batch, camera, QSize(64, 64));
        });
        return readBack<float>(set().lodBuffer.get());
    };
    const std::vector<float> first = update();
    ASSERT_TRUE(state.clumpLodActive());
    const uint64_t key = state.clumpIdsKey();
    EXPECT_NE(key, 0u);
    EXPECT_LT(state.drawnStrands(), 900u);
    const LodSelection& selection = state.strandLod().selection();
    EXPECT_EQ(first, clumpLodExponents(selection, 900));
    // A strand that is left out has the value 0, so the positive values count the drawn ones.
    const auto drawn = std::count_if(first.begin(), first.end(), [](float e) { return e > 0; });
    EXPECT_EQ(uint64_t(drawn), state.drawnStrands());

    // The same selection uploads nothing: what the buffer holds stays.
    const std::vector<float> marks(900, 7.0f);
    run([&](QRhiCommandBuffer&, QRhiResourceUpdateBatch*& batch) {
        batch->uploadStaticBuffer(set().lodBuffer.get(), 0, 900 * 4, marks.data());
    });
    EXPECT_EQ(update(), marks);
    EXPECT_EQ(state.clumpIdsKey(), key);
    // With the key gone, the same selection counts as new and the exponents replace the marks.
    state.clumpIdsKey() = 0;
    EXPECT_EQ(update(), first);
}

} // namespace
} // namespace velloran::app
