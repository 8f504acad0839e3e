/*
 * Compares the bytes StrandLines writes into its vertex and index streams with those of a simple
 * loop. cases() builds strand sets of ordinary and awkward shapes, serialStreams computes the
 * expected streams, and writtenStreams collects what the writers give. The comparison runs at 1, 2
 * and 8 threads, so neither the split of the work nor a short or degenerate strand may change a
 * bit.
 */
#include "display/StrandLines.h"

#include "display/detail/strandShadingFrame.h"
#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The streams as a plain loop over the points writes them, one point at a time.
struct Streams {
    std::vector<float> positions, normals, tangents, uv2, uv3;
    std::vector<uint32_t> indices;
};

Streams serialStreams(const StrandSet& set, const ScalpMesh* scalp) {
    Streams s;
    const std::vector<uint64_t>& offsets = set.offsets.get();
    const std::vector<Vec3f>& points = set.points.get();
    const bool withWidths = hasStrandWidths(set);
    const detail::RootNormalSource source(set, scalp);
    const auto put = [](std::vector<float>& out, const Vec3f& v) {
        out.insert(out.end(), {v.x, v.y, v.z});
    };
    for (uint64_t i = 0; i < set.strandCount(); ++i) {
        const uint64_t first = offsets[i], n = offsets[i + 1] - offsets[i];
        // An empty strand is not asked for a root normal; the loop below does not run for it, so
        // the zero vector is never used.
        const Vec3f n0 = n != 0 ? source.rootNormal(set, i) : Vec3f{};
        // An even whole number from 0 to 2046, taken from the strand's id. As t lies in 0 to 1,
        // the sum keeps both apart: a lift of 10 puts the strand's points at 10 to 11, below the
        // next possible lift of 12.
        const float lift = static_cast<float>(2 * (hashMix(set.ids.get()[i]) & 1023));
        for (uint64_t j = 0; j < n; ++j) {
            put(s.positions, points[first + j]);
            // A single point has no direction of its own, so it keeps the root normal as its
            // tangent and a vector across it as its normal. Longer strands get both from
            // shadingFrame.
            Vec3f normal = anyPerpendicular(n0), tangent = n0;
            if (n > 1)
                detail::shadingFrame(points.data() + first, n, j, n0, normal, tangent);
            put(s.normals, normal);
            put(s.tangents, tangent);
            const float t = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
            // A width of -1 marks a set without widths.
            const float width = withWidths ? set.widths.get()[first + j] : -1.0f;
            s.uv2.insert(s.uv2.end(), {t + lift, width});
            s.uv3.insert(s.uv3.end(), {t + lift, width, 0.5f});
            // A strand of n points gives n - 1 pairs, so a one-point strand adds none. The indices
            // number the points over the whole set, not within the strand.
            if (j + 1 < n)
                s.indices.insert(s.indices.end(), {static_cast<uint32_t>(first + j),
                                                   static_cast<uint32_t>(first + j + 1)});
        }
    }
    return s;
}

// The writers get bare pointers without a length, so each buffer must have its full size
// beforehand: 2 or 3 floats a point, and indexCount for the pairs.
Streams writtenStreams(const StrandLines& lines) {
    const uint64_t points = lines.strands->pointCount();
    Streams s;
    s.positions.resize(3 * points);
    s.normals.resize(3 * points);
    s.tangents.resize(3 * points);
    s.uv2.resize(2 * points);
    s.uv3.resize(3 * points);
    s.indices.resize(lines.indexCount);
    lines.writePositions(s.positions.data());
    lines.writeFrames(s.normals.data(), s.tangents.data());
    lines.writeUv(s.uv2.data(), 2);
    lines.writeUv(s.uv3.data(), 3);
    lines.writeIndices(s.indices.data());
    return s;
}

// countedStrands with each point from place(strand, point), every third root off the scalp.
std::shared_ptr<StrandSet> strandsOf(const std::vector<uint64_t>& counts,
                                     const std::function<Vec3f(uint64_t, uint64_t)>& place) {
    const std::shared_ptr<StrandSet> set = test::countedStrands(counts);
    std::vector<Vec3f>& points = set->mutablePoints();
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    const std::vector<uint64_t>& offsets = set->offsets.get();
    for (uint64_t i = 0; i < counts.size(); ++i) {
        if (i % 3 == 2)
            roots[i].face = -1;
        for (uint64_t j = 0; j < counts[i]; ++j)
            points[offsets[i] + j] = place(i, j);
    }
    return set;
}

