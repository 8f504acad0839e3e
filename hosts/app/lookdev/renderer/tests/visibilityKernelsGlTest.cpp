/*
 * Runs the compute kernels of the hair visibility path one at a time on small hand-made scenes and
 * checks the words they write. The pixel tests upload a strand, clear the pixel buffer, run both
 * raster passes and read back four words a pixel. The voxel tests fill or voxelize a grid, turn
 * the counts into a density volume and march through it, reading volumes back through a small
 * probe shader. Each test must call prepare() first, since the buffers, the screen size and the
 * grid dimensions come from the path made there.
 */
#include "visibilityFixtures.h"

#include <QtCore/qfloat16.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace velloran::app {
namespace {

using Words = std::vector<uint32_t>;

// What the clear writes into the key word of a pixel. It is the largest 32-bit value, above both
// keys the tests expect.
constexpr uint32_t noHair = 0xFFFFFFFFu;
// The bits of 1.0f are 0x3F800000, so this is 0x1FC00000. The shift frees the top bit, which marks
// a fragment that failed its threshold.
const uint32_t depthOneBits = std::bit_cast<uint32_t>(1.0f) >> 1;

// A horizontal strand across pixel columns [x0, x1) at the middle of row y, for an identity
// camera on a screen of `size`.
TestStrand rowStrand(QSize size, float x0, float x1, float y, float width) {
    // On a screen 64 wide, column 10 becomes 10 / 64 * 2 - 1 = -0.6875. Half a row is added to y
    // below, so row 16 of 32 lands on its centre at 0.03125.
    const auto ndcX = [&](float x) { return x / float(size.width()) * 2.0f - 1.0f; };
    const float ndcY = (y + 0.5f) / float(size.height()) * 2.0f - 1.0f;
    return {{{ndcX(x0), ndcY, 0.5f}, {ndcX(x1), ndcY, 0.5f}}, width};
}

class HairKernelsGl : public VisibilityKernels {
protected:
    QSize screen() { return set().size; }

    // The raster kernel's block for pass p: an identity camera (clip = world, w = 1) on the
    // whole screen, widths in pixels.
    lookdev::Vis visBlock(int pass) {
        // The tests change single entries of this block through the tweak of rasterize. The third
        // entry of params is the opacity, and the first two of params2 switch on the strand LOD
        // and the test against the surface depth, both off here.
        LookdevRendererTestAccess state(renderer());
        lookdev::Vis vis;
        vis.viewProj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vis.eyeFrame = {0, 0, -5, 0};
        const QSize s = screen();
        vis.target = {float(s.width()), float(s.height()), float(s.width()), float(s.height())};
        // The two flags take the y direction from the device, so that row y of the pixel buffer is
        // the row rowStrand aimed at.
        vis.params = {1, 1, 1, rhi()->isYUpInFramebuffer() ? 0.0f : 1.0f};
        vis.params2 = {0, 0, rhi()->isYUpInNDC() ? 1.0f : 0.0f, float(pass)};
        // The second count is the number of invocations in one row of groups, at 256 a group, with
        // which a two-dimensional dispatch can be numbered as one run of points.
        vis.counts = {uint32_t(state.pointCount()), 256 * dispatchGrid(state.pointCount(), 256).x,
                      uint32_t(state.strandCount()), 0};
        return vis;
    }

