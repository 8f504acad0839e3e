/*
 * Checks the keys, counts and streams StrandLines derives from a strand set. The keys and
 * indexCount are there once it is constructed; the write methods then fill buffers the caller has
 * sized. Small sets are compared with numbers and formulas written out here, larger ones with the
 * same formulas redone serially. The last test takes the full writers as given and asks that
 * writing a range of strands yields the matching slice of their output.
 */
#include "display/StrandLines.h"

#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velloran {
namespace {

// The key formula done serially: hashBytes of per-65536-element block hashes.
template <class T>
uint64_t serialBlockKey(const std::vector<T>& values) {
    // The last block may be shorter: 70000 elements make blocks of 65536 and 4464. The raw bytes
    // are hashed, so T must be a type without padding.
    std::vector<uint64_t> blocks;
    for (std::size_t begin = 0; begin < values.size(); begin += 65536) {
        const std::size_t size = std::min<std::size_t>(65536, values.size() - begin);
        blocks.push_back(hashBytes(values.data() + begin, size * sizeof(T)));
    }
    return hashBytes(blocks.data(), blocks.size() * sizeof(uint64_t));
}

void expectVec(const float* got, const Vec3f& want, const char* what) {
    EXPECT_NEAR(got[0], want.x, 1e-6f) << what;
    EXPECT_NEAR(got[1], want.y, 1e-6f) << what;
    EXPECT_NEAR(got[2], want.z, 1e-6f) << what;
}

TEST(StrandLines, KeysFromBlockHashesOfOffsetsWidthsAndIds) {
    // 70000 strands: two blocks of offsets and ids, four and a part of widths.
    std::vector<uint64_t> counts(70000);
    // Lengths cycle through 1 to 7, which is 28 points for 7 strands: 280000 points and 210000
    // segments in all, hence an indexCount of 420000.
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = 1 + i % 7;
    const std::shared_ptr<StrandSet> set = test::countedStrands(counts);
    const StrandLines lines(set, nullptr, false, nullptr);
    const uint64_t points = set->pointCount();
    EXPECT_EQ(lines.topologyKey, hashCombine(serialBlockKey(set->offsets.get()), points));
    const uint64_t idHash = serialBlockKey(set->ids.get());
    EXPECT_EQ(lines.widthKey,
              hashCombine(hashCombine(serialBlockKey(set->widths.get()), points), idHash) | 1);
    // The lowest bit is forced to 1, so a set with widths can never get the key 0, which stands
    // for no widths.
    EXPECT_EQ(lines.widthKey & 1, 1u);
    uint64_t segments = 0;
    for (const uint64_t n : counts)
        segments += n - 1;
    EXPECT_EQ(lines.indexCount, 2 * segments);

    // A changed id changes only the width key; moved points change neither.
    auto renamed = std::make_shared<StrandSet>(*set);
    // Strand 69999 lies in the second block of ids, so this also shows that the key covers more
    // than the first 65536 elements.
    renamed->ids.mutate(renamed->arrayMutex)[69999] += 1;
    const StrandLines renamedLines(renamed, nullptr, false, nullptr);
    EXPECT_EQ(renamedLines.topologyKey, lines.topologyKey);
    EXPECT_NE(renamedLines.widthKey, lines.widthKey);
    auto moved = std::make_shared<StrandSet>(*set);
    moved->mutablePoints()[5].x += 1.0f;
    const StrandLines movedLines(moved, nullptr, false, nullptr);
    EXPECT_EQ(movedLines.topologyKey, lines.topologyKey);
    EXPECT_EQ(movedLines.widthKey, lines.widthKey);
    // Same point count, other split: a new topology.
    std::vector<uint64_t> swapped = counts;
    // Lengths 1 and 2 become 2 and 1: the offsets 0, 1, 3 turn into 0, 2, 3 while the total stays,
    // so the point count alone could not tell the two sets apart.
    std::swap(swapped[0], swapped[1]);
    const StrandLines swappedLines(test::countedStrands(swapped), nullptr, false, nullptr);
    EXPECT_NE(swappedLines.topologyKey, lines.topologyKey);
}

TEST(StrandLines, WidthKeyZeroWithoutWidthsAndNothingWithoutStrands) {
    const StrandLines bare(test::countedStrands({3, 2}, false), nullptr, false, nullptr);
    EXPECT_EQ(bare.widthKey, 0u);
    EXPECT_NE(bare.topologyKey, 0u);
    const StrandLines none(nullptr, nullptr, true, nullptr);
    EXPECT_EQ(none.indexCount, 0u);
    EXPECT_EQ(none.topologyKey, 0u);
    // With a null strand set the writers must return without touching their destination; the
    // sevens would show a write.
    std::vector<float> untouched(4, 7.0f);
    none.writePositions(untouched.data());
    none.writeUv(untouched.data(), 2);
    none.writeFrames(untouched.data(), untouched.data());
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
}

TEST(StrandLines, StreamsOfThreeOneAndTwoPoints) {
    const std::shared_ptr<StrandSet> set = test::countedStrands({3, 1, 2});
    const StrandLines lines(set, nullptr, true, nullptr);
    ASSERT_EQ(lines.indexCount, 6u);
    std::vector<uint32_t> indices(6);
    lines.writeIndices(indices.data());
    // Point 3 is the one-point strand. It has no segment but still takes up a number, so the last
    // pair is 4, 5.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 1, 2, 4, 5}));

    std::vector<float> positions(18);
    lines.writePositions(positions.data());
    for (std::size_t p = 0; p < 6; ++p)
        expectVec(positions.data() + 3 * p, set->points.get()[p], "position");

    std::vector<float> t(6);
    lines.writeUv(t.data(), 1);
    // With one component a point, the stream is the plain position along the strand, and a lone
    // point gets 0. The three-component stream below adds the lift from the strand's id.
    EXPECT_EQ(t, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f}));
    std::vector<float> uv(18);
    lines.writeUv(uv.data(), 3);
    const std::vector<float> along{0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f};
    const uint64_t strandOf[6] = {0, 0, 0, 1, 2, 2};
    for (std::size_t p = 0; p < 6; ++p) {
        const uint64_t id = set->ids.get()[strandOf[p]];
        EXPECT_FLOAT_EQ(uv[3 * p], along[p] + static_cast<float>(2 * (hashMix(id) & 1023)));
        EXPECT_FLOAT_EQ(uv[3 * p + 1], set->widths.get()[p]);
        EXPECT_FLOAT_EQ(uv[3 * p + 2], 0.5f);
    }
    const StrandLines bare(test::countedStrands({3, 1, 2}, false), nullptr, true, nullptr);
    // Two floats a point now, so just the first 12 of the 18 are rewritten, and each width is the
    // -1 of a set without widths.
    bare.writeUv(uv.data(), 2);
    for (std::size_t p = 0; p < 6; ++p)
        EXPECT_EQ(uv[2 * p + 1], -1.0f);
}

