/*
 * Checks how buildBinding turns root and guide positions into weighted guide entries, stored in
 * chunks of 256 roots. The helpers make seeded or gridded inputs, decode the packed entries and
 * compare two bindings field by field. Small hand-computed cases pin down weights, reach, ties and
 * regions, while large random ones compare one thread with the pool, and a rebind from a previous
 * binding with a bind from nothing. A chunk pointer shared by two bindings counts as reused work,
 * which is how the rebind tests measure what was kept. Later cases add surface distances on a
 * folded sheet, regions and part lines, which reach buildBinding through the same inputs.
 */
#include "operators/interpolate/buildBinding.h"

#include "graph/ParamSet.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceFronts.h"
#include "mesh/SurfaceGraph.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/RegionSplit.h"
#include "operators/interpolate/RootPartSide.h"
#include "operators/interpolate/entryValues.h"
#include "operators/interpolate/sameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace velloran {
namespace {

struct Entry {
    uint32_t guide;
    double weight;
};

// Root 300 is slot 44 of chunk 1, and its entries run from offsets[44] up to offsets[45]; equal
// offsets mean no entries. A stored weight w decodes as (w + 1) / 65536, so 65535 gives exactly 1
// and 0 still gives a small positive weight.
std::vector<Entry> entriesOf(const Binding& binding, std::size_t root) {
    const BindingChunk& chunk = *binding.chunks[root / 256];
    const std::size_t s = root % 256;
    std::vector<Entry> entries;
    for (uint32_t e = chunk.offsets[s]; e < chunk.offsets[s + 1]; ++e)
        entries.push_back({chunk.guideAt(e), (chunk.weights[e] + 1.0) / 65536.0});
    return entries;
}

// An empty `states` gives every root state 2. The key is the same for each call, so two inputs
// made here count as the same roots and settings, and a test that wants reuse refused on the key
// has to change it itself.
BindingInputs inputsFor(std::vector<Vec3f> roots, std::vector<Vec3f> guides, long long neighbors,
                        std::vector<uint8_t> states = {}) {
    ParamSet params;
    params.set("neighbors", neighbors);
    BindingInputs inputs;
    // Has to run before `roots` is moved from below, as it reads its size; the settings likewise
    // read guides.size() ahead of the move of `guides`.
    if (states.empty())
        states.assign(roots.size(), 2);
    inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(std::move(roots));
    inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(std::move(states));
    inputs.settings = interpolateBindSettings(params, guides.size(), nullptr, false);
    inputs.guideRoots = std::move(guides);
    inputs.key = 99;
    return inputs;
}

// `count` random points with x and y in [-10, 10] and z in [-2, 2].
std::vector<Vec3f> randomBindingPoints(std::size_t count, uint32_t seed) {
    // A fixed seed repeats the same points on each run, but the distribution's mapping is left to
    // the standard library, so expectations should not rest on particular coordinates.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    std::vector<Vec3f> points(count);
    // A braced list is evaluated left to right, so x, y and z take their draws in a fixed order.
    for (Vec3f& p : points)
        p = {u(random), u(random), 0.2f * u(random)};
    return points;
}

void expectSameChunks(const Binding& a, const Binding& b) {
    // A fatal failure only leaves this helper, before the loop could index past the shorter list;
    // the calling test carries on.
    ASSERT_EQ(a.chunks.size(), b.chunks.size());
    for (std::size_t c = 0; c < a.chunks.size(); ++c) {
        const BindingChunk& x = *a.chunks[c];
        const BindingChunk& y = *b.chunks[c];
        EXPECT_TRUE(sameBytes(x.offsets, y.offsets)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.guides16, y.guides16)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.guides32, y.guides32)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.weights, y.weights)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.nearestDistance2, y.nearestDistance2)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.searchRadius2, y.searchRadius2)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.bound, y.bound)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.exactRadius, y.exactRadius)) << "chunk " << c;
        // These two are plain values and compared as such; the arrays around them go through
        // sameBytes, as nearly equal floats would not do for a bit-identical result.
        EXPECT_EQ(x.maxRadius2, y.maxRadius2) << "chunk " << c;
        EXPECT_EQ(x.allExact, y.allExact) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.twistEntries, y.twistEntries)) << "chunk " << c;
        EXPECT_TRUE(sameBytes(x.twistValues, y.twistValues)) << "chunk " << c;
    }
    EXPECT_TRUE(sameBytes(a.guideReach, b.guideReach));
    EXPECT_TRUE(sameBytes(a.regionReach, b.regionReach));
}