    // The pixel records after the clear and both raster passes, the blocks changed by tweak.
    Words rasterize(
        const std::function<void(lookdev::Vis&)>& tweak = {},
        const std::function<void(QRhiCommandBuffer&, QRhiResourceUpdateBatch*&)>& before = {}) {
        LookdevRendererTestAccess state(renderer());
        run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
            LookdevResources& s = set();
            // Each pass has a uniform buffer of its own, so both blocks can be filled before the
            // first dispatch is recorded.
            for (int pass = 0; pass < 2; ++pass) {
                lookdev::Vis vis = visBlock(pass);
                if (tweak)
                    tweak(vis);
                batch->updateDynamicBuffer(s.visBuffers[size_t(pass)].get(), 0, sizeof(vis), &vis);
            }
            const uint64_t pixels = uint64_t(screen().width()) * uint64_t(screen().height());
            const DispatchGroups clearGroups = dispatchGrid(pixels, 256);
            // The pattern is one whole pixel record: the key set to noHair and the other three
            // words 0.
            const lookdev::Fill fill{{uint32_t(pixels), 256 * clearGroups.x, 0, 0},
                                     {noHair, 0, 0, 0}};
            batch->updateDynamicBuffer(s.fillBuffers[0].get(), 0, sizeof(fill), &fill);
            // Runs ahead of the clear and may use up the batch. If it gives the batch to a pass it
            // must set the pointer to null, because whatever is still set gets submitted later.
            if (before)
                before(commands, batch);
            QRhiShaderResourceBindings* clear = s.clearPixelBindings.get();
            runComputePass(commands, batch, s.clearPipeline.get(), {&clear, 1}, clearGroups.x,
                           clearGroups.y, 1);
            // One invocation for each point, which handles the segment starting there.
            const DispatchGroups points = dispatchGrid(state.pointCount(), 256);
            for (size_t pass = 0; pass < 2; ++pass) {
                QRhiShaderResourceBindings* raster = s.rasterBindings[pass].get();
                runComputePass(commands, batch, s.rasterPipeline.get(), {&raster, 1}, points.x,
                               points.y, 1);
            }
        });
        // run() waits for the device, so both passes have finished before the buffer is read.
        return readBack<uint32_t>(set().pixelBuffer.get());
    }

    uint32_t word(const Words& words, int x, int y, int k) {
        // Records are four words each in row order. The tests read word 0 as the key, 1 as the
        // summed optical depth, 2 as the first point of the nearest segment, and the low 16 bits
        // of 3 as the position along it. On a screen 64 wide, word 1 of pixel (10, 16) is at (16 *
        // 64 + 10) * 4 + 1 = 4137.
        return words[(size_t(y) * size_t(screen().width()) + size_t(x)) * 4 + size_t(k)];
    }

    int pixelsWithHair(const Words& words) {
        int count = 0;
        // A pixel counts when either its key or its optical depth changed, so a kernel that wrote
        // just one of them is noticed too.
        for (size_t i = 0; i < words.size(); i += 4)
            count += words[i] != noHair || words[i + 1] != 0 ? 1 : 0;
        return count;
    }
};

TEST_F(HairKernelsGl, SegmentsBehindTheCameraOrWhollyOffOneSideWriteNothing) {
    const QSize size(64, 32);
    const struct {
        const char* what;
        // The last two strands have both ends past the same side, x at 1.5 and 3 or y at 1.2 and
        // 1.8 against a clip limit of 1, and further out than their width of 2 pixels could reach.
        TestStrand strand;
        float w; // of every clip position
        bool drawn;
    } cases[] = {
        {"on screen", rowStrand(size, 10, 50, 16, 2), 1.0f, true},
        {"behind the camera", rowStrand(size, 10, 50, 16, 2), -1.0f, false},
        {"right of the screen", {{{1.5f, 0, 0.5f}, {3, 0.2f, 0.5f}}, 2}, 1.0f, false},
        {"above the screen", {{{-0.5f, 1.2f, 0.5f}, {0.5f, 1.8f, 0.5f}}, 2}, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(visibilityHair({c.strand}), size);
        // With an identity camera this entry alone sets the clip w, so -1 puts both ends behind
        // the camera.
        const Words words = rasterize([&](lookdev::Vis& vis) { vis.viewProj[15] = c.w; });
        // The strand spans 40 columns and is 2 pixels wide, so more than 40 pixels means more than
        // one row's worth.
        if (c.drawn)
            EXPECT_GT(pixelsWithHair(words), 40);
        else
            EXPECT_EQ(pixelsWithHair(words), 0);
    }
}

TEST_F(HairKernelsGl, LongSegmentsAndWideRibbonsAreCut) {
    // 9000 columns wide, one segment across all of them: 8192 columns are walked.
    prepare(visibilityHair({{{{-1.2f, 0, 0.5f}, {1.2f, 0, 0.5f}}, 1}}), QSize(9000, 2));
    Words words = rasterize();
    int columns = 0;
    // The strand lies at y = 0, on the border of the two rows, so a hit in either row counts for
    // the column.
    for (int x = 0; x < 9000; ++x)
        columns += word(words, x, 0, 1) != 0 || word(words, x, 1, 1) != 0 ? 1 : 0;
    // The segment reaches past both edges of the screen, so without the cut there would be 9000
    // columns; 808 stay empty.
    EXPECT_EQ(columns, 8192);

    // A ribbon 100 pixels wide covers 64 rows of each column.
    const QSize size(32, 128);
    // Centred on row 64 of 128, the 100 rows would fit on the screen, so a count of 64 comes from
    // the cut and not from the screen's edge.
    prepare(visibilityHair({rowStrand(size, 4, 28, 64, 100)}), size);
    words = rasterize();
    int rows = 0;
    for (int y = 0; y < 128; ++y)
        rows += word(words, 16, y, 1) != 0 ? 1 : 0;
    EXPECT_EQ(rows, 64);
}

// At opacity 1 the fragments pass and the key is the depth alone. At 1e-5 they fail and the top
// bit is added: 0x80000000 | 0x1FC00000 = 0x9FC00000. That is larger than the key of a passing
// fragment but still below noHair, so the pixel is known to hold hair.
TEST_F(HairKernelsGl, FragmentsThatFailTheirThresholdStillRecordTheNearestAndTheirDepth) {
    const QSize size(64, 32);
    prepare(visibilityHair({rowStrand(size, 8, 56, 16, 1)}), size);
    const struct {
        float opacity;
        uint32_t key;
    } cases[] = {{1.0f, depthOneBits}, {1e-5f, 0x80000000u | depthOneBits}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity);
        const Words words = rasterize([&](lookdev::Vis& vis) { vis.params[2] = c.opacity; });
        // The strand covers columns 8 to 55; the two end columns are left out.
        for (int x = 9; x < 55; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x);
            EXPECT_EQ(word(words, x, 16, 0), c.key);
            EXPECT_GT(word(words, x, 16, 1), 0u);
            EXPECT_EQ(word(words, x, 16, 2), 0u) << "the segment of point 0";
            const float t = float(word(words, x, 16, 3) & 0xFFFFu) / 65535.0f;
            // In column 32 the position is (32.5 - 8) / 48 = 0.510. The tolerance of 0.002 is
            // about a tenth of a pixel along the 48 columns.
            EXPECT_NEAR(t, (float(x) + 0.5f - 8.0f) / 48.0f, 0.002f);
        }
        EXPECT_EQ(word(words, 4, 16, 0), noHair);
    }
}