TEST(StrandLines, FramesBendTheRootNormalHalfwayTowardsTheTangent) {
    const std::shared_ptr<StrandSet> set = test::countedStrands({3, 1, 2});
    // Strand 0 carries a vane normal, the others take the scalp's (+y) or the fallback.
    std::vector<float>& vx = set->addStrandChannel("vaneNormalX", 0.0f);
    std::vector<float>& vy = set->addStrandChannel("vaneNormalY", 0.0f);
    set->addStrandChannel("vaneNormalZ", 0.0f);
    vx[0] = 0.6f;
    vy[0] = 0.8f;
    const StrandLines lines(set, test::squareScalp(), true, nullptr);
    std::vector<float> normals(18), tangents(18);
    lines.writeFrames(normals.data(), tangents.data());
    const std::vector<Vec3f>& p = set->points.get();
    const auto expected = [&](uint64_t first, uint64_t n, uint64_t j, Vec3f n0, Vec3f& normal,
                              Vec3f& tangent) {
        // The tangent runs from the previous point to the next, and at the ends along the one
        // segment there: p[1] - p[0] for j = 0. It needs n of at least 2, as a single point would
        // give a zero difference.
        tangent = normalized(p[first + std::min(j + 1, n - 1)] - p[first + (j == 0 ? 0 : j - 1)]);
        // Takes away half of n0's part along the tangent: n0 = (0.6, 0.8, 0) with the tangent (0,
        // 1, 0) gives (0.6, 0.4, 0), about (0.83, 0.55, 0) once normalized.
        normal = normalized(n0 - 0.5f * dot(n0, tangent) * tangent);
    };
    const Vec3f vane{0.6f, 0.8f, 0.0f};
    for (uint64_t j = 0; j < 3; ++j) {
        Vec3f n, t;
        expected(0, 3, j, vane, n, t);
        expectVec(normals.data() + 3 * j, n, "vane normal");
        expectVec(tangents.data() + 3 * j, t, "tangent");
    }
    const Vec3f up{0.0f, 1.0f, 0.0f};
    // Offset 9 is point 3, the strand of one point: its tangent is the root normal itself, and its
    // normal lies across that.
    expectVec(tangents.data() + 9, up, "one-point tangent");
    expectVec(normals.data() + 9, anyPerpendicular(up), "one-point normal");
    for (uint64_t j = 0; j < 2; ++j) {
        Vec3f n, t;
        expected(4, 2, j, up, n, t);
        expectVec(normals.data() + 3 * (4 + j), n, "scalp normal");
    }
    // Either destination may be null.
    std::vector<float> onlyTangents(18);
    lines.writeFrames(nullptr, onlyTangents.data());
    EXPECT_EQ(onlyTangents, tangents);
}

