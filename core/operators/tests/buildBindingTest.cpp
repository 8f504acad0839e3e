#include "operators/interpolate/buildBinding.h"

#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace velloran {
namespace {

struct Entry {
    uint32_t guide;
    double weight;
};

std::vector<Entry> entriesOf(const Binding& binding, std::size_t root) {
    const BindingChunk& chunk = *binding.chunks[root / 256];
    const std::size_t s = root % 256;
    std::vector<Entry> entries;
    for (uint32_t e = chunk.offsets[s]; e < chunk.offsets[s + 1]; ++e)
        entries.push_back({chunk.guideAt(e), (chunk.weights[e] + 1.0) / 65536.0});
    return entries;
}

BindingInputs inputsFor(std::vector<Vec3f> roots, std::vector<Vec3f> guides, long long neighbors,
                        std::vector<uint8_t> states = {}) {
    ParamSet params;
    params.set("neighbors", neighbors);
    BindingInputs inputs;
    if (states.empty())
        states.assign(roots.size(), 2);
    inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(std::move(roots));
    inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(std::move(states));
    inputs.settings = interpolateBindSettings(params, guides.size(), nullptr, false);
    inputs.guideRoots = std::move(guides);
    inputs.key = 99;
    return inputs;
}

std::vector<Vec3f> randomPoints(std::size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    std::vector<Vec3f> points(count);
    for (Vec3f& p : points)
        p = {u(random), u(random), 0.2f * u(random)};
    return points;
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void expectSameChunks(const Binding& a, const Binding& b) {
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
        EXPECT_EQ(x.maxRadius2, y.maxRadius2) << "chunk " << c;
        EXPECT_EQ(x.allExact, y.allExact) << "chunk " << c;
    }
    EXPECT_TRUE(sameBytes(a.guideReach, b.guideReach));
}

TEST(buildBinding, IsBitIdenticalOnOneThreadAndOnThePool) {
    const BindingInputs inputs = inputsFor(randomPoints(20000, 1), randomPoints(300, 2), 3);
    std::shared_ptr<const Binding> alone;
    {
        optest::ThreadCountScope threads(1);
        alone = buildBinding(inputs);
    }
    const auto pooled = buildBinding(inputs);
    expectSameChunks(*alone, *pooled);
    for (std::size_t r = 0; r < 20000; r += 97) {
        double sum = 0.0;
        for (const Entry& e : entriesOf(*pooled, r))
            sum += e.weight;
        EXPECT_EQ(sum, 1.0) << "root " << r;
    }
}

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
    EXPECT_NEAR(near[0].weight, 0.8, 1e-4);
    EXPECT_NEAR(near[1].weight, 0.2, 1e-4);
    const std::vector<Entry> onGuide = entriesOf(*binding, 1);
    ASSERT_FALSE(onGuide.empty()) << "a root on a guide root stays finite";
    EXPECT_EQ(onGuide[0].guide, 0u);
    EXPECT_GT(onGuide[0].weight, 0.999);
    EXPECT_TRUE(std::isinf(binding->chunks[0]->searchRadius2[0]));
    EXPECT_EQ(binding->chunks[0]->nearestDistance2[0], 1.0f);
}

TEST(buildBinding, TiesAtTheSearchEdgeLeaveNoExactRadius) {
    // neighbors 1 with one candidate: two guides at the same distance tie.
    const auto binding =
        buildBinding(inputsFor({{0.0f, 0.0f, 0.0f}}, {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, 1));
    const BindingChunk& chunk = *binding->chunks[0];
    EXPECT_EQ(chunk.exactRadius[0], 0);
    EXPECT_EQ(chunk.searchRadius2[0], 0.0f);
    EXPECT_FALSE(chunk.allExact);
    EXPECT_EQ(entriesOf(*binding, 0).size(), 1u);
}

TEST(buildBinding, ANearestGuideAloneExaminesOneCandidateWithoutReach) {
    const auto inputs = inputsFor(randomPoints(3000, 3), randomPoints(50, 4), 1);
    EXPECT_EQ(inputs.settings.candidates, 1u);
    const auto binding = buildBinding(inputs);
    for (float r : binding->guideReach)
        EXPECT_TRUE(std::isinf(r));
    for (std::size_t r = 0; r < 3000; r += 31) {
        const std::vector<Entry> entries = entriesOf(*binding, r);
        ASSERT_EQ(entries.size(), 1u);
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
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].guide, 0u);
    EXPECT_EQ(entries[1].guide, 1u);
    // D = distance to the third candidate; f_j = (D - d_j) / (d_j D), normalised and squared.
    const double d0 = 10.0, d1 = std::sqrt(101.0), D = std::sqrt(104.0);
    const double f0 = (D - d0) / (d0 * D), f1 = (D - d1) / (d1 * D);
    const double w1 = (f1 / f0) * (f1 / f0);
    EXPECT_NEAR(entries[0].weight, 1.0 / (1.0 + w1), 1e-4);
}