// The surface depth is on the same scale as the clip w of the hair: a surface at 0.5 hides hair at
// 1 and leaves hair at 0.4, while a depth of 0 hides nothing.
TEST_F(HairKernelsGl, HairBehindTheSurfacesAddsNothing) {
    const QSize size(64, 32);
    prepare(visibilityHair({rowStrand(size, 8, 56, 16, 2)}), size);
    const struct {
        float surfaceDepth; // cleared into the surface depth target; 0 is no surface
        float w;            // of the hair
        bool drawn;
    } cases[] = {{0.0f, 1.0f, true}, {0.5f, 1.0f, false}, {0.5f, 0.4f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "surface " << c.surfaceDepth << ", hair " << c.w);
        const Words words = rasterize(
            [&](lookdev::Vis& vis) {
                // Switches on the comparison with the surface depth target.
                vis.params2[1] = 1;
                // A smaller w moves the hair nearer and scales it about the centre.
                for (int k = 0; k < 3; ++k)
                    vis.viewProj[size_t(5 * k)] = c.w;
                // With the diagonal scaled by the same factor, x / w comes out as it does for w =
                // 1, so the cases put the strand on the same columns and differ in its depth.
                vis.viewProj[15] = c.w;
            },
            [&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
                // The pass draws nothing; its clear colour writes the depth into the red channel.
                // It must end before the compute passes begin, as passes cannot nest.
                commands.beginPass(set().surfaceDepthTarget.get(),
                                   QColor::fromRgbF(c.surfaceDepth, 0, 0, 0), {1.0f, 0}, batch);
                // beginPass has taken the batch, so it must not be submitted again by the passes
                // that follow.
                batch = nullptr;
                commands.endPass();
            });
        if (c.drawn)
            EXPECT_GT(pixelsWithHair(words), 40);
        else
            EXPECT_EQ(pixelsWithHair(words), 0);
    }
}

