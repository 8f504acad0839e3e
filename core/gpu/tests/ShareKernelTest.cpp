/*
 * Checks the GPU pass that gives clump centres the shapes of their neighbours, against the CPU's
 * copyNeighbourShapes and against a mean worked out by hand. Six curves are flattened into one
 * buffer, and rows of neighbours found from their first points go into another. share() dispatches
 * the kernel over both and hands back the curves from the start of the centres table, checking on
 * the way that the rest of the table was left alone. The last test runs the Centers pass on that
 * same table, so there the sharing has to come first.
 */
#include "shapingKernelFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "guides/Guide.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "operators/clump/CenterShapes.h"
#include "operators/clump/ClumpCenters.h"
#include "operators/clump/copyNeighbourShapes.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace velloran::gpu {
namespace {

using shapingtest::centresTable;

// One count and up to eight neighbour indices, which limits k to 8.
constexpr std::size_t kRow = 9;

// Six centre curves of their own shapes, rooted apart on a bent line.
std::vector<ClumpAxis> sixAxes() {
    std::vector<ClumpAxis> axes(6);
    for (std::size_t c = 0; c < axes.size(); ++c) {
        const auto fc = static_cast<float>(c);
        for (std::size_t k = 0; k < kAxisPoints; ++k) {
            // t ends at 1 only while kAxisPoints is 32. The literal 32, 96 and 392 further down
            // rest on the same number.
            const float t = static_cast<float>(k) / 31.0f;
            // The factor fc - 2.5 bends curves 0 to 2 one way and 3 to 5 the other, so a shape
            // taken from a neighbour shows clearly. At t = 0 only the offsets of the root remain:
            // centre 1 starts near (0.384, 0.02, 0.05).
            axes[c][k] = Vec3f{0.3f * fc + 0.1f * std::sin(3.0f * t + fc), 0.9f * t + 0.02f * fc,
                               0.05f * fc * fc + 0.2f * t * t * (fc - 2.5f)};
        }
    }
    return axes;
}

std::vector<Vec3f> anchorsOf(const std::vector<ClumpAxis>& axes) {
    std::vector<Vec3f> anchors;
    for (const ClumpAxis& axis : axes)
        anchors.push_back(axis[0]);
    return anchors;
}

// Per centre its count of neighbours, then their indices: the k nearest others by anchor,
// nine words a row.
std::vector<uint32_t> shareRows(const std::vector<Vec3f>& anchors, std::size_t k) {
    const PointIndex index(anchors);
    std::vector<uint32_t> rows(kRow * anchors.size(), 0);
    for (std::size_t c = 0; c < anchors.size(); ++c) {
        std::size_t found[kRow];
        float distances[kRow];
        // Asks for one more than wanted, since the centre finds itself at distance 0 and is
        // dropped below: with k = 3, four are found and three kept. The arrays and the row just
        // hold the case k = 8. Anchors have to be distinct, or a twin could crowd the centre out
        // of its own result and leave k + 1 entries to store.
        const std::size_t n = index.nearest(anchors[c], k + 1, found, distances);
        uint32_t kept = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (found[j] != c)
                rows[kRow * c + 1 + kept++] = static_cast<uint32_t>(found[j]);
        rows[kRow * c] = kept;
    }
    return rows;
}

// Lays the curves end to end, so point i of centre c is at 32 * c + i, the order in which the
// kernel's output is read back.
std::vector<Vec3f> flat(const std::vector<ClumpAxis>& axes) {
    std::vector<Vec3f> points;
    for (const ClumpAxis& axis : axes)
        points.insert(points.end(), axis.begin(), axis.end());
    return points;
}

class ShareKernel : public shapingtest::ShapingKernelTest {
protected:
    // Share from node buffer 5 (the curves) into node buffer 1 (the centres table, `table`
    // before; -7 everywhere when empty), which keeps every word past the curves.
    std::vector<Vec3f> share(const std::vector<ClumpAxis>& axes, const std::vector<uint32_t>& rows,
                             float amount, std::vector<float> table = {}) {
        const auto count = static_cast<uint32_t>(axes.size());
        std::vector<float> curves;
        for (const Vec3f& p : flat(axes))
            curves.insert(curves.end(), {p.x, p.y, p.z});
        uploadFloats(slot::nodeBuffer(0, 5), curves);
        // The table has 392 words a centre, grouped by kind and not by centre: first 96 a centre
        // for the curves, then 288 for the frames, then 8 more. The -7 is a mark that makes a
        // stray write visible.
        if (table.empty())
            table.assign(392 * count, -7.0f);
        uploadFloats(slot::nodeBuffer(0, 1), table, true);
        uploadWords(slot::nodeBuffer(0, 4), rows);
        LookBlock block;
        block.flag[0] = count;
        block.value2[2] = amount;
        LookBindings bindings;
        bindings.in = slot::nodeBuffer(0, 5);
        bindings.out = slot::nodeBuffer(0, 1);
        bindings.aux0 = slot::nodeBuffer(0, 4);
        // Rounds up to whole groups of 64 centres: 6 centres give (6 + 63) / 64 = 1 group, 65
        // would give 2.
        dispatch(kernel::Share, block, bindings, (count + 63) / 64);
        const std::vector<uint32_t> words = readWords(slot::nodeBuffer(0, 1), table.size());
        // For six centres the curves end at word 576. Comparing bits makes even a zero of the
        // other sign count as a change.
        for (std::size_t w = 96 * count; w < words.size(); ++w)
            EXPECT_EQ(words[w], std::bit_cast<uint32_t>(table[w])) << "past the curves: " << w;
        return readPoints(slot::nodeBuffer(0, 1), 32 * count);
    }
};

void expectCurvesNear(const std::vector<Vec3f>& gpu, const std::vector<Vec3f>& cpu,
                      const std::string& what) {
    // The loop indexes both lists by the size of one, so unequal sizes have to stop here. The
    // ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ(gpu.size(), cpu.size());
    for (std::size_t p = 0; p < gpu.size(); ++p) {
        EXPECT_NEAR(gpu[p].x, cpu[p].x, 1e-5f)
            << what << ": centre " << p / 32 << " point " << p % 32;
        EXPECT_NEAR(gpu[p].y, cpu[p].y, 1e-5f)
            << what << ": centre " << p / 32 << " point " << p % 32;
        EXPECT_NEAR(gpu[p].z, cpu[p].z, 1e-5f)
            << what << ": centre " << p / 32 << " point " << p % 32;
    }
}

TEST_F(ShareKernel, SharesLikeTheClumpOperator) {
    const std::vector<ClumpAxis> axes = sixAxes();
    const std::vector<Vec3f> anchors = anchorsOf(axes);
    for (const int neighbours : {1, 3, 8}) {
        for (const float amount : {0.3f, 1.0f, 1.5f}) {
            // The CPU shares in place, so it is given a copy and axes stays the unshared input for
            // the GPU.
            std::vector<ClumpAxis> shared = axes;
            copyNeighbourShapes(shared, anchors, amount, neighbours, nullptr);
            // Six centres have only five others, so 8 neighbours become 5 for the rows, while the
            // CPU function is handed the 8 as it is.
            const std::size_t k = std::min<std::size_t>(axes.size() - 1, neighbours);
            expectCurvesNear(share(axes, shareRows(anchors, k), amount), flat(shared),
                             std::to_string(neighbours) + " neighbours, amount " +
                                 std::to_string(amount));
        }
    }
}

TEST_F(ShareKernel, AmountZeroCopiesAndOneHangsTheNeighboursMeanFromTheFirstPoint) {
    const std::vector<ClumpAxis> axes = sixAxes();
    const std::vector<uint32_t> rows = shareRows(anchorsOf(axes), 3);
    expectCurvesNear(share(axes, rows, 0.0f), flat(axes), "amount 0");

    const std::vector<Vec3f> full = share(axes, rows, 1.0f);
    std::vector<Vec3f> hung;
    for (std::size_t c = 0; c < axes.size(); ++c) {
        const uint32_t k = rows[kRow * c];
        for (std::size_t i = 0; i < kAxisPoints; ++i) {
            Vec3f mean;
            for (uint32_t j = 1; j <= k; ++j) {
                const ClumpAxis& other = axes[rows[kRow * c + j]];
                // Neighbours are averaged as offsets from their own first points, so where they
                // stand does not matter: moving one by (1, 0, 0) changes other[i] and other[0]
                // alike. The division below is sound because each of the six centres has three
                // neighbours.
                mean += other[i] - other[0];
            }
            hung.push_back(axes[c][0] + mean / static_cast<float>(k));
        }
    }
    expectCurvesNear(full, hung, "amount 1");
}

TEST_F(ShareKernel, FirstPointsAndLoneCentresStayBitForBit) {
    const std::vector<ClumpAxis> axes = sixAxes();
    std::vector<uint32_t> rows = shareRows(anchorsOf(axes), 2);
    // Clears words 36 to 44, the whole row of centre 4. With a count of 0 the kernel has to copy
    // that curve and not divide by the count. Other centres may still list centre 4 as a
    // neighbour.
    std::fill(rows.begin() + kRow * 4, rows.begin() + kRow * 5, 0u);
    const std::vector<Vec3f> out = share(axes, rows, 0.7f);
    for (std::size_t c = 0; c < axes.size(); ++c)
        EXPECT_EQ(out[32 * c], axes[c][0]) << "first point of centre " << c;
    for (std::size_t i = 0; i < kAxisPoints; ++i)
        EXPECT_EQ(out[32 * 4 + i], axes[4][i]) << "centre 4 has no neighbours, point " << i;
}

TEST_F(ShareKernel, TheSecondCentersPassFramesTheSharedCurves) {
    const std::vector<ClumpAxis> axes = sixAxes();
    const std::vector<Vec3f> anchors = anchorsOf(axes);
    const auto count = static_cast<uint32_t>(axes.size());
    std::vector<ClumpAxis> shared = axes;
    copyNeighbourShapes(shared, anchors, 0.6f, 2, nullptr);
    // The same centres for the CPU's frames: on the plane but for centre 2 (a zero normal).
    std::vector<Guide> guides(count);
    ClumpCenters centers;
    for (uint32_t c = 0; c < count; ++c) {
        guides[c].id = c + 1;
        guides[c].root = StrandRoot{c == 2 ? -1 : 0, 0.3f, 0.3f};
        centers.guides.push_back(&guides[c]);
    }
    centers.axes = shared;
    const std::shared_ptr<const ScalpMesh> plane = brushtest::flatPlane();
    ShapeRequest request;
    request.scalp = plane.get();
    request.frames = true;
    const CenterShapes shapes = centerShapes(centers, request);

    // The normals have to be in the table before the Centers pass runs, and share() confirms that
    // the sharing does not disturb them.
    share(axes, shareRows(anchors, 2), 0.6f, centresTable({}, shapes.normals, {}));
    LookBlock block;
    block.flag = {count, 1u, 1u, 0u};
    // Word offsets into the table, for six centres 0, 576 and 2328. The frames read back below
    // start at the second.
    block.aux = {0u, 96 * count, 388 * count, 0u};
    LookBindings bindings;
    bindings.out = slot::nodeBuffer(0, 1);
    dispatch(kernel::Centers, block, bindings, 1);
    const std::vector<uint32_t> words = readWords(slot::nodeBuffer(0, 1), 392 * count);
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t k = 0; k < kAxisPoints; ++k) {
            const StrandFrame& frame = shapes.frames[c][k];
            const Vec3f want[3] = {frame.tangent, frame.normal, frame.binormal};
            // A frame is 9 words: tangent, normal, binormal. Frame 2 of centre 1 begins at 576 + 9
            // * (32 + 2) = 882.
            const std::size_t w = 96 * count + 9 * (kAxisPoints * c + k);
            for (std::size_t a = 0; a < 3; ++a) {
                EXPECT_NEAR(std::bit_cast<float>(words[w + 3 * a]), want[a].x, 1e-5f)
                    << "centre " << c << " frame " << k << " vector " << a;
                EXPECT_NEAR(std::bit_cast<float>(words[w + 3 * a + 1]), want[a].y, 1e-5f)
                    << "centre " << c << " frame " << k << " vector " << a;
                EXPECT_NEAR(std::bit_cast<float>(words[w + 3 * a + 2]), want[a].z, 1e-5f)
                    << "centre " << c << " frame " << k << " vector " << a;
            }
        }
    }
}

} // namespace
} // namespace velloran::gpu