TEST(StrandLines, FramesOfLongStrandsHaveTheBitsOfTheFormula) {
    // 2 to 9 points (four at a time and the rest one by one), vane, scalp and default normals.
    const std::shared_ptr<StrandSet> set = test::manyStrands(300);
    const std::shared_ptr<const ScalpMesh> scalp = test::squareScalp();
    const StrandLines lines(set, scalp, true, nullptr);
    const uint64_t points = set->pointCount();
    std::vector<float> normals(3 * points), tangents(3 * points);
    lines.writeFrames(normals.data(), tangents.data());
    const std::vector<uint64_t>& offsets = set->offsets.get();
    const std::vector<Vec3f>& p = set->points.get();
    const std::vector<float>& vx = *set->strandChannel("vaneNormalX");
    const std::vector<float>& vy = *set->strandChannel("vaneNormalY");
    const std::vector<float>& vz = *set->strandChannel("vaneNormalZ");
    for (uint64_t i = 0; i < set->strandCount(); ++i) {
        const uint64_t first = offsets[i];
        const uint64_t n = offsets[i + 1] - first;
        if (n < 2)
            continue;
        const StrandRoot& root = set->roots.get()[i];
        Vec3f n0{0.0f, 1.0f, 0.0f};
        // Strands without a vane normal are told by a vector no longer than 0.5. The order
        // matters: the vane normal wins over the scalp's, and +y is left for roots that are not
        // valid.
        if (length(Vec3f{vx[i], vy[i], vz[i]}) > 0.5f)
            n0 = {vx[i], vy[i], vz[i]};
        else if (scalp->isValidRoot(root))
            n0 = scalp->normalAt(root);
        for (uint64_t j = 0; j < n; ++j) {
            const Vec3f t =
                normalized(p[first + std::min(j + 1, n - 1)] - p[first + (j == 0 ? 0 : j - 1)]);
            const Vec3f bent = n0 - 0.5f * dot(n0, t) * t;
            // With a unit tangent, bent keeps at least half the length of n0, so the fallback
            // matters only for a root normal close to zero. The comparisons below have no
            // tolerance, so the order of operations counts too: multiplying by 1 / length could
            // round differently from this division.
            const Vec3f normal = length(bent) > 1e-4f ? bent / length(bent) : n0;
            const float* gotT = tangents.data() + 3 * (first + j);
            const float* gotN = normals.data() + 3 * (first + j);
            ASSERT_EQ(Vec3f(gotT[0], gotT[1], gotT[2]), t) << "strand " << i << ", point " << j;
            ASSERT_EQ(Vec3f(gotN[0], gotN[1], gotN[2]), normal)
                << "strand " << i << ", point " << j;
        }
    }
}

TEST(StrandLines, RangeWritersEqualSlicesOfTheFullOnes) {
    const std::shared_ptr<StrandSet> set = test::manyStrands(5000);
    const StrandLines lines(set, test::squareScalp(), true, nullptr);
    const std::vector<uint64_t>& offsets = set->offsets.get();
    const uint64_t points = set->pointCount();
    std::vector<float> positions(3 * points), normals(3 * points), tangents(3 * points),
        uv(3 * points);
    std::vector<uint32_t> indices(lines.indexCount);
    lines.writePositions(positions.data());
    lines.writeFrames(normals.data(), tangents.data());
    lines.writeUv(uv.data(), 3);
    lines.writeIndices(indices.data());
    // The last range is empty: n and ni are 0, the buffers hold nothing but their guard element,
    // and the writers must leave it alone.
    const std::pair<uint64_t, uint64_t> ranges[] = {
        {0, 5000}, {0, 1}, {101, 102}, {1023, 1025}, {17, 4999}, {2000, 5000}, {300, 300}};
    for (const auto& [a, b] : ranges) {
        const uint64_t p0 = offsets[a];
        const uint64_t n = offsets[b] - p0;
        // The extra element guards the end. The same buffer serves positions, normals, tangents
        // and uv in turn, so an element one writer leaves out would still hold the value of the
        // writer before it.
        std::vector<float> part(3 * n + 1, -9.0f);
        lines.writePositions(part.data(), a, b);
        EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, positions.begin() + 3 * p0));
        EXPECT_EQ(part.back(), -9.0f) << "wrote past the range";
        lines.writeFrames(part.data(), nullptr, a, b);
        EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, normals.begin() + 3 * p0));
        lines.writeFrames(nullptr, part.data(), a, b);
        EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, tangents.begin() + 3 * p0));
        lines.writeUv(part.data(), 3, a, b);
        EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, uv.begin() + 3 * p0));
        // indexOffset gives the number of indices before a strand. For lengths 3, 1 and 2 that is
        // 0, 4 and 4, with 6 for the end, as the one-point strand adds none.
        const uint64_t i0 = lines.indexOffset(a);
        const uint64_t ni = lines.indexOffset(b) - i0;
        std::vector<uint32_t> indexPart(ni + 1, 77u);
        lines.writeIndices(indexPart.data(), a, b);
        // The indices of a range keep the point numbers of the whole set; they do not start again
        // from 0 at strand a.
        EXPECT_TRUE(std::equal(indexPart.begin(), indexPart.end() - 1, indices.begin() + i0))
            << a << ", " << b;
        EXPECT_EQ(indexPart.back(), 77u);
    }
    EXPECT_EQ(lines.indexOffset(5000), lines.indexCount);
}

} // namespace
} // namespace velloran
