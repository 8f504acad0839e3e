/*
 * Checks the two comparisons that tell whether a guide, or one root's binding to guides, is
 * unchanged. Each starts from a fixed fixture, applies one small edit at a time to a fresh copy
 * and expects the edit to be noticed. Differences outside the compared part, such as tube fields,
 * index width or another root's entries, must not count.
 */
#include "operators/interpolate/sameBinding.h"

#include "guides/Guide.h"
#include "operators/interpolate/Binding.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velloran {
namespace {

// Has one named value and one named list of point values, so that the edits below can change a
// value, a name or the number of lists.
Guide aGuide() {
    Guide g;
    g.id = 42;
    g.root = {3, 0.25f, 0.5f};
    g.points = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 2.0f, 0.0f}};
    g.attributes = {{"width", 0.1f}};
    g.pointAttributes = {{"curl", {0.0f, 0.5f, 1.0f}}};
    return g;
}

// Bit for bit is stricter than ==: -0.0 equals 0.0 as a float but counts as a change here.
TEST(sameGuide, ComparesWhatShapesStrandsBitForBit) {
    const std::vector<std::pair<const char*, std::function<void(Guide&)>>> changes = {
        {"id", [](Guide& g) { g.id = 43; }},
        {"root", [](Guide& g) { g.root.u = 0.26f; }},
        {"root face", [](Guide& g) { g.root.face = 4; }},
        {"a point", [](Guide& g) { g.points[2].x = 0.50001f; }},
        {"minus zero", [](Guide& g) { g.points[0].x = -0.0f; }},
        {"a point more",
         [](Guide& g) {
             g.points.push_back({1.0f, 3.0f, 0.0f});
         }},
        {"a value", [](Guide& g) { g.attributes["width"] = 0.2f; }},
        {"a value's name",
         [](Guide& g) {
             g.attributes = {{"widths", 0.1f}};
         }},
        {"a point value", [](Guide& g) { g.pointAttributes["curl"][1] = 0.6f; }},
        {"a point value more", [](Guide& g) { g.pointAttributes["kink"] = {1.0f}; }},
    };
    EXPECT_TRUE(sameGuide(aGuide(), aGuide()));
    for (const auto& [what, change] : changes) {
        Guide changed = aGuide();
        change(changed);
        EXPECT_FALSE(sameGuide(aGuide(), changed)) << what;
    }
    Guide tube = aGuide();
    // hasTube and level are not part of the comparison, so a true result says nothing about
    // whether these fields match.
    tube.hasTube = true;
    tube.level = 2;
    EXPECT_TRUE(sameGuide(aGuide(), tube)) << "a tube-only change is not flagged";
}

// A binding of three roots: root 0 on guides 1 and 2 with a twist on the second entry, root 1
// unbound, root 2 on guide 0.
std::shared_ptr<Binding> threeRoots(bool wide) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->wideIndices = wide;
    // Root r owns the entries from offsets[r] up to, but not including, offsets[r + 1]: root 0 has
    // 0 and 1, root 1 none, root 2 entry 2. guides and weights are indexed by entry,
    // nearestDistance2 and bound by root.
    chunk->offsets = {0, 2, 2, 3};
    if (wide)
        chunk->guides32 = {1, 2, 0};
    else
        chunk->guides16 = {1, 2, 0};
    chunk->weights = {40000, 25534, 65535};
    // Twists are stored sparsely: twistEntries lists the entries that have one, counted over the
    // whole chunk, and twistValues holds their values in the same order.
    chunk->twistEntries = {1};
    chunk->twistValues = {0.5f};
    chunk->nearestDistance2 = {0.25f, 0.0f, 1.0f};
    chunk->bound = {1, 0, 1};
    auto binding = std::make_shared<Binding>();
    binding->chunks = {chunk};
    binding->rootCount = 3;
    return binding;
}

// Casting const away is allowed because threeRoots creates the chunk as a non-const object, and
// each call makes its own, so an edit can't reach another binding.
BindingChunk& chunkOf(Binding& b) { return const_cast<BindingChunk&>(*b.chunks[0]); }

TEST(sameStrandBinding, ComparesEntriesAtEitherWidthAndTheirTwists) {
    const auto narrow = threeRoots(false);
    const auto wide = threeRoots(true);
    // The same guide numbers in 16 or 32 bits must compare equal, also for root 1, which has no
    // entries.
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_TRUE(sameStrandBinding(*narrow, *wide, r)) << r;

    // These edits touch root 0 only, which is why root 2 must still match afterwards. They write
    // guides16, so they need a narrow fixture.
    const std::vector<std::pair<const char*, std::function<void(BindingChunk&)>>> changes = {
        {"a weight", [](BindingChunk& c) { c.weights[0] = 40001; }},
        {"a guide", [](BindingChunk& c) { c.guides16[1] = 3; }},
        {"a twist", [](BindingChunk& c) { c.twistValues[0] = 0.25f; }},
        {"a twist moved", [](BindingChunk& c) { c.twistEntries[0] = 0; }},
        {"the nearest distance", [](BindingChunk& c) { c.nearestDistance2[0] = 0.3f; }},
    };
    for (const auto& [what, change] : changes) {
        const auto changed = threeRoots(false);
        change(chunkOf(*changed));
        EXPECT_FALSE(sameStrandBinding(*narrow, *changed, 0)) << what;
        EXPECT_TRUE(sameStrandBinding(*narrow, *changed, 2)) << what << " leaves root 2";
    }
}

} // namespace
} // namespace velloran