// Points 1 and 2 are neighbours in the point buffer but belong to different strands. Were a
// segment started at point 1, it would bridge columns 20 to 44, so the gap between them must hold
// no optical depth.
TEST_F(HairKernelsGl, TheLastPointOfAStrandStartsNoSegment) {
    const QSize size(64, 32);
    prepare(visibilityHair({rowStrand(size, 4, 20, 16, 2), rowStrand(size, 44, 60, 16, 2)}), size);
    const Words words = rasterize();
    EXPECT_NE(word(words, 10, 16, 0), noHair);
    EXPECT_NE(word(words, 50, 16, 0), noHair);
    for (int x = 22; x < 42; ++x)
        EXPECT_EQ(word(words, x, 16, 1), 0u) << "column " << x;
}

// At 0.6 pixels wide the strand covers its pixels only in part, so a change in coverage would
// alter the stored words. Exponent 1 must give the same words as the run with the LOD off, and
// exponent 0 must leave the cleared records.
TEST_F(HairKernelsGl, TheLodExponentHidesAStrandAtZeroAndKeepsItsCoverageAtOne) {
    const QSize size(64, 32);
    prepare(visibilityHair({rowStrand(size, 8, 56, 16, 0.6f)}), size);
    const Words plain = rasterize();
    for (const float exponent : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "exponent " << exponent);
        const Words words =
            rasterize([](lookdev::Vis& vis) { vis.params2[0] = 1; },
                      [&](QRhiCommandBuffer&, QRhiResourceUpdateBatch*& batch) {
                          // The hair is a single strand, so the buffer needs one float.
                          batch->uploadStaticBuffer(set().lodBuffer.get(), 0, 4, &exponent);
                      });
        if (exponent == 0.0f)
            EXPECT_EQ(pixelsWithHair(words), 0);
        else
            EXPECT_EQ(words, plain);
    }
}

TEST_F(HairKernelsGl, TenThousandOpaqueFragmentsInAPixelStayOpaque) {
    const QSize size(64, 32);
    // Identical strands lie on top of each other, so each one adds to the same few pixels.
    const std::vector<TestStrand> strands(10000, rowStrand(size, 31, 33, 16, 3));
    prepare(visibilityHair(strands), size);
    const Words words = rasterize();
    // The optical depth is a 32-bit sum. It has to stay in the upper half of its range, where a
    // sum that wrapped could fall to a small value and make dense hair look thin.
    EXPECT_GE(word(words, 31, 16, 1), 0x80000000u) << "the optical depth wrapped";

    // Shaded: alpha 1 where the hair is, transparent black where no key was recorded.
    run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
        // A zeroed frame block is enough, because the checks look at alpha and at an empty pixel,
        // not at lit colour.
        const lookdev::Frame zeros{};
        batch->updateDynamicBuffer(set().frameBuffer.get(), 0, sizeof(zeros), &zeros);
        QRhiShaderResourceBindings* shade = set().shadeBindings.get();
        // 8 x 4 groups for the 64 x 32 image, which is 8 x 8 pixels a group.
        runComputePass(commands, batch, set().shadePipeline.get(), {&shade, 1}, 8, 4, 1);
    });
    const QByteArray image = readBackTexture(rhi(), set().hairImage.get());
    // Four half floats make 8 bytes a texel, with no padding between rows; the lookup below relies
    // on it.
    ASSERT_EQ(image.size(), 64 * 32 * 8);
    const auto texel = [&](int x, int y) {
        const auto* halves =
            reinterpret_cast<const qfloat16*>(image.constData()) + (y * 64 + x) * 4;
        return std::array<float, 4>{float(halves[0]), float(halves[1]), float(halves[2]),
                                    float(halves[3])};
    };
    EXPECT_EQ(texel(31, 16)[3], 1.0f);
    EXPECT_EQ(texel(3, 3), (std::array<float, 4>{0, 0, 0, 0}));
}

// Voxel kernels on a grid of cells 1 wide from the origin, X x Y x Z as the path made it.
class VoxelKernelsGl : public VisibilityKernels {
protected:
    lookdev::Grid gridBlock(float spread = 1.0f, Vec3f toward = {0, 0, 0}) {
        LookdevRendererTestAccess state(renderer());
        lookdev::Grid grid;
        grid.gridLo = {0, 0, 0, 1};
        // The third value is the fixed-point scale of the voxel counts: 65536 in a voxel stands
        // for a density of 1. The last one scales the sum of the volume march.
        grid.gridParams = {1, 1, 65536, spread};
        const auto& dims = set().gridDims;
        grid.gridDims = {uint32_t(dims[0]), uint32_t(dims[1]), uint32_t(dims[2]), 0};
        grid.gridCounts = {uint32_t(state.pointCount()),
                           256 * dispatchGrid(state.pointCount(), 256).x, 0, 0};
        grid.gridToward = {toward.x, toward.y, toward.z, 0};
        return grid;
    }