TEST(buildBinding, LeavesRootsWithoutPointsUnboundAndOutOfTheBox) {
    const auto binding = buildBinding(
        inputsFor({{0.0f, 0.0f, 0.0f}, {50.0f, 50.0f, 50.0f}, {1.0f, 1.0f, 0.0f}},
                  {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}, 3, {2, 0, 1}));
    const BindingChunk& chunk = *binding->chunks[0];
    EXPECT_EQ(chunk.bound[1], 0);
    EXPECT_EQ(chunk.offsets[1], chunk.offsets[2]);
    EXPECT_EQ(chunk.bound[2], 1) << "a root outside the preview subset is bound";
    EXPECT_TRUE(chunk.hasRoots);
    EXPECT_EQ(chunk.boxMax.x, 1.0f);
    EXPECT_EQ(chunk.boxMax.y, 1.0f);
}

// Roots on a grid in row order, so each chunk of 256 covers a narrow band.
std::vector<Vec3f> rootRows(std::size_t columns, std::size_t rows) {
    std::vector<Vec3f> roots;
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < columns; ++x)
            roots.push_back({-10.0f + 20.0f * float(x) / float(columns),
                             -10.0f + 20.0f * float(y) / float(rows), 0.0f});
    return roots;
}

std::size_t sharedChunks(const Binding& a, const Binding& b) {
    std::size_t shared = 0;
    for (std::size_t c = 0; c < a.chunks.size(); ++c)
        shared += a.chunks[c] == b.chunks[c] ? 1 : 0;
    return shared;
}

TEST(buildBinding, APartialRebindEqualsAFreshBindAndSharesTheFarChunks) {
    BindingInputs inputs = inputsFor(rootRows(400, 250), randomPoints(2000, 5), 3);
    const auto before = buildBinding(inputs);

    BindingInputs moved = inputs;
    moved.guideRoots[17].x += 0.3f;
    moved.guideRoots[17].y -= 0.2f;
    moved.previous = before;
    const auto rebound = buildBinding(moved);
    moved.previous.reset();
    const auto fresh = buildBinding(moved);
    expectSameChunks(*rebound, *fresh);
    const std::size_t shared = sharedChunks(*rebound, *before);
    EXPECT_GT(shared, rebound->chunks.size() / 2) << "far chunks are taken over";
    EXPECT_LT(shared, rebound->chunks.size()) << "near chunks are bound again";
    EXPECT_EQ(sharedChunks(*fresh, *before), 0u);

    BindingInputs same = inputs;
    same.previous = before;
    EXPECT_EQ(sharedChunks(*buildBinding(same), *before), before->chunks.size())
        << "nothing changed";

    BindingInputs most = inputs;
    for (std::size_t g = 0; g < 1001; ++g)
        most.guideRoots[g].z += 0.01f;
    most.previous = before;
    const auto wholesale = buildBinding(most);
    EXPECT_EQ(sharedChunks(*wholesale, *before), 0u) << "over half moved: nothing kept";
    most.previous.reset();
    expectSameChunks(*wholesale, *buildBinding(most));

    BindingInputs otherKey = moved;
    otherKey.key = 1;
    otherKey.previous = before;
    EXPECT_EQ(sharedChunks(*buildBinding(otherKey), *before), 0u)
        << "a binding of other roots or settings is not reused";
}

TEST(buildBinding, StoresWideGuideIndicesPastSixtyFiveThousandGuides) {
    std::vector<Vec3f> guides(65536);
    for (std::size_t i = 0; i < guides.size(); ++i)
        guides[i] = {float(i % 256), float(i / 256), 0.0f};
    const auto binding = buildBinding(inputsFor({{255.0f, 255.0f, 0.0f}}, guides, 1));
    EXPECT_TRUE(binding->chunks[0]->wideIndices);
    const std::vector<Entry> entries = entriesOf(*binding, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].guide, 65535u);
}

} // namespace
} // namespace velloran