TEST(buildBinding, IsBitIdenticalOnOneThreadAndOnThePool) {
    const BindingInputs inputs =
        inputsFor(randomBindingPoints(20000, 1), randomBindingPoints(300, 2), 3);
    std::shared_ptr<const Binding> alone;
    {
        // The scope object limits the first build only: it is destroyed at the end of the block,
        // before the pooled build starts. `alone` is declared outside so that it outlives the
        // block.
        optest::ThreadCountScope threads(1);
        alone = buildBinding(inputs);
    }
    const auto pooled = buildBinding(inputs);
    expectSameChunks(*alone, *pooled);
    // The step 97 shares no factor with 256, so the samples fall on changing slots of the chunks
    // instead of the same few.
    for (std::size_t r = 0; r < 20000; r += 97) {
        double sum = 0.0;
        for (const Entry& e : entriesOf(*pooled, r))
            sum += e.weight;
        // Exact equality is meant: decoded weights are multiples of 1/65536, which doubles add
        // without rounding. It holds only if the stored values, each plus one, total 65536 for the
        // root.
        EXPECT_EQ(sum, 1.0) << "root " << r;
    }
}

// Three neighbors are asked for and two guides exist, so no guide has a far enough neighbour to
// derive a reach from and both reaches are infinite. Weights then depend on distance alone.
TEST(buildBinding, WithMoreNeighborsThanGuidesWeighsByInverseDistanceWithoutReach) {
    const std::vector<Vec3f> guides = {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    const auto binding =
        buildBinding(inputsFor({{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, guides, 3));
    EXPECT_TRUE(std::isinf(binding->guideReach[0]));
    EXPECT_TRUE(std::isinf(binding->guideReach[1]));
    const std::vector<Entry> near = entriesOf(*binding, 0);
    ASSERT_EQ(near.size(), 2u);
    // Raw weights 1 and 1/2, normalised by the larger and squared: 1 and 1/4.
    EXPECT_EQ(near[0].guide, 0u);
    // 1 / (1 + 1/4) = 0.8 and (1/4) / (1 + 1/4) = 0.2. The tolerance leaves room for the stored
    // step of 1/65536, about 0.000015.
    EXPECT_NEAR(near[0].weight, 0.8, 1e-4);
    EXPECT_NEAR(near[1].weight, 0.2, 1e-4);
    // Root 1 has distance 0 to guide 0, where a plain inverse distance would divide by zero. The
    // guide it sits on has to take practically the whole weight.
    const std::vector<Entry> onGuide = entriesOf(*binding, 1);
    ASSERT_FALSE(onGuide.empty()) << "a root on a guide root stays finite";
    EXPECT_EQ(onGuide[0].guide, 0u);
    EXPECT_GT(onGuide[0].weight, 0.999);
    // Both guides are candidates, so no further guide bounds the search and its radius is
    // infinite. The nearest distance is kept squared; for root 0 it is 1 either way.
    EXPECT_TRUE(std::isinf(binding->chunks[0]->searchRadius2[0]));
    EXPECT_EQ(binding->chunks[0]->nearestDistance2[0], 1.0f);
}

TEST(buildBinding, TiesAtTheSearchEdgeLeaveNoExactRadius) {
    // neighbors 1 with one candidate: two guides at the same distance tie.
    const auto binding =
        buildBinding(inputsFor({{0.0f, 0.0f, 0.0f}}, {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, 1));
    const BindingChunk& chunk = *binding->chunks[0];
    // With both guides exactly 1 away, distance alone does not settle which one is kept. The root
    // therefore gets radius 0, and a single such root is enough to clear allExact for its chunk.
    EXPECT_EQ(chunk.exactRadius[0], 0);
    EXPECT_EQ(chunk.searchRadius2[0], 0.0f);
    EXPECT_FALSE(chunk.allExact);
    // Only the number of entries is checked; which of the two tied guides wins is left open.
    EXPECT_EQ(entriesOf(*binding, 0).size(), 1u);
}

TEST(buildBinding, ANearestGuideAloneExaminesOneCandidateWithoutReach) {
    const auto inputs = inputsFor(randomBindingPoints(3000, 3), randomBindingPoints(50, 4), 1);
    EXPECT_EQ(inputs.settings.candidates, 1u);
    const auto binding = buildBinding(inputs);
    for (float r : binding->guideReach)
        EXPECT_TRUE(std::isinf(r));
    for (std::size_t r = 0; r < 3000; r += 31) {
        const std::vector<Entry> entries = entriesOf(*binding, r);
        ASSERT_EQ(entries.size(), 1u);
        // A lone entry has to be stored as 65535, the one value that decodes to exactly 1.
        EXPECT_EQ(entries[0].weight, 1.0);
    }
}

TEST(buildBinding, FadesToTheNearestGuidesOutsideEveryReach) {
    // Guides 1 apart in a row; reach 1.5 x the distance to the second nearest (2) is 3, so a
    // root 10 away lies outside every reach and takes the inverse-distance fallback alone.
    std::vector<Vec3f> guides;
    for (int i = 0; i < 8; ++i)
        guides.push_back({float(i), 0.0f, 0.0f});
    const auto binding = buildBinding(inputsFor({{0.0f, 10.0f, 0.0f}}, guides, 2));
    EXPECT_FLOAT_EQ(binding->guideReach[0], 3.0f);
    const std::vector<Entry> entries = entriesOf(*binding, 0);
    // Three candidates are examined but two entries remain: the third lies at distance D itself,
    // where (D - d) is 0 and so is its weight.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].guide, 0u);
    EXPECT_EQ(entries[1].guide, 1u);
    // D = distance to the third candidate; f_j = (D - d_j) / (d_j D), normalised and squared.
    const double d0 = 10.0, d1 = std::sqrt(101.0), D = std::sqrt(104.0);
    // With d0 = 10, d1 = 10.050 and D = 10.198, f0 is about 0.001942 and f1 about 0.001446. Their
    // ratio squared is 0.554, so guide 0 weighs about 1 / 1.554 = 0.643.
    const double f0 = (D - d0) / (d0 * D), f1 = (D - d1) / (d1 * D);
    const double w1 = (f1 / f0) * (f1 / f0);
    EXPECT_NEAR(entries[0].weight, 1.0 / (1.0 + w1), 1e-4);
}

// The states 2, 0 and 1 cover a root with points, one without and one outside the preview subset.
// Only state 0 leaves a root unbound.
TEST(buildBinding, LeavesRootsWithoutPointsUnboundAndOutOfTheBox) {
    const auto binding = buildBinding(
        inputsFor({{0.0f, 0.0f, 0.0f}, {50.0f, 50.0f, 50.0f}, {1.0f, 1.0f, 0.0f}},
                  {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}, 3, {2, 0, 1}));
    const BindingChunk& chunk = *binding->chunks[0];
    EXPECT_EQ(chunk.bound[1], 0);
    // Equal offsets give the unbound root an empty range, so the slots after it keep their
    // positions in the chunk.
    EXPECT_EQ(chunk.offsets[1], chunk.offsets[2]);
    EXPECT_EQ(chunk.bound[2], 1) << "a root outside the preview subset is bound";
    EXPECT_TRUE(chunk.hasRoots);
    // Roots 0 and 2 alone span up to (1, 1, 0); had the unbound root at 50 counted, the box would
    // reach 50.
    EXPECT_EQ(chunk.boxMax.x, 1.0f);
    EXPECT_EQ(chunk.boxMax.y, 1.0f);
}

// Roots on a grid in row order, so each chunk of 256 covers a narrow band.
std::vector<Vec3f> rootRows(std::size_t columns, std::size_t rows) {
    std::vector<Vec3f> roots;
    // Rows have to be the outer loop. With 400 columns, 256 consecutive roots then touch at most
    // two rows, 0.08 apart for 250 rows, so a moved guide affects few chunks.
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < columns; ++x)
            roots.push_back({-10.0f + 20.0f * float(x) / float(columns),
                             -10.0f + 20.0f * float(y) / float(rows), 0.0f});
    return roots;
}

// Compares pointers, not contents: a chunk that was rebuilt to the same bytes does not count as
// shared. `b` needs at least as many chunks as `a`.
std::size_t sharedChunks(const Binding& a, const Binding& b) {
    std::size_t shared = 0;
    for (std::size_t c = 0; c < a.chunks.size(); ++c)
        shared += a.chunks[c] == b.chunks[c] ? 1 : 0;
    return shared;
}

// Rebinds `inputs` from `previous`, checks the result against a fresh bind and returns it.
std::shared_ptr<const Binding> rebindLikeFresh(BindingInputs inputs,
                                               std::shared_ptr<const Binding> previous) {
    inputs.previous = std::move(previous);
    const auto rebound = buildBinding(inputs);
    // Clearing `previous` makes the second build start from nothing, so it serves as the
    // reference. `inputs` is a copy, so the caller's own `previous` stays as it was.
    inputs.previous.reset();
    expectSameChunks(*rebound, *buildBinding(inputs));
    return rebound;
}

// Goes through the conditions for reuse in turn: one guide moved, nothing moved, over half the
// guides moved, and another key. The result has to equal a fresh bind in the moved cases, however
// much is kept.
TEST(buildBinding, APartialRebindEqualsAFreshBindAndSharesTheFarChunks) {
    BindingInputs inputs = inputsFor(rootRows(400, 250), randomBindingPoints(2000, 5), 3);
    const auto before = buildBinding(inputs);

    BindingInputs moved = inputs;
    // The guide shifts by sqrt(0.09 + 0.04), about 0.36, on a field 20 wide, so most chunks lie
    // too far off to notice.
    moved.guideRoots[17].x += 0.3f;
    moved.guideRoots[17].y -= 0.2f;
    const auto rebound = rebindLikeFresh(moved, before);
    const std::size_t shared = sharedChunks(*rebound, *before);
    EXPECT_GT(shared, rebound->chunks.size() / 2) << "far chunks are taken over";
    EXPECT_LT(shared, rebound->chunks.size()) << "near chunks are bound again";
    // The same inputs without `previous` share nothing, which shows that the sharing counted above
    // comes from the previous binding.
    EXPECT_EQ(sharedChunks(*buildBinding(moved), *before), 0u);

    BindingInputs same = inputs;
    same.previous = before;
    EXPECT_EQ(sharedChunks(*buildBinding(same), *before), before->chunks.size())
        << "nothing changed";

    BindingInputs most = inputs;
    // 1001 of 2000 guides is the smallest number above half.
    for (std::size_t g = 0; g < 1001; ++g)
        most.guideRoots[g].z += 0.01f;
    EXPECT_EQ(sharedChunks(*rebindLikeFresh(most, before), *before), 0u)
        << "over half moved: nothing kept";

    BindingInputs otherKey = moved;
    // The guides are those of the partial rebind above, which did share chunks, so the key alone
    // accounts for the refusal here.
    otherKey.key = 1;
    otherKey.previous = before;
    EXPECT_EQ(sharedChunks(*buildBinding(otherKey), *before), 0u)
        << "a binding of other roots or settings is not reused";
}

// A rebind can keep a root's entries even when its chunk is rebuilt because of other roots in it.
// Such a root has to bring its twist values along, though their positions in the chunk may shift.
TEST(buildBinding, KeptRootsCarryTheirTwistsIntoRebuiltChunks) {
    BindingInputs inputs = inputsFor(rootRows(200, 100), randomBindingPoints(400, 11), 3);
    const auto straight = buildBinding(inputs);
    // The same binding with a twist on every entry, as surface distances would leave.
    auto twisted = std::make_shared<Binding>(*straight);
    for (auto& chunk : twisted->chunks) {
        // Copying the Binding copies only pointers to its chunks, so each chunk is cloned before
        // it is changed; `straight` keeps its own.
        auto copy = std::make_shared<BindingChunk>(*chunk);
        for (uint32_t e = 0; e < copy->weights.size(); ++e) {
            copy->twistEntries.push_back(e);
            // The values are nonzero and grow with the entry index, so a twist carried to the
            // wrong entry would show up as a difference.
            copy->twistValues.push_back(0.001f * float(e + 1));
        }
        chunk = std::move(copy);
    }
    BindingInputs moved = inputs;
    moved.guideRoots[3].x += 0.2f;
    moved.previous = twisted;
    const auto rebound = buildBinding(moved);
    std::size_t carried = 0;
    for (std::size_t c = 0; c < rebound->chunks.size(); ++c) {
        // A shared chunk is the same object and proves nothing about carrying, so only rebuilt
        // ones are looked at.
        if (rebound->chunks[c] == twisted->chunks[c])
            continue;
        const BindingChunk& now = *rebound->chunks[c];
        const BindingChunk& before = *twisted->chunks[c];
        // offsets holds one element more than the chunk has roots, hence the `s + 1` bound.
        for (std::size_t s = 0; s + 1 < now.offsets.size(); ++s) {
            const uint32_t count = now.offsets[s + 1] - now.offsets[s];
            // Both arrays start at zero, so slots that neither call fills compare equal.
            std::array<float, 66> a{}, b{};
            // A false result is read as a root without twists, which here means one that was bound
            // afresh: these inputs carry no surface data that could produce any.
            if (!entryValues(now, now.offsets[s], count, a.data()))
                continue;
            // A kept root has to have as many entries as before; checked first, because `count` is
            // then used to read the old chunk as well.
            ASSERT_EQ(count, before.offsets[s + 1] - before.offsets[s]);
            entryValues(before, before.offsets[s], count, b.data());
            EXPECT_EQ(a, b) << "chunk " << c << " root " << s;
            ++carried;
        }
    }
    EXPECT_GT(carried, 0u) << "some roots of rebuilt chunks are kept";
}

TEST(buildBinding, StoresWideGuideIndicesPastSixtyFiveThousandGuides) {
    std::vector<Vec3f> guides(65536);
    // Lays the guides on a 256 x 256 grid, so the root at (255, 255) sits on guide 255 * 256 + 255
    // = 65535. That index would still fit 16 bits; the wide form is expected from 65536 guides on.
    for (std::size_t i = 0; i < guides.size(); ++i)
        guides[i] = {float(i % 256), float(i / 256), 0.0f};
    const auto binding = buildBinding(inputsFor({{255.0f, 255.0f, 0.0f}}, guides, 1));
    EXPECT_TRUE(binding->chunks[0]->wideIndices);
    const std::vector<Entry> entries = entriesOf(*binding, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].guide, 65535u);
}

// A sheet folded back under itself: the top at z = 0 for x in [0, 10], a wall down to z = -1 at
// x = 10 and the bottom at z = -1 back to x = 0, y in [0, 4]. Points of the two sheets lie 1 apart
// straight but up to 21 apart over the surface.
std::shared_ptr<const ScalpMesh> foldedSheet() {
    // 42 steps of 0.5 run 21 along the strip: 10 on top, 1 down the wall and 10 back below. The
    // halves are exact in binary, so the comparisons with 10 and 11 put the two fold edges exactly
    // at s = 10 and s = 11.
    const int along = 42, across = 8;
    std::vector<Vec3f> points;
    for (int r = 0; r <= across; ++r)
        for (int c = 0; c <= along; ++c) {
            const float s = 0.5f * float(c), y = 0.5f * float(r);
            if (s <= 10.0f)
                points.push_back({s, y, 0.0f});
            else if (s <= 11.0f)
                points.push_back({10.0f, y, 10.0f - s});
            else
                points.push_back({21.0f - s, y, -1.0f});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    // A row has along + 1 = 43 points, one more than its quads; a stride of `along` would join
    // points of different rows.
    const auto at = [&](int c, int r) { return r * (along + 1) + c; };
    for (int r = 0; r < across; ++r)
        for (int c = 0; c < along; ++c) {
            // Both triangles run along the strip first and then across it, so the top faces +z,
            // and the bottom, where x runs backwards, faces -z.
            triangles.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
            triangles.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// The infinite limit accepts a point at any distance, so one beside the sheet lands on the nearest
// sheet or wall.
StrandRoot locationOf(const ScalpMesh& scalp, const Vec3f& p) {
    return scalp.closestPoint(p, std::numeric_limits<float>::infinity()).location;
}

// Roots, guides and settings on the folded sheet, with surface data.
struct FoldedInputs {
    std::shared_ptr<const ScalpMesh> scalp = foldedSheet();
    BindingInputs inputs;

    FoldedInputs(std::size_t roots, std::size_t guides, long long neighbors, bool followSurface,
                 uint32_t seed) {
        std::mt19937 random(seed);
        // The upper bound of the distribution is inclusive, hence the - 1.
        std::uniform_int_distribution<int32_t> face(0, int32_t(scalp->triangles().size()) - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto place = [&](std::vector<Vec3f>& positions, std::vector<StrandRoot>& locations,
                               std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                float u = unit(random), v = unit(random);
                // Folds the unit square onto the triangle u + v <= 1 and keeps the spread even:
                // (0.7, 0.6) becomes (0.3, 0.4).
                if (u + v > 1.0f) {
                    u = 1.0f - u;
                    v = 1.0f - v;
                }
                const StrandRoot root{face(random), u, v};
                // Locations and positions grow together, so index i means the same point in both;
                // the sort below has to reorder both for the same reason.
                locations.push_back(root);
                positions.push_back(scalp->positionAt(root));
            }
        };
        std::vector<Vec3f> rootPositions, guidePositions;
        std::vector<StrandRoot> rootLocations, guideLocations;
        place(rootPositions, rootLocations, roots);
        // Roots in triangle order, as a scatter hands them out: each chunk covers a patch.
        std::vector<std::size_t> order(roots);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return rootLocations[a].face < rootLocations[b].face;
        });
        std::vector<Vec3f> sortedPositions;
        std::vector<StrandRoot> sortedLocations;
        for (std::size_t i : order) {
            sortedPositions.push_back(rootPositions[i]);
            sortedLocations.push_back(rootLocations[i]);
        }
        rootPositions = std::move(sortedPositions);
        rootLocations = std::move(sortedLocations);
        place(guidePositions, guideLocations, guides);
        inputs = inputsFor(std::move(rootPositions), std::move(guidePositions), neighbors);
        ParamSet params;
        params.set("neighbors", neighbors);
        params.set("followSurface", followSurface);
        // Replaces the settings from inputsFor, which were made with false as the last argument
        // and without the followSurface parameter.
        inputs.settings = interpolateBindSettings(params, guides, nullptr, true);
        useSurface(std::move(rootLocations), std::move(guideLocations));
    }

    void useSurface(std::vector<StrandRoot> rootLocations, std::vector<StrandRoot> guideLocations) {
        // A location names a face of one mesh, so the graph has to come from the same scalp that
        // the locations were taken on.
        inputs.surfaceGraph = sharedSurfaceGraph(*scalp);
        inputs.rootLocations =
            std::make_shared<const std::vector<StrandRoot>>(std::move(rootLocations));
        inputs.guideLocations = std::move(guideLocations);
    }

    // Regions by x: below 5 region 0, else region 1; guides rooted near x = 5 in neither.
    void splitAtFive() {
        auto split = std::make_shared<RegionSplit>();
        split->regionColours = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        const auto regionOf = [](const Vec3f& p) { return p.x < 5.0f ? 0 : 1; };
        // A guide at x = 4.9 gets -1, one at 4.7 region 0 and one at 5.3 region 1. Roots get 0 or
        // 1 without such a gap, and z plays no part, so points of both sheets at one x share a
        // region.
        for (const Vec3f& g : inputs.guideRoots)
            split->guideRegion.push_back(std::abs(g.x - 5.0f) < 0.2f ? -1 : regionOf(g));
        auto roots = std::make_shared<std::vector<int32_t>>();
        for (const Vec3f& r : *inputs.rootPositions)
            roots->push_back(regionOf(r));
        split->rootRegion = std::move(roots);
        inputs.regionSplit = std::move(split);
    }
};

TEST(buildBinding, FollowsTheSurfaceAroundAFold) {
    // No roots and no guides are asked for: only the folded mesh is used from this object.
    FoldedInputs single(0, 0, 1, true, 1);
    const ScalpMesh& scalp = *single.scalp;
    // The bottom guide is nearer straight (1 against 1.5) but 17 away over the surface.
    const Vec3f root{2.0f, 2.0f, 0.0f}, top{2.0f, 0.5f, 0.0f}, bottom{2.0f, 2.0f, -1.0f};
    const auto bindOne = [&](long long neighbors, bool followSurface) {
        BindingInputs inputs = inputsFor({root}, {top, bottom}, neighbors);
        ParamSet params;
        params.set("neighbors", neighbors);
        params.set("followSurface", followSurface);
        inputs.settings = interpolateBindSettings(params, 2, nullptr, true);
        inputs.surfaceGraph = sharedSurfaceGraph(scalp);
        inputs.rootLocations = std::make_shared<const std::vector<StrandRoot>>(
            std::vector<StrandRoot>{locationOf(scalp, root)});
        inputs.guideLocations = {locationOf(scalp, top), locationOf(scalp, bottom)};
        return buildBinding(inputs);
    };
    const auto over = bindOne(1, true);
    ASSERT_NE(over->fronts, nullptr);
    ASSERT_EQ(entriesOf(*over, 0).size(), 1u);
    EXPECT_EQ(entriesOf(*over, 0)[0].guide, 0u) << "the surface ranks the top guide nearer";
    // The distance is stored squared and is measured over the mesh here, so 2.25 is checked with a
    // tolerance; the straight case below is expected to be exactly 1.
    EXPECT_NEAR(over->chunks[0]->nearestDistance2[0], 1.5f * 1.5f, 0.05f);
    const auto straight = bindOne(1, false);
    EXPECT_EQ(entriesOf(*straight, 0)[0].guide, 1u) << "straight, the bottom guide is nearer";
    EXPECT_EQ(straight->chunks[0]->nearestDistance2[0], 1.0f);

    // Both guides within reach (infinite: no more guides than neighbors): over the surface the
    // far guide weighs (1.5 / 17)^2 of the near one, straight it weighs more than the near one.
    const std::vector<Entry> blended = entriesOf(*bindOne(2, true), 0);
    ASSERT_EQ(blended.size(), 2u);
    // The bottom guide comes first although it weighs least, so the order of entries is not an
    // order of weights here. Its share is about 0.0078 / 1.0078, well under 0.02.
    EXPECT_EQ(blended[0].guide, 1u);
    EXPECT_LT(blended[0].weight, 0.02);
    const std::vector<Entry> plain = entriesOf(*bindOne(2, false), 0);
    ASSERT_EQ(plain.size(), 2u);
    // Straight distances 1 and 1.5 give squared weights 1 and 0.444, so the nearer bottom guide
    // takes about 0.69.
    EXPECT_GT(plain[0].weight, 0.6);
}

TEST(buildBinding, BindsWithinTheRootsRegion) {
    // Guides 0, 2 in region 0 and 1, 3 in region 1, alternating along x; region 2 has no guides.
    const std::vector<Vec3f> guides = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // Four roots at one place, so differences between their guides can only come from their
    // regions.
    BindingInputs inputs =
        inputsFor({{1.0f, 0.1f, 0.0f}, {1.0f, 0.1f, 0.0f}, {1.0f, 0.1f, 0.0f}, {1.0f, 0.1f, 0.0f}},
                  guides, 2);
    auto split = std::make_shared<RegionSplit>();
    split->regionColours = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    split->guideRegion = {0, 1, 0, 1};
    split->rootRegion =
        std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{0, 1, -1, 2});
    inputs.regionSplit = split;
    const auto binding = buildBinding(inputs);
    // Sorts the indices because entries need not come in guide order.
    const auto guidesOf = [&](std::size_t r) {
        std::vector<uint32_t> found;
        for (const Entry& e : entriesOf(*binding, r))
            found.push_back(e.guide);
        std::sort(found.begin(), found.end());
        return found;
    };
    // Guide 1 is by far the nearest at 0.1, yet root 0 has to pass it over for guides 0 and 2 of
    // its own region.
    EXPECT_EQ(guidesOf(0), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(guidesOf(1), (std::vector<uint32_t>{1, 3}));
    // Within reach of all four guides, a root in no region or in one without guides blends
    // them all.
    EXPECT_EQ(guidesOf(2), (std::vector<uint32_t>{0, 1, 2, 3})) << "no region";
    EXPECT_EQ(guidesOf(3), (std::vector<uint32_t>{0, 1, 2, 3})) << "a region without guides";
    // Within a region of two guides every reach is unlimited; among all four it is not.
    EXPECT_TRUE(std::isinf(binding->regionReach[0]));
    // Among all four guides, guide 0 has its second nearest at distance 2, and 1.5 x 2 = 3.
    EXPECT_FLOAT_EQ(binding->guideReach[0], 3.0f);
}

TEST(buildBinding, IsBitIdenticalOnOneThreadAndOnThePoolOverTheSurfaceInRegionsAndParts) {
    FoldedInputs folded(20000, 300, 3, true, 7);
    folded.splitAtFive();
    PartSet parts;
    parts.parts.push_back({"centre",
                           {locationOf(*folded.scalp, {0.2f, 2.0f, 0.0f}),
                            locationOf(*folded.scalp, {9.8f, 2.0f, 0.0f})}});
    const PartLines lines(parts, *folded.scalp);
    ParamSet params;
    params.set("neighbors", 3ll);
    params.set("limitDistance", 4.0);
    folded.inputs.settings = interpolateBindSettings(params, 300, &lines, true);
    // The parameters do not set followSurface, so this also shows that it is on by default when
    // the last argument is true. Without it the comparison with the straight binding below would
    // mean nothing.
    ASSERT_TRUE(folded.inputs.settings.followSurface);
    std::shared_ptr<const Binding> alone;
    {
        optest::ThreadCountScope threads(1);
        alone = buildBinding(folded.inputs);
    }
    const auto pooled = buildBinding(folded.inputs);
    expectSameChunks(*alone, *pooled);
    BindingInputs straight = folded.inputs;
    straight.settings = interpolateBindSettings(params, 300, &lines, false);
    const auto plain = buildBinding(straight);
    std::size_t bound = 0, differing = 0;
    for (std::size_t r = 0; r < 20000; ++r) {
        bound += pooled->chunks[r / 256]->bound[r % 256];
        const std::vector<Entry> a = entriesOf(*pooled, r), b = entriesOf(*plain, r);
        // The sizes are compared first because this form of std::equal reads as many entries of
        // `b` as `a` has and would run past a shorter one.
        differing += a.size() != b.size() ||
                             !std::equal(a.begin(), a.end(), b.begin(),
                                         [](const Entry& x, const Entry& y) {
                                             return x.guide == y.guide && x.weight == y.weight;
                                         })
                         ? 1
                         : 0;
    }
    EXPECT_EQ(bound, 20000u);
    EXPECT_GT(differing, 1000u) << "the other sheet is far over the surface";
}

TEST(buildBinding, APartialRebindOverTheSurfaceInRegionsEqualsAFreshBind) {
    FoldedInputs folded(30000, 400, 3, true, 9);
    folded.splitAtFive();
    const auto before = buildBinding(folded.inputs);

    BindingInputs moved = folded.inputs;
    const Vec3f target = moved.guideRoots[5] + Vec3f{0.05f, 0.05f, 0.0f};
    // The shifted target is put back on the sheet and the position taken from the resulting
    // location, so that both describe the same point even where the target fell off an edge.
    moved.guideLocations[5] = locationOf(*folded.scalp, target);
    moved.guideRoots[5] = folded.scalp->positionAt(moved.guideLocations[5]);
    const auto rebound = rebindLikeFresh(moved, before);
    const std::size_t shared = sharedChunks(*rebound, *before);
    EXPECT_GT(shared, 0u);
    EXPECT_LT(shared, rebound->chunks.size());
    std::size_t sameFronts = 0;
    // Compares front pointers, one per guide: a guide that did not move is expected to keep its
    // old front object.
    for (std::size_t g = 0; g < 400; ++g)
        sameFronts += rebound->fronts->fronts()[g] == before->fronts->fronts()[g] ? 1 : 0;
    EXPECT_GT(sameFronts, 300u) << "unchanged fronts are shared";

    BindingInputs resplit = folded.inputs;
    // The split is shared through a pointer, so it is copied before the change; `folded.inputs`
    // keeps the old regions.
    auto split = std::make_shared<RegionSplit>(*resplit.regionSplit);
    // Puts guide 0 into another region, 0 becoming 1 and 1 or -1 becoming 0. The key stays the
    // same, so reuse has to be refused because of the regions themselves.
    split->guideRegion[0] = split->guideRegion[0] == 0 ? 1 : 0;
    resplit.regionSplit = split;
    resplit.previous = before;
    EXPECT_EQ(sharedChunks(*buildBinding(resplit), *before), 0u) << "other regions: no reuse";
}

} // namespace
} // namespace velloran

namespace velloran {
namespace {

// Every root's side as the lines give it for a root with points, the default for the others.
void expectRootSides(const Binding& binding, const PartLines& lines, const BindingInputs& inputs) {
    // Leaves the helper before rootParts is read through a null pointer.
    ASSERT_NE(binding.rootParts, nullptr);
    for (std::size_t r = 0; r < inputs.rootPositions->size(); ++r) {
        const RootPartSide side = (*binding.rootParts)[r];
        const PartHit hit = (*inputs.rootStates)[r] != 0
                                ? lines.nearest((*inputs.rootPositions)[r], {})
                                : PartHit{};
        EXPECT_EQ(side.line, hit.line) << "root " << r;
        EXPECT_EQ(side.side, hit.side) << "root " << r;
    }
}

TEST(buildBinding, APartialRebindAcrossPartsEqualsAFreshBindAndAsksNoRootsSideAgain) {
    FoldedInputs folded(12000, 200, 3, false, 13);
    const auto lineAt = [&](float y) {
        PartSet parts;
        parts.parts.push_back({"centre",
                               {locationOf(*folded.scalp, {0.2f, y, 0.0f}),
                                locationOf(*folded.scalp, {9.8f, y, 0.0f})}});
        return PartLines(parts, *folded.scalp);
    };
    const PartLines lines = lineAt(2.0f);
    const PartLines otherLines = lineAt(3.0f);
    // With equal keys the last section would rebind to lines that count as the same, and its
    // expectations would be void.
    ASSERT_NE(lines.contentKey, otherLines.contentKey);
    ParamSet params;
    params.set("neighbors", 3ll);
    BindingInputs inputs = folded.inputs;
    inputs.settings = interpolateBindSettings(params, 200, &lines, true);
    // Roots without points are never asked and keep the default side.
    std::vector<uint8_t> states(12000, 2);
    // Takes the points from 124 of the 12000 roots, spread over many chunks and slots.
    for (std::size_t r = 0; r < states.size(); r += 97)
        states[r] = 0;
    inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(states);
    const auto before = buildBinding(inputs);

    expectRootSides(*before, lines, inputs);
    std::size_t sided = 0;
    for (const RootPartSide& side : *before->rootParts)
        sided += side.side != 0 ? 1 : 0;
    EXPECT_GT(sided, 6000u) << "most roots lie on a side of the line";
    BindingInputs ignoringParts = inputs;
    ignoringParts.settings = interpolateBindSettings(params, 200, nullptr, true);
    const auto plain = buildBinding(ignoringParts);
    EXPECT_EQ(plain->rootParts, nullptr);
    std::size_t differing = 0;
    for (std::size_t r = 0; r < states.size(); ++r) {
        const std::vector<Entry> a = entriesOf(*plain, r), b = entriesOf(*before, r);
        // This form of std::equal takes both ends and so compares lengths too; roots without
        // points have two empty ranges and count as equal.
        differing += std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                [](const Entry& x, const Entry& y) {
                                    return x.guide == y.guide && x.weight == y.weight;
                                })
                         ? 0
                         : 1;
    }
    EXPECT_GT(differing, 0u) << "the part drops guides across it";

    BindingInputs moved = inputs;
    moved.guideLocations[7] =
        locationOf(*folded.scalp, moved.guideRoots[7] + Vec3f{0.2f, 0.05f, 0.0f});
    moved.guideRoots[7] = folded.scalp->positionAt(moved.guideLocations[7]);
    const auto rebound = rebindLikeFresh(moved, before);
    EXPECT_GT(sharedChunks(*rebound, *before), 0u);
    EXPECT_LT(sharedChunks(*rebound, *before), rebound->chunks.size());
    // Pointer equality: a root's side depends on the roots and the lines, not on the guides, so
    // moving a guide leaves the whole array valid.
    EXPECT_EQ(rebound->rootParts, before->rootParts) << "taken over";

    BindingInputs moved2 = moved;
    // Undoes the move and rebinds from `rebound`, so a second rebind in a row has to arrive at the
    // first binding again, bit for bit.
    moved2.guideRoots[7] = inputs.guideRoots[7];
    moved2.guideLocations[7] = inputs.guideLocations[7];
    const auto back = rebindLikeFresh(moved2, rebound);
    expectSameChunks(*back, *before);
    EXPECT_EQ(back->rootParts, before->rootParts) << "a guide moved back";

    // Other lines give another key, as interpolateBindingKey hashes their content.
    BindingInputs otherParts = moved;
    otherParts.settings = interpolateBindSettings(params, 200, &otherLines, true);
    // The key is set by hand because inputsFor gives a constant; left as it was, it would present
    // the new lines as the old binding's.
    otherParts.key = inputs.key + 1;
    const auto reparted = rebindLikeFresh(otherParts, before);
    expectRootSides(*reparted, otherLines, otherParts);
    EXPECT_NE(reparted->rootParts, before->rootParts) << "other lines are asked again";
    std::size_t moves = 0;
    // A root at y = 2.5 on the top sheet, for one, lies beyond the line at y = 2 but short of the
    // one at y = 3.
    for (std::size_t r = 0; r < states.size(); ++r)
        moves += (*reparted->rootParts)[r].side != (*before->rootParts)[r].side ? 1 : 0;
    EXPECT_GT(moves, 0u) << "the other line puts some roots on the other side";
}

} // namespace
} // namespace velloran