    uint64_t voxelCount() {
        const auto& dims = set().gridDims;
        return uint64_t(dims[0]) * uint64_t(dims[1]) * uint64_t(dims[2]);
    }

    size_t voxelIndex(int x, int y, int z) {
        const auto& dims = set().gridDims;
        // The order of the voxel buffer and of fetch(). In a 4 x 4 x 4 grid voxel (1, 1, 1) is at
        // (1 * 4 + 1) * 4 + 1 = 21.
        return (size_t(z) * size_t(dims[1]) + size_t(y)) * size_t(dims[0]) + size_t(x);
    }

    void groups(QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch,
                QRhiComputePipeline* pipeline, QRhiShaderResourceBindings* bindings) {
        const auto& dims = set().gridDims;
        runComputePass(commands, batch, pipeline, {&bindings, 1}, voxelGroups(dims, 0),
                       voxelGroups(dims, 1), voxelGroups(dims, 2));
    }

    // The density volume made from these voxel counts.
    void density(const std::vector<uint32_t>& counts) {
        // Needs one count for each voxel, in voxelIndex order. The counts are uploaded directly,
        // so the density kernel is tested without the voxelize kernel.
        run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
            const lookdev::Grid grid = gridBlock();
            batch->updateDynamicBuffer(set().gridBuffers[0].get(), 0, sizeof(grid), &grid);
            batch->uploadStaticBuffer(set().voxelBuffer.get(), 0,
                                      quint32(counts.size() * sizeof(uint32_t)), counts.data());
            groups(commands, batch, set().densityPipeline.get(), set().densityBindings.get());
        });
    }

    // The voxels of a volume, x fastest.
    std::vector<float> fetch(QRhiTexture* volume) {
        // A probe shader copies the volume into a storage buffer, one float a voxel, which can
        // then be read back like the other buffers.
        std::unique_ptr<QRhiBuffer> values(rhi()->newBuffer(
            QRhiBuffer::Static, QRhiBuffer::StorageBuffer, quint32(voxelCount() * 4)));
        EXPECT_TRUE(values->create());
        std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi()->newShaderResourceBindings());
        using B = QRhiShaderResourceBinding;
        // The binding numbers 6 and 4 have to match the declarations in the probe shader.
        bindings->setBindings({B::sampledTexture(6, B::ComputeStage, volume, set().sNearest.get()),
                               B::bufferLoadStore(4, B::ComputeStage, values.get())});
        bindings->create();
        std::unique_ptr<QRhiComputePipeline> pipeline;
        EXPECT_TRUE(makeComputePipeline(*rhi(), pipeline, QStringLiteral("volume_fetch_probe.comp"),
                                        bindings.get(), QLatin1String(lookdevShaderRoot)));
        const auto& dims = set().gridDims;
        run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
            QRhiShaderResourceBindings* set = bindings.get();
            // Two voxels a group along each axis, rounded up so that an odd side is covered: 4
            // gives 2 groups and 5 gives 3.
            runComputePass(commands, batch, pipeline.get(), {&set, 1}, uint32_t(dims[0] + 1) / 2,
                           uint32_t(dims[1] + 1) / 2, uint32_t(dims[2] + 1) / 2);
        });
        return readBack<float>(values.get());
    }
};