// y grows by 0.05 a point, so neighbouring points coincide only where a case repeats them on
// purpose. The result depends on the arguments alone, which keeps the sets the same in each run.
Vec3f curl(uint64_t strand, uint64_t point) {
    const float s = static_cast<float>(strand % 97) * 0.01f, t = static_cast<float>(point);
    return {s + 0.01f * std::cos(0.7f * t + s), 0.05f * t, 0.3f * s + 0.01f * std::sin(0.9f * t)};
}

struct Case {
    std::string name;
    std::shared_ptr<StrandSet> strands;
};

std::vector<Case> cases() {
    std::vector<uint64_t> mixed, many;
    // Strands 0, 41, 82 and so on have no points, and the strand after each of them has one.
    for (uint64_t i = 0; i < 300; ++i)
        mixed.push_back(i % 41);
    for (uint64_t i = 0; i < 20000; ++i)
        many.push_back(i % 13 == 0 ? 1 : 2 + i % 31);
    std::vector<Case> c{
        {"no strands", strandsOf({}, curl)},
        {"one strand of 2 points", strandsOf({2}, curl)},
        {"mixed lengths of 0 to 40 points", strandsOf(mixed, curl)},
        {"many strands, over the threads", strandsOf(many, curl)},
        // Each point twice: every other segment has no length.
        {"repeated points",
         strandsOf({2, 5, 6, 9, 12, 33}, [](uint64_t i, uint64_t j) { return curl(i, j / 2); })},
        // One point, or two alternating: the neighbours of an inner point coincide.
        {"collapsed and folded strands",
         strandsOf({5, 9, 8, 17},
                   [](uint64_t i, uint64_t j) {
                       return i < 2 ? Vec3f{0.1f, 0.2f, 0.3f} : curl(i, j % 2);
                   })},
    };
    // Vane normals on some strands of each set, the rest from the scalp or the default.
    for (Case& k : c) {
        const uint64_t n = k.strands->strandCount();
        // vx is still written to after two more channels are added, so this relies on
        // addStrandChannel leaving earlier channels where they are.
        std::vector<float>& vx = k.strands->addStrandChannel("vaneNormalX", 0.0f);
        k.strands->addStrandChannel("vaneNormalY", 0.0f);
        std::vector<float>& vz = k.strands->addStrandChannel("vaneNormalZ", 0.0f);
        // The normal (0.6, 0, 0.8) has length 1. Every fourth strand has one and every third root
        // is off the scalp, so larger sets hold both together (strand 8), either alone (0 and 2)
        // and neither (1).
        for (uint64_t i = 0; i < n; i += 4) {
            vx[i] = 0.6f;
            vz[i] = 0.8f;
        }
    }
    return c;
}

TEST(StrandLinesSerialWriters, EveryStreamHasTheBytesOfThePointByPointLoop) {
    const std::shared_ptr<const ScalpMesh> scalp = test::squareScalp();
    for (const Case& c : cases()) {
        const StrandLines lines(c.strands, scalp, true, nullptr);
        const Streams want = serialStreams(*c.strands, scalp.get());
        for (const std::size_t threads : {1, 2, 8}) {
            setThreadCount(threads);
            const Streams got = writtenStreams(lines);
            const std::string where = c.name + " at " + std::to_string(threads) + " threads";
            EXPECT_TRUE(test::sameBytes(got.positions, want.positions)) << where;
            EXPECT_TRUE(test::sameBytes(got.normals, want.normals)) << where;
            EXPECT_TRUE(test::sameBytes(got.tangents, want.tangents)) << where;
            EXPECT_TRUE(test::sameBytes(got.uv2, want.uv2)) << where;
            EXPECT_TRUE(test::sameBytes(got.uv3, want.uv3)) << where;
            EXPECT_TRUE(test::sameBytes(got.indices, want.indices)) << where;
            // Either frame stream alone.
            std::vector<float> alone(got.normals.size());
            lines.writeFrames(alone.data(), nullptr);
            EXPECT_TRUE(test::sameBytes(alone, want.normals)) << where;
            lines.writeFrames(nullptr, alone.data());
            EXPECT_TRUE(test::sameBytes(alone, want.tangents)) << where;
        }
    }
    // The thread count set above would outlast this test, so it is put back for the tests that
    // follow. The checks in the loop are EXPECT, not ASSERT, so a mismatch does not skip this
    // line.
    setThreadCount(threadCountFromEnvironment());
}

} // namespace
} // namespace velloran