TEST_F(VoxelKernelsGl, MoreFullWidthSamplesThanFitInAWordStayDense) {
    // 70,000 segments half a voxel long and two voxels wide in voxel (1, 1, 1), each adding
    // 65536: past 2^32 in all.
    const std::vector<TestStrand> strands(70000, {{{1.25f, 1.5f, 1.5f}, {1.75f, 1.5f, 1.5f}}, 2});
    prepare(visibilityHair(strands), QSize(16, 16));
    LookdevRendererTestAccess state(renderer());
    run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
        const lookdev::Grid grid = gridBlock();
        batch->updateDynamicBuffer(set().gridBuffers[0].get(), 0, sizeof(grid), &grid);
        // The kernel adds to what the buffer holds, so it has to start from zero.
        const std::vector<uint32_t> zeros(voxelCount(), 0);
        batch->uploadStaticBuffer(set().voxelBuffer.get(), 0, quint32(zeros.size() * 4),
                                  zeros.data());
        const DispatchGroups points = dispatchGrid(state.pointCount(), 256);
        QRhiShaderResourceBindings* voxelize = set().voxelizeBindings.get();
        runComputePass(commands, batch, set().voxelizePipeline.get(), {&voxelize, 1}, points.x,
                       points.y, 1);
    });
    const Words counts = readBack<uint32_t>(set().voxelBuffer.get());
    // A plain sum would be 70,000 * 65536 = 4,587,520,000, which wraps to 292,552,704. That is
    // below the bound of 2^31, so a wrapped count fails here.
    EXPECT_GE(counts[voxelIndex(1, 1, 1)], 0x80000000u) << "the count wrapped";
    // The segments run from x = 1.25 to 1.75 and must not spill into the next voxel.
    EXPECT_EQ(counts[voxelIndex(2, 1, 1)], 0u);
}

TEST_F(VoxelKernelsGl, OneFilledVoxelSpreadsBinomiallyIntoTheDensity) {
    prepare(visibilityHair({{{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}}}), QSize(16, 16));
    // The expected values and the indices below are worked out for this size.
    ASSERT_EQ(set().gridDims, (std::array<int32_t, 3>{4, 4, 4}));
    std::vector<uint32_t> counts(voxelCount(), 0);
    // The weights are 1/4, 1/2, 1/4 along each axis. A filled voxel of 64 thus keeps 64 / 8 = 8,
    // gives 4 to a neighbour across a face, 2 across an edge and 1 across a corner, and nothing to
    // a voxel two steps away.
    counts[voxelIndex(1, 1, 1)] = 64 * 65536;
    density(counts);
    const std::vector<float> d = fetch(set().densityVolume.get());
    EXPECT_FLOAT_EQ(d[voxelIndex(1, 1, 1)], 8.0f);
    EXPECT_FLOAT_EQ(d[voxelIndex(2, 1, 1)], 4.0f);
    EXPECT_FLOAT_EQ(d[voxelIndex(1, 0, 1)], 4.0f);
    EXPECT_FLOAT_EQ(d[voxelIndex(2, 2, 1)], 2.0f);
    EXPECT_FLOAT_EQ(d[voxelIndex(2, 2, 2)], 1.0f);
    EXPECT_FLOAT_EQ(d[voxelIndex(3, 1, 1)], 0.0f);
}

TEST_F(VoxelKernelsGl, TheVolumeMarchStopsOnceItsSumPassesSixtyFour) {
    prepare(visibilityHair({{{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}}}), QSize(16, 16));
    density(std::vector<uint32_t>(voxelCount(), 40 * 65536));
    const std::vector<float> d = fetch(set().densityVolume.get());
    const float densest = *std::max_element(d.begin(), d.end());
    // Where a voxel has neighbours on all sides the weights add up to 1, so an even filling of 40
    // comes through unchanged.
    EXPECT_FLOAT_EQ(densest, 40.0f);
    run([&](QRhiCommandBuffer& commands, QRhiResourceUpdateBatch*& batch) {
        const lookdev::Grid grid = gridBlock(0.5f, {1, 0, 0});
        // The march has a block of its own, with a direction along +x and a spread of 0.5, and
        // leaves the density kernel's block alone.
        batch->updateDynamicBuffer(set().gridBuffers[1].get(), 0, sizeof(grid), &grid);
        groups(commands, batch, set().volumePipeline.get(), set().volumeBindings[0].get());
    });
    const std::vector<float> v = fetch(set().hairVolumes[0].get());
    // From x = 0 four samples lie ahead, about 140 in all; the march stops after the second.
    const float sum = v[voxelIndex(0, 1, 1)] / 0.5f;
    EXPECT_GT(sum, 64.0f);
    // The march ends at the first sample that takes the sum past 64, so it overshoots by one
    // sample at most: 64 + 40 = 104.
    EXPECT_LE(sum, 64.0f + densest);
    // The last voxel sees only the border ahead of it.
    EXPECT_LT(v[voxelIndex(3, 1, 1)], v[voxelIndex(0, 1, 1)]);
}

} // namespace
} // namespace velloran::app
